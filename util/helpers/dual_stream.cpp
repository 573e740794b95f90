// The dual stream: one set of reads, writes and seeks over either a movable global memory
// block (at most 65,535 bytes) or a DOS file.
#include <kvutil.h>
#include <w16/windows.h>

#include <cstring>

namespace {

// The limit applies to the position as well as to the block size: a seek to 65,535 is accepted and
// one to 65,536 gives KV_STREAM_TOO_LONG.
constexpr LONG kMemoryLimit = 65535;

// Grows the memory side to `size` bytes, zero-filling what is added.
int grow_block(DualStream* stream, LONG size) {
  const DWORD old_size = stream->block ? GlobalSize(stream->block) : 0;
  // The block never shrinks, and a size of 0 with no block succeeds without allocating one, so
  // callers can still hold a null block after KV_STREAM_OK.
  if (static_cast<DWORD>(size) <= old_size) return KV_STREAM_OK;
  HGLOBAL block = stream->block
                      ? GlobalReAlloc(stream->block, static_cast<DWORD>(size), GMEM_MOVEABLE)
                      : GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(size));
  if (!block) return KV_STREAM_CANNOT_GROW;
  // The new handle is stored before the lock is tried, because a reallocation may have replaced
  // the old one.
  stream->block = block;
  const DWORD new_size = GlobalSize(block);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  if (!bytes) return KV_STREAM_CANNOT_GROW;
  // Clearing runs to the size GlobalSize reports, which may be above the size asked for. A later
  // call that fits in this rounding returns early and relies on those bytes being zero already.
  std::memset(bytes + old_size, 0, new_size - old_size);
  GlobalUnlock(block);
  return KV_STREAM_OK;
}

// The end of a memory stream is the size of its block, not the last byte written, so rounding by
// the allocator counts as readable data.
LONG block_size(const DualStream* stream) {
  return stream->block ? static_cast<LONG>(GlobalSize(stream->block)) : 0;
}

}  // namespace

extern "C" {

W16EXPORT int _XSEEK(DualStream* stream, LONG offset, int origin) {
  if (!stream) return KV_STREAM_WRITE_ERROR;
  if (stream->in_memory) {
    LONG target = offset;
    if (origin == 1) target = stream->position + offset;
    if (origin == 2) target = block_size(stream) + offset;
    if (target < 0) return KV_STREAM_WRITE_ERROR;
    if (target > kMemoryLimit) return KV_STREAM_TOO_LONG;
    // A seek past the end grows the block at once; the position moves after that has succeeded, so
    // a failed seek leaves it alone.
    const int grown = grow_block(stream, target);
    if (grown != KV_STREAM_OK) return grown;
    stream->position = target;
    return KV_STREAM_OK;
  }
  if (origin != 1 && origin != 2 && offset < 0) return KV_STREAM_WRITE_ERROR;
  // An origin other than 1 or 2 counts as the start, as on the memory side.
  const LONG reached = _llseek(static_cast<HFILE>(stream->file), offset, origin == 1 || origin == 2 ? origin : 0);
  if (reached < 0) return KV_STREAM_WRITE_ERROR;
  stream->position = reached;
  return KV_STREAM_OK;
}

W16EXPORT int _XWRITE(DualStream* stream, const void* buffer, LONG count) {
  if (!stream || count < 0 || (count > 0 && !buffer)) return KV_STREAM_WRITE_ERROR;
  if (stream->in_memory) {
    const LONG end = stream->position + count;
    if (end > kMemoryLimit) return KV_STREAM_TOO_LONG;
    const int grown = grow_block(stream, end);
    if (grown != KV_STREAM_OK) return grown;
    // Writing 0 bytes to a new stream gets here with no block, so there is nothing to lock.
    if (count > 0) {
      auto* bytes = static_cast<unsigned char*>(GlobalLock(stream->block));
      if (!bytes) return KV_STREAM_CANNOT_GROW;
      std::memcpy(bytes + stream->position, buffer, static_cast<size_t>(count));
      GlobalUnlock(stream->block);
    }
    stream->position = end;
    return KV_STREAM_OK;
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  LONG left = count;
  while (left > 0) {
    // Parts stay below 0xFFFF, so 100,000 bytes go out as 65,534 and then 34,466.
    const UINT part = static_cast<UINT>(left > 0xFFFE ? 0xFFFE : left);
    const UINT written = _lwrite(static_cast<HFILE>(stream->file), bytes, part);
    if (written != part) return KV_STREAM_WRITE_ERROR;
    bytes += part;
    left -= part;
  }
  stream->position += count;
  return KV_STREAM_OK;
}

W16EXPORT int _XREAD(DualStream* stream, void* buffer, LONG count) {
  if (!stream || count < 0 || (count > 0 && !buffer)) return KV_STREAM_READ_ERROR;
  if (stream->in_memory) {
    const LONG size = block_size(stream);
    // Reads are all or nothing. Without a block even a read of 0 bytes is short.
    if (size == 0 || stream->position + count > size) return KV_STREAM_SHORT;
    if (count > 0) {
      const auto* bytes = static_cast<const unsigned char*>(GlobalLock(stream->block));
      if (!bytes) return KV_STREAM_READ_ERROR;
      std::memcpy(buffer, bytes + stream->position, static_cast<size_t>(count));
      GlobalUnlock(stream->block);
    }
    stream->position += count;
    return KV_STREAM_OK;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  LONG left = count;
  LONG got = 0;
  while (left > 0) {
    const UINT part = static_cast<UINT>(left > 0xFFFE ? 0xFFFE : left);
    const UINT read = _lread(static_cast<HFILE>(stream->file), bytes, part);
    if (read == static_cast<UINT>(HFILE_ERROR)) {
      // The failing part is not in `got`, so this steps back over the earlier, complete parts.
      if (got > 0) _llseek(static_cast<HFILE>(stream->file), -got, 1);
      return KV_STREAM_READ_ERROR;
    }
    // The short part is counted before the test below, so the step back covers it too: with 5 of
    // 10 bytes read, the file moves back by 5.
    got += read;
    if (read != part) {
      // A failed read leaves the stream where it was.
      _llseek(static_cast<HFILE>(stream->file), -got, 1);
      return KV_STREAM_SHORT;
    }
    bytes += part;
    left -= part;
  }
  stream->position += count;
  return KV_STREAM_OK;
}

}  // extern "C"
