// The definition pool: small records of the open definition (field table, form and
// report objects, index descriptors, their texts) sub-allocated from a few blocks of at
// most 64 KB, named by 32-bit handles that stay valid while a block grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvdbmn {

// {low word: offset of the chunk's header in its block; high word: block number}; 0 = none.
using MEMHANDLE = uint32_t;

// One block: a run of chunks, each starting with a 4-byte header {16-bit size including
// the header; 16-bit next}. A free chunk's next is the offset of the next free chunk (the
// free list runs in address order) or the block size at its end; an allocated chunk's is 0.
struct PoolBlock {
  std::vector<uint8_t> bytes;
  uint16_t number = 0;       // 1-based, never reused
  uint16_t size = 0;         // bytes
  uint16_t room = 0;         // bytes by which the block may still grow
  uint16_t firstFree = 0;    // offset of the first free chunk, size when none
  uint16_t largestFree = 0;  // offset of the largest free chunk, size when none
  uint16_t freeBytes = 0;    // sum of the free chunks' sizes, headers included
};

// The block memory never moves behind a caller's back except when a block grows, so the
// lock count is kept only for the callers' nesting; a pointer from a handle is valid until
// the next allocation.
struct MEMPOOL {
  std::vector<PoolBlock> blocks;  // block n is entry n - 1
  uint16_t nextNumber = 0;
  uint8_t lockCount = 0;
  uint8_t blockLimit = 0;   // largest block, in granules
  uint16_t granularity = 0;
  uint16_t minimum = 0;     // smallest chunk, header included
  // Upper bound on the bytes of all blocks together; allocations beyond it fail as an
  // exhausted global heap would.
  size_t byteLimit = SIZE_MAX;
};

constexpr size_t kChunkHeader = 4;

int poolCreate(MEMPOOL* pool, uint8_t blockLimit, uint16_t granularity, uint16_t minimum,
               uint8_t makeCurrent);
MEMHANDLE poolAlloc(MEMPOOL* pool, uint16_t size);
void poolFree(MEMPOOL* pool, MEMHANDLE handle);
int poolLock(MEMPOOL* pool);
int poolUnlock(MEMPOOL* pool);
void poolDestroy(MEMPOOL* pool);

// The data of a chunk of the current pool, or null for 0 or a handle of no block.
void* poolPointer(MEMHANDLE handle);
template <typename T>
T* poolObject(MEMHANDLE handle) {
  return static_cast<T*>(poolPointer(handle));
}

MEMPOOL* currentPool();
void setCurrentPool(MEMPOOL* pool);

// The chunk layout of one block as {offset, size, free} in address order (for checks).
struct ChunkInfo {
  uint16_t offset;
  uint16_t size;
  bool free;
  bool operator==(const ChunkInfo&) const = default;
};
std::vector<ChunkInfo> poolChunks(const MEMPOOL& pool, uint16_t blockNumber);

}  // namespace kvdbmn
