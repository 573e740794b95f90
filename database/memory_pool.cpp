/*
 * A small allocator that cuts byte blocks into chunks, each led by a four-byte header with its
 * size and a link. Free chunks form a list in address order within their block; allocation takes
 * the first that fits, grows a block or adds one, and freeing merges neighbours. Callers hold
 * handles made of block number and offset, since growing a block can move its bytes. poolPointer
 * resolves handles in the current pool only, whereas poolAlloc and poolFree take the pool as an
 * argument.
 */
#include "memory_pool.h"

#include <algorithm>
#include <cstring>

#include "database_state.h"

namespace kvdbmn {

namespace {

// The size counts the header, so offset plus size is where the next chunk starts.
uint16_t chunkSize(const PoolBlock& b, uint32_t at) {
  return uint16_t(b.bytes[at] | b.bytes[at + 1] << 8);
}
// In a free chunk this is the offset of the next free one, or the block size at the end of the
// list. An allocated chunk holds 0, which no free chunk can, because links only point to higher
// offsets.
uint16_t chunkNext(const PoolBlock& b, uint32_t at) {
  return uint16_t(b.bytes[at + 2] | b.bytes[at + 3] << 8);
}
void setChunk(PoolBlock& b, uint32_t at, uint16_t size, uint16_t next) {
  b.bytes[at] = uint8_t(size);
  b.bytes[at + 1] = uint8_t(size >> 8);
  b.bytes[at + 2] = uint8_t(next);
  b.bytes[at + 3] = uint8_t(next >> 8);
}
void setChunkSize(PoolBlock& b, uint32_t at, uint16_t size) { setChunk(b, at, size, chunkNext(b, at)); }
void setChunkNext(PoolBlock& b, uint32_t at, uint16_t next) { setChunk(b, at, chunkSize(b, at), next); }

// The block size stands for "none" in firstFree and largestFree as well as in the last link, so
// all of them need updating when a block grows.
bool hasFree(const PoolBlock& b) { return b.firstFree != b.size; }
uint32_t largestFreeSize(const PoolBlock& b) { return hasFree(b) ? chunkSize(b, b.largestFree) : 0; }

// Sizes are computed in 32 bits: a request near 64 KB must be refused, not wrapped.
uint32_t poolCapacity(const MEMPOOL& pool) { return uint32_t(pool.blockLimit) * pool.granularity; }

size_t poolBytes(const MEMPOOL& pool) {
  size_t total = 0;
  for (const PoolBlock& b : pool.blocks) total += b.size;
  return total;
}

PoolBlock* addBlock(MEMPOOL& pool, uint32_t request) {
  // Rounds up to whole granules: with granularity 1024, a request of 1500 makes a block of 2048.
  uint32_t size = (request + pool.granularity - 1) / pool.granularity * pool.granularity;
  if (size == 0) size = pool.granularity;
  if (size > poolCapacity(pool) || poolBytes(pool) + size > pool.byteLimit) return nullptr;
  PoolBlock block;
  block.bytes.assign(size, 0);
  block.number = pool.nextNumber++;
  block.size = uint16_t(size);
  block.room = uint16_t(poolCapacity(pool) - size);
  block.firstFree = 0;
  block.largestFree = 0;
  block.freeBytes = uint16_t(size);
  setChunk(block, 0, uint16_t(size), uint16_t(size));
  pool.blocks.push_back(std::move(block));
  // The pointer refers into the vector and holds only until another block is added.
  return &pool.blocks.back();
}

// The last free chunk when it reaches the end of the block, else none (the block size).
uint16_t freeChunkAtEnd(const PoolBlock& b) {
  uint16_t last = b.size;
  for (uint16_t at = b.firstFree; at != b.size; at = chunkNext(b, at)) last = at;
  if (last != b.size && last + chunkSize(b, last) == b.size) return last;
  return b.size;
}

// Free bytes count toward growth only when the largest chunk touches the block's end, where new
// bytes would join it.
bool canGrow(const PoolBlock& b, uint32_t need) {
  if (b.room >= need) return true;
  if (!hasFree(b)) return false;
  uint32_t largest = b.largestFree;
  return largest + chunkSize(b, largest) == b.size && b.room + chunkSize(b, largest) >= need;
}

bool growBlock(MEMPOOL& pool, PoolBlock& b, uint32_t need) {
  // Only a free chunk that reaches the old end merges with the new bytes, so only its
  // size may count toward the request.
  uint16_t tail = freeChunkAtEnd(b);
  uint32_t tailSize = tail != b.size ? chunkSize(b, tail) : 0;
  // With granularity 512, a need of 1500 and a free tail of 600, growth goes from 512 (1112 in
  // all) to 1024 (1624).
  uint32_t grow = pool.granularity;
  while (grow + tailSize < need) grow += pool.granularity;
  if (grow > b.room || poolBytes(pool) + grow > pool.byteLimit) return false;
  uint16_t oldSize = b.size;
  // Resizing may move the bytes, so addresses obtained earlier from poolPointer are no longer
  // valid after this.
  b.bytes.resize(oldSize + grow, 0);
  b.size = uint16_t(oldSize + grow);
  b.room = uint16_t(b.room - grow);

  uint16_t lastFree = oldSize;  // the free chunk whose next is the old size
  for (uint16_t at = b.firstFree; at != oldSize; at = chunkNext(b, at)) lastFree = at;
  uint16_t made;
  if (tail != oldSize) {
    setChunk(b, tail, uint16_t(chunkSize(b, tail) + grow), b.size);
    made = tail;
  } else {
    // With no free tail, the new bytes become a chunk of their own, linked behind the last free
    // one or made the first.
    made = oldSize;
    setChunk(b, made, uint16_t(grow), b.size);
    if (lastFree == oldSize) b.firstFree = made;
    else setChunkNext(b, lastFree, made);
  }
  if (b.largestFree == oldSize) b.largestFree = made;  // the block had no free chunk
  else if (chunkSize(b, made) > chunkSize(b, b.largestFree)) b.largestFree = made;
  b.freeBytes = uint16_t(b.freeBytes + grow);
  return true;
}

MEMHANDLE allocIn(PoolBlock& b, uint32_t need) {
  uint16_t prev = b.size;
  uint16_t at = b.firstFree;
  while (at != b.size && chunkSize(b, at) < need) {
    prev = at;
    at = chunkNext(b, at);
  }
  if (at == b.size) return 0;
  uint16_t have = chunkSize(b, at);
  uint16_t following;
  // A remainder too small for a header could not be listed as free, so the allocation takes it.
  // With a four-byte header, a chunk of 42 serves a need of 40 whole; one of 60 is split into 40
  // and 20.
  if (have - need < kChunkHeader) {
    need = have;
    following = chunkNext(b, at);
  } else {
    following = uint16_t(at + need);
    setChunk(b, following, uint16_t(have - need), chunkNext(b, at));
  }
  // The zero link marks the chunk as allocated, which poolFree relies on.
  setChunk(b, at, uint16_t(need), 0);
  // Reused memory is cleared, so a new allocation reads as zeros.
  std::memset(b.bytes.data() + at + kChunkHeader, 0, need - kChunkHeader);
  b.freeBytes = uint16_t(b.freeBytes - need);
  if (prev == b.size) b.firstFree = following;
  else setChunkNext(b, prev, following);

  // The chunk just used may have been the largest, so the list is walked again; among equals the
  // lowest offset wins.
  uint16_t largest = b.size;
  for (uint16_t f = b.firstFree; f != b.size; f = chunkNext(b, f))
    if (largest == b.size || chunkSize(b, f) > chunkSize(b, largest)) largest = f;
  b.largestFree = largest;
  // Block 2 at offset 0x30 gives 0x00020030. Numbers start at 1, so a handle is nonzero even at
  // offset 0.
  return MEMHANDLE(b.number) << 16 | at;
}

}  // namespace

MEMPOOL* currentPool() { return databaseState().currentPool; }
void setCurrentPool(MEMPOOL* pool) { databaseState().currentPool = pool; }

int poolCreate(MEMPOOL* pool, uint8_t blockLimit, uint16_t granularity, uint16_t minimum,
               uint8_t makeCurrent) {
  // The bound on a full block keeps sizes, offsets and the end marker within 16 bits.
  if (!pool || minimum <= 3 || blockLimit == 0 || granularity == 0 ||
      uint32_t(granularity) * blockLimit > 65516)
    return 0;
  // The byte limit survives the reset, so it has to be set before this call.
  size_t byteLimit = pool->byteLimit;
  *pool = MEMPOOL{};
  pool->byteLimit = byteLimit;
  pool->nextNumber = 1;
  pool->lockCount = 1;
  pool->blockLimit = blockLimit;
  pool->granularity = granularity;
  pool->minimum = minimum;
  bool added = addBlock(*pool, minimum) != nullptr;
  // If the first block cannot be made, no pool is current afterwards. A pool not made current
  // gives up its initial lock.
  if (makeCurrent) databaseState().currentPool = added ? pool : nullptr;
  else poolUnlock(pool);
  return added ? 1 : 0;
}

MEMHANDLE poolAlloc(MEMPOOL* pool, uint16_t size) {
  if (!pool || pool->granularity == 0) return 0;
  // The size is made even before the header is added: with a four-byte header, 5 becomes 6 + 4 =
  // 10, then is raised to the pool's minimum if below it.
  uint32_t need = uint32_t(size) + (size & 1) + kChunkHeader;
  need = std::max<uint32_t>(need, pool->minimum);
  if (need > poolCapacity(*pool)) return 0;
  // Blocks are tried in order, so an earlier block is grown before a free chunk in a later one is
  // considered.
  for (PoolBlock& b : pool->blocks) {
    if (largestFreeSize(b) >= need) return allocIn(b, need);
    if (canGrow(b, need)) {
      if (!growBlock(*pool, b, need)) return 0;
      return allocIn(b, need);
    }
  }
  PoolBlock* b = addBlock(*pool, need);
  return b ? allocIn(*b, need) : 0;
}

void poolFree(MEMPOOL* pool, MEMHANDLE handle) {
  if (!pool || handle == 0) return;
  uint32_t number = handle >> 16;
  uint16_t at = uint16_t(handle);
  if (number == 0 || number > pool->blocks.size()) return;
  // Blocks are only appended, so number n stays at position n - 1 for the life of the pool.
  PoolBlock& b = pool->blocks[number - 1];
  // A nonzero link means the chunk is already free, so freeing a handle twice in a row does
  // nothing the second time.
  if (uint32_t(at) + kChunkHeader > b.size || chunkNext(b, at) != 0) return;  // not allocated
  uint16_t size = chunkSize(b, at);
  if (!hasFree(b)) {
    setChunkNext(b, at, b.size);
    b.firstFree = b.largestFree = at;
    b.freeBytes = size;
    return;
  }
  uint16_t prev = b.size;
  uint16_t following = b.firstFree;
  // Finds the free neighbours on either side by address; merging depends on this order.
  while (following != b.size && following < at) {
    prev = following;
    following = chunkNext(b, following);
  }
  setChunkNext(b, at, following);
  b.freeBytes = uint16_t(b.freeBytes + size);

  uint16_t result = at;
  // The previous chunk already links to the following one, so joining it only changes its size. A
  // free chunk at 0 of 32 bytes and a freed one at 32 of 16 become one of 48.
  if (prev != b.size && prev + chunkSize(b, prev) == at) {
    setChunkSize(b, prev, uint16_t(chunkSize(b, prev) + size));
    result = prev;
  } else if (prev != b.size) {
    setChunkNext(b, prev, at);
  } else {
    b.firstFree = at;
  }
  if (following != b.size && result + chunkSize(b, result) == following)
    setChunk(b, result, uint16_t(chunkSize(b, result) + chunkSize(b, following)), chunkNext(b, following));
  if (chunkSize(b, result) > chunkSize(b, b.largestFree) || b.largestFree == following)
    b.largestFree = result;
}

int poolLock(MEMPOOL* pool) {
  if (!pool || pool->blocks.empty()) return 0;
  return ++pool->lockCount;
}

int poolUnlock(MEMPOOL* pool) {
  if (!pool || pool->blocks.empty()) return 0;
  if (pool->lockCount > 0) --pool->lockCount;
  return pool->lockCount;
}

void poolDestroy(MEMPOOL* pool) {
  if (!pool) return;
  // Cleared first, so that poolPointer returns null instead of looking into an emptied pool.
  if (databaseState().currentPool == pool) databaseState().currentPool = nullptr;
  size_t byteLimit = pool->byteLimit;
  *pool = MEMPOOL{};
  pool->byteLimit = byteLimit;
}

// Resolve the handle again after any poolAlloc, which may have moved the block's bytes.
void* poolPointer(MEMHANDLE handle) {
  MEMPOOL* pool = databaseState().currentPool;
  if (!pool || handle == 0) return nullptr;
  uint32_t number = handle >> 16;
  uint32_t at = handle & 0xFFFF;
  if (number == 0 || number > pool->blocks.size()) return nullptr;
  PoolBlock& b = pool->blocks[number - 1];
  if (at + kChunkHeader > b.size) return nullptr;
  return b.bytes.data() + at + kChunkHeader;
}

std::vector<ChunkInfo> poolChunks(const MEMPOOL& pool, uint16_t blockNumber) {
  std::vector<ChunkInfo> chunks;
  if (blockNumber == 0 || blockNumber > pool.blocks.size()) return chunks;
  const PoolBlock& b = pool.blocks[blockNumber - 1];
  // Steps by chunk size instead of the free links, so allocated chunks are listed too. A size of 0
  // would never advance and ends the walk.
  for (uint32_t at = 0; at + kChunkHeader <= b.size;) {
    uint16_t size = chunkSize(b, at);
    chunks.push_back({uint16_t(at), size, chunkNext(b, at) != 0});
    if (size == 0) break;
    at += size;
  }
  return chunks;
}

}  // namespace kvdbmn
