/*
 * Checks the memory pool by the exact chunks it leaves behind. A pool holds blocks, a block is cut
 * into chunks with a 4-byte header, and a handle carries the block number in its upper 16 bits and
 * the chunk's offset in the lower 16. An allocation uses a free chunk if one is large enough,
 * otherwise grows a block, otherwise adds a block. The expected lists cover the chunks from offset
 * 0 onwards, so a change to rounding, splitting or merging shows up as shifted numbers.
 */
#include "memory_pool.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kvdbmn;

namespace {

// The definition pool's parameters.
struct DefinitionPool : testing::Test {
  MEMPOOL pool;
  // A block starts at 8188 bytes and may grow in steps of that size up to eight of them, 65504
  // bytes. The last argument leaves the pool locked once.
  void SetUp() override { ASSERT_EQ(poolCreate(&pool, 8, 8188, 8, 1), 1); }
  void TearDown() override { poolDestroy(&pool); }
  std::vector<ChunkInfo> chunks(uint16_t block = 1) { return poolChunks(pool, block); }
};

TEST(PoolCreate, RefusesBadParameters) {
  // Limit times granularity must fit in 65516. For 9 and 8188 the product is 73692, which in 16
  // bits would wrap to 8156 and look acceptable.
  struct Case { const char* name; uint8_t limit; uint16_t granularity; uint16_t minimum; int expected; };
  const Case cases[] = {
      {"minimum 3", 8, 8188, 3, 0},
      {"block limit 0", 0, 8188, 8, 0},
      {"product above 65516 (would wrap in 16 bits)", 9, 8188, 8, 0},
      {"product exactly 65516", 1, 65516, 8, 1},
      {"definition pool", 8, 8188, 8, 1},
  };
  for (const Case& c : cases) {
    MEMPOOL pool;
    EXPECT_EQ(poolCreate(&pool, c.limit, c.granularity, c.minimum, 0), c.expected) << c.name;
    if (c.expected == 0) {
      EXPECT_TRUE(pool.blocks.empty()) << c.name;
    }
    // Also runs for pools whose creation was refused, so destroying must cope with a pool that has
    // no blocks.
    poolDestroy(&pool);
  }
  EXPECT_EQ(poolCreate(nullptr, 8, 8188, 8, 0), 0);
}

TEST_F(DefinitionPool, AllocationsLeaveTheExpectedChunks) {
  // Sizes are rounded up to even, carry a 4-byte header and take at least 8 bytes.
  MEMHANDLE one = poolAlloc(&pool, 1);
  // One byte becomes 2 + 4 = 6 and is raised to the minimum of 8; seven become 8 + 4 = 12; ten
  // become 14. The chunks therefore start at 0, 8 and 20, the lower halves of the handles.
  MEMHANDLE seven = poolAlloc(&pool, 7);
  MEMHANDLE ten = poolAlloc(&pool, 10);
  EXPECT_EQ(one, 0x10000u);
  EXPECT_EQ(seven, 0x10008u);
  EXPECT_EQ(ten, 0x10014u);
  std::vector<ChunkInfo> expected = {{0, 8, false}, {8, 12, false}, {20, 14, false}, {34, 8188 - 34, true}};
  EXPECT_EQ(chunks(), expected);
  EXPECT_EQ(pool.blocks[0].freeBytes, 8188 - 34);
}

TEST_F(DefinitionPool, DataIsZeroFilledAndPointsPastTheHeader) {
  MEMHANDLE a = poolAlloc(&pool, 20);
  // Leaves a pattern behind so that the zeros found later must come from the second allocation,
  // which gets the same chunk.
  std::memset(poolPointer(a), 0xAB, 20);
  poolFree(&pool, a);
  MEMHANDLE b = poolAlloc(&pool, 20);
  ASSERT_EQ(a, b);
  const uint8_t* p = poolObject<uint8_t>(b);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(p, pool.blocks[0].bytes.data() + 4);
  EXPECT_EQ(poolPointer(0), nullptr);
  // The handle is well formed but names block 5, which this pool does not have.
  EXPECT_EQ(poolPointer(0x50000), nullptr);
}

TEST_F(DefinitionPool, ChunkTakenWholeWhenLessThanAHeaderIsLeft) {
  struct Case { uint16_t hole; std::vector<ChunkInfo> after; };
  // A hole of 14 bytes at offset 8 between two allocations; asking 8 data bytes (b = 12)
  // takes it whole. A hole of 16 is split into 12 and a free chunk of 4.
  const Case cases[] = {
      {10, {{0, 8, false}, {8, 14, false}, {22, 8, false}}},
      {12, {{0, 8, false}, {8, 12, false}, {20, 4, true}, {24, 8, false}}},
  };
  for (const Case& c : cases) {
    poolDestroy(&pool);
    ASSERT_EQ(poolCreate(&pool, 8, 8188, 8, 1), 1);
    poolAlloc(&pool, 4);
    MEMHANDLE hole = poolAlloc(&pool, c.hole);
    MEMHANDLE after = poolAlloc(&pool, 4);
    // With after at offset 22 this asks for 8150 bytes, a chunk of 8154 that ends at 8184. The 4
    // bytes left over cannot hold the next request, so it has to go into the hole.
    poolAlloc(&pool, 8188 - 4 - after % 0x10000 - 8 - 4);  // fill the rest of the block
    poolFree(&pool, hole);
    EXPECT_EQ(poolAlloc(&pool, 8), hole);
    std::vector<ChunkInfo> got = chunks();
    // Drops the chunks behind the hole's right neighbour, which this test does not compare.
    got.resize(c.after.size());
    EXPECT_EQ(got, c.after) << "hole " << c.hole;
  }
}

TEST_F(DefinitionPool, FreeingNeighboursInEitherOrderCoalesces) {
  for (bool forward : {true, false}) {
    poolDestroy(&pool);
    ASSERT_EQ(poolCreate(&pool, 8, 8188, 8, 1), 1);
    MEMHANDLE a = poolAlloc(&pool, 20);
    MEMHANDLE b = poolAlloc(&pool, 20);
    MEMHANDLE c = poolAlloc(&pool, 20);
    // Each chunk is 24 bytes. Freeing a then b must merge backwards and b then a forwards, and
    // both must give one free chunk of 48.
    poolFree(&pool, forward ? a : b);
    poolFree(&pool, forward ? b : a);
    std::vector<ChunkInfo> expected = {{0, 48, true}, {48, 24, false}, {72, 8188 - 72, true}};
    EXPECT_EQ(chunks(), expected) << forward;
    poolFree(&pool, c);
    expected = {{0, 8188, true}};
    EXPECT_EQ(chunks(), expected) << forward;
    EXPECT_EQ(pool.blocks[0].freeBytes, 8188);
    EXPECT_EQ(pool.blocks[0].largestFree, 0);
  }
}

TEST_F(DefinitionPool, RequestsNearSixtyFourKilobytes) {
  EXPECT_EQ(poolAlloc(&pool, 65535), 0u);  // 65540 with its header: would wrap in 16 bits
  // 65501 is rounded to 65502 and becomes 65506 with its header, two bytes more than a block can
  // ever reach. The failed request must not grow the block either.
  EXPECT_EQ(poolAlloc(&pool, 65501), 0u);
  EXPECT_EQ(pool.blocks.size(), 1u);
  EXPECT_EQ(pool.blocks[0].size, 8188);
  MEMHANDLE big = poolAlloc(&pool, 65500);  // grows the first block to its limit
  ASSERT_NE(big, 0u);
  EXPECT_EQ(pool.blocks[0].size, 65504);
  EXPECT_EQ(pool.blocks[0].room, 0);
  std::vector<ChunkInfo> expected = {{0, 65504, false}};
  EXPECT_EQ(chunks(), expected);
  // The next allocation cannot grow block 1 and makes block 2.
  EXPECT_EQ(poolAlloc(&pool, 100), 0x20000u);
}

TEST_F(DefinitionPool, GrowingMergesTheFreeChunkAtTheEnd) {
  poolAlloc(&pool, 8000);  // 8004: leaves a free chunk of 184 at the end
  // The chunk needs 1004 bytes and 184 are free at the end, so the block grows by 8188. The old
  // remainder joins the new space: 184 + 8188 - 1004 = 7368 bytes stay free.
  MEMHANDLE h = poolAlloc(&pool, 1000);
  ASSERT_EQ(h, 0x10000u + 8004);
  std::vector<ChunkInfo> expected = {{0, 8004, false}, {8004, 1004, false}, {9008, 16376 - 9008, true}};
  EXPECT_EQ(chunks(), expected);
  EXPECT_EQ(pool.blocks[0].size, 16376);
}

TEST_F(DefinitionPool, GrowingPastAFreeChunkInsideAddsAChunkAtTheEnd) {
  MEMHANDLE a = poolAlloc(&pool, 96);  // 100
  poolAlloc(&pool, 8084);              // exactly the rest: 8088
  poolFree(&pool, a);                  // one free chunk of 100 at the start
  // The request needs 204 bytes and the only free chunk has 100. That chunk does not touch the end
  // of the block, so the new space cannot be joined to it.
  MEMHANDLE b = poolAlloc(&pool, 200);
  ASSERT_EQ(b, 0x10000u + 8188);
  std::vector<ChunkInfo> expected = {{0, 100, true}, {100, 8088, false}, {8188, 204, false}, {8392, 16376 - 8392, true}};
  EXPECT_EQ(chunks(), expected);
  // The free chunk at the start still serves a small request.
  EXPECT_EQ(poolAlloc(&pool, 50), 0x10000u);
}

TEST_F(DefinitionPool, ExhaustedMemoryLeavesThePoolConsistent) {
  // Allows the pool no more than its first step, so the growth that 9000 bytes need must fail
  // without changing the block or its chunks.
  pool.byteLimit = 8188;
  EXPECT_EQ(poolAlloc(&pool, 9000), 0u);
  EXPECT_EQ(pool.blocks.size(), 1u);
  EXPECT_EQ(pool.blocks[0].size, 8188);
  std::vector<ChunkInfo> expected = {{0, 8188, true}};
  EXPECT_EQ(chunks(), expected);
  EXPECT_NE(poolAlloc(&pool, 100), 0u);
}

TEST_F(DefinitionPool, LockCountsNestAndDestroyForgetsTheCurrentPool) {
  EXPECT_EQ(currentPool(), &pool);
  EXPECT_EQ(poolLock(&pool), 2);
  EXPECT_EQ(poolUnlock(&pool), 1);
  // The pool is destroyed with a lock still held. Later calls on it must do nothing, and TearDown
  // destroys it a second time.
  poolDestroy(&pool);
  EXPECT_EQ(currentPool(), nullptr);
  EXPECT_EQ(poolUnlock(&pool), 0);
  EXPECT_EQ(poolLock(&pool), 0);
  poolFree(&pool, 0x10000);  // ignored
}

}  // namespace

