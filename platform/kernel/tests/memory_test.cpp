/*
 * Runs one set of allocation checks on two heaps, reached through a table of function pointers,
 * and then a few flag and size checks outside the table. The fixture hands each test the heap it
 * runs on. Tests reach a block's bytes by locking its handle, and they balance that lock before a
 * resize unless the lock itself is being tested, because a locked block may refuse to grow.
 */
#include <w16/kernel_memory.h>
#include <w16/kernel_testing.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The global and the local heap answer alike; each case runs on both.
struct Heap {
  const char* name;
  HANDLE (*alloc)(UINT, DWORD);
  HANDLE (*realloc)(HANDLE, DWORD, UINT);
  void* (*lock)(HANDLE);
  BOOL (*unlock)(HANDLE);
  HANDLE (*free)(HANDLE);
  DWORD (*size)(HANDLE);
  UINT (*flags)(HANDLE);
  HANDLE (*handle)(const void*);
};

// Lambdas without captures convert to plain function pointers and even out the signatures: local
// sizes narrow to UINT, and the global lookup has its handle in the low word.
const Heap kHeaps[] = {
    {"global", [](UINT f, DWORD n) { return GlobalAlloc(f, n); },
     [](HANDLE h, DWORD n, UINT f) { return GlobalReAlloc(h, n, f); }, GlobalLock, GlobalUnlock, GlobalFree,
     GlobalSize, GlobalFlags, [](const void* p) { return HANDLE(LOWORD(GlobalHandle(p))); }},
    {"local", [](UINT f, DWORD n) { return LocalAlloc(f, UINT(n)); },
     [](HANDLE h, DWORD n, UINT f) { return LocalReAlloc(h, UINT(n), f); }, LocalLock, LocalUnlock, LocalFree,
     [](HANDLE h) { return DWORD(LocalSize(h)); }, LocalFlags, LocalHandle},
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Heap& heap, std::ostream* os) { *os << heap.name; }

class Memory : public testing::TestWithParam<Heap> {
 protected:
  // Zero cancels a failure that a test armed but never reached, so it cannot hit the next test.
  void TearDown() override { w16_fail_allocation(0); }
  const Heap& heap() const { return GetParam(); }
  // Every byte of [from, to) of the locked block equals value.
  static bool all(const void* p, size_t from, size_t to, uint8_t value) {
    auto b = static_cast<const uint8_t*>(p);
    for (size_t i = from; i < to; ++i)
      if (b[i] != value) return false;
    return true;
  }
};

TEST_P(Memory, LockCountsOnMoveableBlocksOnly) {
  HANDLE moveable = heap().alloc(GMEM_MOVEABLE, 64);
  HANDLE fixed = heap().alloc(GMEM_FIXED, 64);
  ASSERT_GE(moveable, 32);
  ASSERT_GE(fixed, 32);
  void* p = heap().lock(moveable);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap().lock(moveable), p);
  EXPECT_EQ(heap().lock(moveable), p);
  // The low byte of the flags is the lock count, so three locks give 3.
  EXPECT_EQ(heap().flags(moveable) & 0xFF, 3u);
  // Unlock tells whether the block is still locked: going from 3 to 2 and from 2 to 1 gives true,
  // from 1 to 0 false.
  EXPECT_TRUE(heap().unlock(moveable));
  EXPECT_TRUE(heap().unlock(moveable));
  EXPECT_FALSE(heap().unlock(moveable));
  EXPECT_FALSE(heap().unlock(moveable));  // not below zero
  EXPECT_EQ(heap().flags(moveable) & 0xFF, 0u);

  void* q = heap().lock(fixed);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(heap().lock(fixed), q);
  // Fixed blocks do not count locks: after two of them the count is still 0, and the first unlock
  // gives false.
  EXPECT_EQ(heap().flags(fixed) & 0xFF, 0u);
  EXPECT_FALSE(heap().unlock(fixed));
  EXPECT_EQ(heap().free(moveable), 0);
  EXPECT_EQ(heap().free(fixed), 0);
}

