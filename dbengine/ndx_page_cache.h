// The pages of one open index, kept in memory between calls: a bounded cache, least
// recently used first out. A page taken from the file is kept clean; a page the tree
// changed is kept dirty and reaches the file when it is pushed out, at a flush and at
// close. Pages are held as the file holds them (a branch page's count without its
// pointer-only entry); every file access is one positioned call, and a flush writes
// runs of neighbouring pages with one call each.
//
// Writing a dirty page early is always safe: the tree names new page numbers for every
// page it changes, so a dirty page is never one of the tree that the header on disk
// names (see ndx_page.h), and the header is written only after every dirty page.
//
// The cache is one global block: this record, then the frames, their page numbers,
// marks and list links, and an open-addressing table from page numbers to frames.
#pragma once

#include <w16/wintypes.h>

#include <cstdint>

namespace kvdbw {

class PageCache {
 public:
  // Null when the memory cannot be had.
  static PageCache* create(HFILE file);
  static void destroy(PageCache* cache);

  // The page's 512 bytes: DB_OK, or DB_FAIL when the file cannot give them (making room
  // by writing out a dirty page may give DB_WRITEERR).
  WORD read(DWORD page, BYTE* out);
  // Takes a changed page: DB_OK, or the result of writing out a page to make room.
  WORD write(DWORD page, const BYTE* data);
  // Writes every dirty page, in page order: DB_OK, DB_FAIL or DB_WRITEERR. The pages
  // stay dirty when a write fails.
  WORD flush();
  // Forgets every page, dirty ones included.
  void forget();

  // File calls made so far, for the benchmarks and tests.
  uint64_t file_reads() const { return file_reads_; }
  uint64_t file_writes() const { return file_writes_; }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  BYTE* frame(uint32_t f) const { return frames_ + size_t(f) * 512; }
  uint32_t slot_of(DWORD page) const { return (page * 0x9E3779B1u) & (buckets_ - 1); }
  uint32_t find(DWORD page) const;
  void map(DWORD page, uint32_t f);
  void unmap(DWORD page);
  void unlink(uint32_t f);
  void push_front(uint32_t f);
  // A frame for a new page: a free one, or the least recently used one after writing it
  // out when it is dirty.
  WORD take_frame(uint32_t& f);
  WORD write_out(uint32_t f);

  HGLOBAL block_;
  HFILE file_;
  uint32_t capacity_, buckets_;
  uint32_t used_;
  uint32_t head_, tail_;  // most and least recently used
  BYTE* frames_;
  DWORD* page_;       // page number of each frame
  uint8_t* dirty_;
  uint32_t* prev_;
  uint32_t* next_;
  uint32_t* table_;   // frame + 1 by page number; 0 empty
  uint64_t file_reads_, file_writes_;
};

// The pages a cache holds; a test control makes it tiny to show that its size changes
// nothing in the files. 0 restores the normal size.
void set_index_cache_pages(uint32_t pages);

}  // namespace kvdbw
