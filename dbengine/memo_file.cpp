// Memo files (.DBT): 512-byte blocks; block 0 begins with the next free block number
// (u32), and every text starts at a block of its own and ends with two 1Ah bytes. Blocks
// are never reused: a changed text is written anew at the next free block. A memo field
// holds the text's first block as digits, right-aligned in 10 characters.
//
// The next free block in the header is written after every text, so that a file left by
// a process that died never names as free a block a text already took.
#include <kvdbw.h>
#include <w16/byte_io.h>

#include "dos_file.h"
#include "global_buffer.h"
#include "slot_table.h"

#include <cstring>

namespace kvdbw {

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kMemoField = 10;
constexpr size_t kMaxText = DB_MEMO_TEXT - 1;
constexpr BYTE kTextEnd = 0x1A;

// The block number of a memo field: blanks anywhere are skipped, digits extend the
// number. False for any other character, or a number beyond 32 bits.
bool memo_block(LPCSTR field, uint64_t& block, bool& blank) {
  block = 0;
  blank = true;
  for (size_t i = 0; i < kMemoField; ++i) {
    char c = field[i];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    blank = false;
    block = block * 10 + uint64_t(c - '0');
    if (block > 0xFFFFFFFFu) return false;
  }
  return true;
}

WORD write_next_free(DBMEMOSLOT& slot) {
  BYTE bytes[4];
  w16::put_u32(bytes, slot.nextFree);
  return write_at(slot.file, 0, bytes, sizeof bytes);
}

}  // namespace

}  // namespace kvdbw

using namespace kvdbw;

extern "C" {

WORD _DBMCREAT(LPCSTR path) {
  if (!path) return DB_FAIL;
  ScopedBlock block(kBlock);
  if (!block) return DB_FAIL;
  w16::put_u32(block.data(), 1);
  HFILE file = create_file(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  WORD rc = write_at(file, 0, block.data(), kBlock);
  if (close_file(file) != DB_OK && rc == DB_OK) rc = DB_WRITEERR;
  return rc == DB_OK ? DB_OK : DB_WRITEERR;
}

WORD _DBMOPEN(LPCSTR path, LPVOID* handle, LPVOID table) {
  if (!path || !handle) return DB_FAIL;
  DBMEMOSLOT* slot = free_memo_slot(table);
  if (!slot) return DB_FAIL;
  HFILE file = open_for_update(path);
  if (file == HFILE_ERROR) return DB_FAIL;
  BYTE bytes[4];
  if (read_at(file, 0, bytes, sizeof bytes) != int64_t(sizeof bytes)) {
    close_file(file);
    return DB_FAIL;
  }
  slot->file = file;
  slot->openNextFree = slot->nextFree = w16::get_u32(bytes);
  slot->inUse = 1;
  *handle = slot;
  return DB_OK;
}

WORD _DBMCLOSE(LPVOID handle, LPVOID table) {
  DBMEMOSLOT* slot = memo_slot(handle, table);
  if (!slot) return DB_FAIL;
  WORD rc = DB_OK;
  if (slot->nextFree != slot->openNextFree && write_next_free(*slot) != DB_OK) rc = DB_WRITEERR;
  if (close_file(slot->file) != DB_OK && rc == DB_OK) rc = DB_FAIL;
  std::memset(slot, 0, sizeof *slot);
  return rc;
}

WORD _DBGETM(LPVOID handle, LPCSTR memo_field, LPSTR text, LPVOID table) {
  DBMEMOSLOT* slot = memo_slot(handle, table);
  if (!slot || !memo_field || !text) return DB_FAIL;
  uint64_t block;
  bool blank;
  if (!memo_block(memo_field, block, blank)) return DB_FAIL;
  text[0] = 0;
  // No text: block 0 is the header, never a text.
  if (blank || block == 0) return DB_OK;
  int64_t length = file_length(slot->file);
  if (length < 0 || block * kBlock >= uint64_t(length)) return DB_FAIL;
  ScopedBlock buffer(kBlock);
  if (!buffer) return DB_FAIL;
  size_t copied = 0;
  for (uint64_t at = block * kBlock;; at += kBlock) {
    int64_t got = read_at(slot->file, at, buffer.data(), kBlock);
    if (got < 0) return DB_FAIL;
    for (int64_t i = 0; i < got; ++i) {
      if (buffer.data()[i] == kTextEnd || copied == kMaxText) {
        // A longer text than a caller can take whole reads as its first 4999 characters.
        text[copied] = 0;
        return DB_OK;
      }
      text[copied++] = char(buffer.data()[i]);
    }
    if (got < int64_t(kBlock)) break;
  }
  text[copied] = 0;
  return DB_OK;
}

WORD _DBPUTM(LPVOID handle, LPCSTR text, LPSTR memo_field, LPVOID table) {
  DBMEMOSLOT* slot = memo_slot(handle, table);
  if (!slot || !text || !memo_field) return DB_FAIL;
  std::memset(memo_field, ' ', kMemoField);
  // The text ends at its NUL or at a pair of 1Ah bytes in it.
  size_t length = 0;
  while (text[length] && !(BYTE(text[length]) == kTextEnd && BYTE(text[length + 1]) == kTextEnd)) {
    if (length == kMaxText) return DB_FAIL;  // longer than _DBGETM can give back whole
    ++length;
  }
  ScopedBlock buffer(length + 2);
  if (!buffer) return DB_FAIL;
  std::memcpy(buffer.data(), text, length);
  buffer.data()[length] = kTextEnd;
  buffer.data()[length + 1] = kTextEnd;
  DWORD first = slot->nextFree;
  if (first == 0) return DB_FAIL;
  DWORD blocks = DWORD((length + 2 + kBlock - 1) / kBlock);
  if (WORD rc = write_at(slot->file, uint64_t(first) * kBlock, buffer.data(), length + 2)) return rc;
  slot->nextFree = first + blocks;
  if (WORD rc = write_next_free(*slot)) return rc;
  char digits[16];
  int n = 0;
  for (DWORD v = first; v; v /= 10) digits[n++] = char('0' + v % 10);
  for (int i = 0; i < n; ++i) memo_field[kMemoField - 1 - size_t(i)] = digits[i];
  return DB_OK;
}

}  // extern "C"
