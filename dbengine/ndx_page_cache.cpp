/*
 * Keeps 512-byte pages of an index file in a fixed set of frames, so that repeated reads and
 * changes can be served from memory. A call looks the page up in the hash table; on a miss it
 * takes a frame, maps the page to it and puts it at the front of the recency list. Changed pages
 * stay marked until eviction or a flush writes them. Between calls each frame in use is both
 * mapped and linked, which eviction relies on.
 */
#include "ndx_page_cache.h"

#include <kvdbw.h>

#include "dos_file.h"
#include "global_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvdbw {

namespace {

constexpr size_t kPage = 512;
// 256 KB for each open index: the upper levels of a large tree and a good share of its
// leaves, while a table with several indexes stays small.
constexpr uint32_t kNormalPages = 512;
// A flush writes at most this many neighbouring pages with one call.
constexpr size_t kRunPages = 64;

uint32_t g_pages = 0;

size_t align8(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

// Takes effect for caches created afterwards; an open one keeps the capacity its arrays were laid
// out for.
void set_index_cache_pages(uint32_t pages) { g_pages = pages; }

PageCache* PageCache::create(HFILE file) {
  const uint32_t capacity = g_pages ? g_pages : kNormalPages;
  // A power of two, so that a mask can wrap the probes, and at least twice the capacity, so that
  // an empty slot always ends a search: 3 pages give 8 buckets, 512 give 1024.
  uint32_t buckets = 1;
  while (buckets < capacity * 2) buckets <<= 1;
  const size_t head = align8(sizeof(PageCache));
  const size_t frames = size_t(capacity) * kPage;
  const size_t numbers = align8(size_t(capacity) * 4);
  const size_t marks = align8(capacity);
  const size_t links = align8(size_t(capacity) * 4);
  const size_t table = size_t(buckets) * 4;
  GlobalBlock block = allocate_block(head + frames + numbers + marks + 2 * links + table);
  if (!block.data) return nullptr;
  BYTE* at = block.data;
  auto* cache = reinterpret_cast<PageCache*>(at);
  cache->block_ = block.handle;
  cache->file_ = file;
  cache->capacity_ = capacity;
  cache->buckets_ = buckets;
  cache->used_ = 0;
  cache->head_ = cache->tail_ = kNone;
  at += head;
  cache->frames_ = at;
  at += frames;
  cache->page_ = reinterpret_cast<DWORD*>(at);
  at += numbers;
  cache->dirty_ = at;
  at += marks;
  cache->prev_ = reinterpret_cast<uint32_t*>(at);
  at += links;
  cache->next_ = reinterpret_cast<uint32_t*>(at);
  at += links;
  cache->table_ = reinterpret_cast<uint32_t*>(at);
  cache->file_reads_ = cache->file_writes_ = 0;
  return cache;
}

void PageCache::destroy(PageCache* cache) {
  if (!cache) return;
  // The handle lies inside the block it frees, so it is copied out first.
  HGLOBAL handle = cache->block_;
  BYTE* data = reinterpret_cast<BYTE*>(cache);
  free_block(handle, data);
}

uint32_t PageCache::find(DWORD page) const {
  for (uint32_t i = slot_of(page);; i = (i + 1) & (buckets_ - 1)) {
    uint32_t held = table_[i];
    if (held == 0) return kNone;
    if (page_[held - 1] == page) return held - 1;
  }
}

void PageCache::map(DWORD page, uint32_t f) {
  uint32_t i = slot_of(page);
  while (table_[i] != 0) i = (i + 1) & (buckets_ - 1);
  // Stored plus one, because 0 marks an empty slot and frame 0 is valid.
  table_[i] = f + 1;
}

// The page must be mapped: the search for it has no stop at an empty slot.
void PageCache::unmap(DWORD page) {
  uint32_t i = slot_of(page);
  while (page_[table_[i] - 1] != page) i = (i + 1) & (buckets_ - 1);
  // Backward-shift deletion: later entries of the same run move into the gap when their
  // home lies at or before it.
  for (uint32_t j = i;;) {
    table_[i] = 0;
    for (;;) {
      j = (j + 1) & (buckets_ - 1);
      if (table_[j] == 0) return;
      uint32_t home = slot_of(page_[table_[j] - 1]);
      // The second form covers a run that wraps past the table's end. With 1024 buckets, gap 1022
      // and entry at 1, home 1023 stays, while home 1020 moves, since a search from there would
      // stop at the gap.
      bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (!stays) break;
    }
    table_[i] = table_[j];
    i = j;
  }
}

void PageCache::unlink(uint32_t f) {
  if (prev_[f] != kNone) next_[prev_[f]] = next_[f]; else head_ = next_[f];
  if (next_[f] != kNone) prev_[next_[f]] = prev_[f]; else tail_ = prev_[f];
}

void PageCache::push_front(uint32_t f) {
  prev_[f] = kNone;
  next_[f] = head_;
  if (head_ != kNone) prev_[head_] = f;
  head_ = f;
  if (tail_ == kNone) tail_ = f;
}

WORD PageCache::write_out(uint32_t f) {
  ++file_writes_;
  if (WORD rc = write_at(file_, uint64_t(page_[f]) * kPage, frame(f), kPage)) return rc;
  dirty_[f] = 0;
  return DB_OK;
}

// The frame comes back unmapped and unlinked; the caller sets its page number, maps it and links
// it. When writing the old page fails, that page stays cached and dirty.
WORD PageCache::take_frame(uint32_t& f) {
  if (used_ < capacity_) {
    f = used_++;
    return DB_OK;
  }
  f = tail_;
  if (dirty_[f])
    if (WORD rc = write_out(f)) return rc;
  unlink(f);
  // Needs the old page number, so it runs before the caller overwrites it.
  unmap(page_[f]);
  return DB_OK;
}

WORD PageCache::read(DWORD page, BYTE* out) {
  uint32_t f = find(page);
  if (f != kNone) {
    if (f != head_) {
      unlink(f);
      push_front(f);
    }
    std::memcpy(out, frame(f), kPage);
    return DB_OK;
  }
  ++file_reads_;
  // Read into the caller's buffer before a frame is taken, so a failed or short read evicts
  // nothing.
  if (read_at(file_, uint64_t(page) * kPage, out, kPage) != int64_t(kPage)) return DB_FAIL;
  if (WORD rc = take_frame(f)) return rc;
  page_[f] = page;
  dirty_[f] = 0;
  map(page, f);
  push_front(f);
  std::memcpy(frame(f), out, kPage);
  return DB_OK;
}

WORD PageCache::write(DWORD page, const BYTE* data) {
  uint32_t f = find(page);
  if (f != kNone) {
    unlink(f);
  } else {
    if (WORD rc = take_frame(f)) return rc;
    page_[f] = page;
    map(page, f);
  }
  std::memcpy(frame(f), data, kPage);
  dirty_[f] = 1;
  push_front(f);
  return DB_OK;
}

WORD PageCache::flush() {
  std::vector<uint32_t> dirty;
  for (uint32_t f = 0; f < used_; ++f)
    if (dirty_[f]) dirty.push_back(f);
  if (dirty.empty()) return DB_OK;
  std::sort(dirty.begin(), dirty.end(), [this](uint32_t a, uint32_t b) { return page_[a] < page_[b]; });
  std::vector<BYTE> run;
  for (size_t i = 0; i < dirty.size();) {
    // Dirty pages 7, 8, 9 and 12 become one call for 7 to 9 and another for 12.
    size_t n = 1;
    while (i + n < dirty.size() && n < kRunPages && page_[dirty[i + n]] == page_[dirty[i]] + n) ++n;
    if (n == 1) {
      if (WORD rc = write_out(dirty[i])) return rc;
    } else {
      run.resize(n * kPage);
      for (size_t k = 0; k < n; ++k) std::memcpy(run.data() + k * kPage, frame(dirty[i + k]), kPage);
      ++file_writes_;
      // On failure this run and the later ones stay dirty; runs already written are clean, so a
      // repeated flush skips them.
      if (WORD rc = write_at(file_, uint64_t(page_[dirty[i]]) * kPage, run.data(), run.size())) return rc;
      for (size_t k = 0; k < n; ++k) dirty_[dirty[i + k]] = 0;
    }
    i += n;
  }
  return DB_OK;
}

void PageCache::forget() {
  used_ = 0;
  head_ = tail_ = kNone;
  std::memset(table_, 0, size_t(buckets_) * 4);
  std::memset(dirty_, 0, capacity_);
}

}  // namespace kvdbw