TEST_P(Memory, NewBytesAreZeroEvenWhenTheyWereUsedBefore) {
  for (UINT flags : {GMEM_FIXED, GMEM_MOVEABLE, GMEM_MOVEABLE | GMEM_ZEROINIT}) {
    HANDLE h = heap().alloc(flags, 100);
    ASSERT_GE(h, 32);
    auto p = static_cast<uint8_t*>(heap().lock(h));
    EXPECT_TRUE(all(p, 0, 100, 0)) << flags;
    // Bytes 0 to 9 must survive the shrink to 10, while bytes 10 to 99 must read as zero after the
    // regrowth, although that call does not pass GMEM_ZEROINIT.
    std::memset(p, 0xAB, 100);
    heap().unlock(h);
    // Shrink, then grow back in place: the bytes given up must not come back.
    ASSERT_EQ(heap().realloc(h, 10, GMEM_MOVEABLE), h);
    ASSERT_EQ(heap().realloc(h, 100, GMEM_MOVEABLE), h);
    p = static_cast<uint8_t*>(heap().lock(h));
    EXPECT_TRUE(all(p, 0, 10, 0xAB)) << flags;
    EXPECT_TRUE(all(p, 10, 100, 0)) << flags;
    heap().unlock(h);
    // Grow past the block: contents move along, the rest is zero.
    ASSERT_EQ(heap().realloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(heap().size(h), 5000u);
    p = static_cast<uint8_t*>(heap().lock(h));
    EXPECT_TRUE(all(p, 0, 10, 0xAB)) << flags;
    EXPECT_TRUE(all(p, 10, 5000, 0)) << flags;
    heap().unlock(h);
    heap().free(h);
  }
}

TEST_P(Memory, FixedAndLockedBlocksMoveOnlyWhenAllowed) {
  struct Case {
    const char* what;
    UINT alloc_flags;
    bool locked;
    UINT realloc_flags;
    bool grows;
  };
  const Case cases[] = {
      {"unlocked moveable", GMEM_MOVEABLE, false, 0, true},
      {"locked moveable", GMEM_MOVEABLE, true, 0, false},
      {"locked moveable, allowed", GMEM_MOVEABLE, true, GMEM_MOVEABLE, true},
      {"fixed", GMEM_FIXED, false, 0, false},
      {"fixed, allowed", GMEM_FIXED, false, GMEM_MOVEABLE, true},
  };
  for (const Case& c : cases) {
    HANDLE h = heap().alloc(c.alloc_flags, 16);
    ASSERT_GE(h, 32);
    std::memset(heap().lock(h), 7, 16);
    if (!c.locked) heap().unlock(h);
    // Growing from 16 to 4096 bytes may need a move, which a fixed or locked block permits only
    // with GMEM_MOVEABLE. A refusal gives 0 and must leave the size and the sevens alone.
    EXPECT_EQ(heap().realloc(h, 4096, c.realloc_flags), c.grows ? h : 0) << c.what;
    EXPECT_EQ(heap().size(h), c.grows ? 4096u : 16u) << c.what;
    EXPECT_TRUE(all(heap().lock(h), 0, 16, 7)) << c.what;
    // The lock taken just above is still held, so this shrink runs on a locked block without
    // GMEM_MOVEABLE.
    EXPECT_EQ(heap().realloc(h, 8, 0), h) << c.what << ": shrinking never moves";
    heap().free(h);
  }
}

TEST_P(Memory, ForcedFailureHitsTheNthAllocationOnly) {
  // Moveable and fixed requests share the count: a and b use up two, the third fails, and the
  // fourth succeeds because the failure fires once.
  w16_fail_allocation(3);
  HANDLE a = heap().alloc(GMEM_MOVEABLE, 32);
  HANDLE b = heap().alloc(GMEM_FIXED, 32);
  EXPECT_GE(a, 32);
  EXPECT_GE(b, 32);
  EXPECT_EQ(heap().alloc(GMEM_MOVEABLE, 32), 0);
  HANDLE c = heap().alloc(GMEM_MOVEABLE, 32);
  EXPECT_GE(c, 32);

  // A growth that needs new memory fails and leaves the block as it was.
  std::memset(heap().lock(a), 5, 32);
  heap().unlock(a);
  w16_fail_allocation(1);
  EXPECT_EQ(heap().realloc(a, 8192, GMEM_MOVEABLE), 0);
  EXPECT_EQ(heap().size(a), 32u);
  EXPECT_TRUE(all(heap().lock(a), 0, 32, 5));
  heap().unlock(a);
  EXPECT_EQ(heap().realloc(a, 8192, GMEM_MOVEABLE), a);

  w16_fail_allocation(1);
  w16_fail_allocation(0);
  EXPECT_GE(heap().alloc(GMEM_MOVEABLE, 32), 32);
}

TEST_P(Memory, BadRequestsAndHandlesGiveZero) {
  EXPECT_EQ(heap().alloc(GMEM_FIXED, 0), 0);
  EXPECT_EQ(heap().lock(0), nullptr);
  EXPECT_EQ(heap().lock(12345), nullptr);
  EXPECT_EQ(heap().size(12345), 0u);
  EXPECT_EQ(heap().flags(12345), 0u);
  EXPECT_EQ(heap().realloc(12345, 10, GMEM_MOVEABLE), 0);
  // Free reports failure by handing the handle back and success by 0.
  EXPECT_EQ(heap().free(12345), 12345);
  HANDLE h = heap().alloc(GMEM_MOVEABLE, 10);
  ASSERT_EQ(heap().free(h), 0);
  EXPECT_EQ(heap().lock(h), nullptr);  // stale
  EXPECT_EQ(heap().free(h), h);
}

TEST_P(Memory, DiscardedBlocksKeepTheirHandle) {
  // A moveable request for 0 bytes gives a valid handle in the discarded state, with no memory to
  // lock until a resize supplies some. The same request for a fixed block fails.
  HANDLE h = heap().alloc(GMEM_MOVEABLE, 0);
  ASSERT_GE(h, 32);
  EXPECT_EQ(heap().lock(h), nullptr);
  EXPECT_NE(heap().flags(h) & GMEM_DISCARDED, 0u);
  ASSERT_EQ(heap().realloc(h, 20, GMEM_MOVEABLE), h);
  EXPECT_EQ(heap().flags(h) & GMEM_DISCARDED, 0u);
  void* p = heap().lock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap().realloc(h, 0, GMEM_MOVEABLE), 0) << "a locked block stays";
  heap().unlock(h);
  EXPECT_EQ(heap().realloc(h, 0, 0), 0) << "discarding is asked with GMEM_MOVEABLE";
  EXPECT_EQ(heap().size(h), 20u);
  EXPECT_EQ(heap().realloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(heap().size(h), 0u);
  EXPECT_EQ(heap().lock(h), nullptr);
}

TEST_P(Memory, HandleFromAnyAddressInsideTheBlock) {
  HANDLE h = heap().alloc(GMEM_MOVEABLE, 40);
  auto p = static_cast<char*>(heap().lock(h));
  EXPECT_EQ(heap().handle(p), h);
  // Byte 39 is the last of the 40, so both ends of the block are covered.
  EXPECT_EQ(heap().handle(p + 39), h);
  int outside = 0;
  EXPECT_EQ(heap().handle(&outside), 0);
  EXPECT_EQ(heap().handle(nullptr), 0);
}

INSTANTIATE_TEST_SUITE_P(Heaps, Memory, testing::ValuesIn(kHeaps),
                         [](const testing::TestParamInfo<Heap>& info) { return std::string(info.param.name); });

TEST(GlobalMemory, FlagsReportShareAndDiscardable) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_DISCARDABLE, 8);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DDESHARE | GMEM_DISCARDABLE));
  // With GMEM_MODIFY the 0 is not taken as a size: the block keeps its 8 bytes. GMEM_DISCARDABLE
  // is not passed and is dropped, while GMEM_DDESHARE stays.
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalFlags(h), UINT(GMEM_DDESHARE));
  EXPECT_EQ(GlobalSize(h), 8u);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x1000000), 0) << "beyond the largest block";
  EXPECT_EQ(GlobalReAlloc(h, 0x1000000, GMEM_MOVEABLE), 0);
  EXPECT_EQ(LocalFlags(LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 4)), UINT(LMEM_DISCARDABLE));
}

}  // namespace
