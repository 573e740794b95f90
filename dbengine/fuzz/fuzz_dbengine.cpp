// Fuzz target: tables, indexes and memo files made of arbitrary bytes are opened and
// walked, searched and changed; the engine must refuse or stop, never read or write
// outside its buffers.
//
// The input is split into three files at two 16-bit lengths that lead it: a table, an
// index and a memo file. Run: scripts/kv fuzz dbengine.
#include <kvdbw.h>

#include "fuzz_home.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Only the open decides whether to go on. The changing calls ignore their results, so each runs on
// whatever state the one before it left.
void exercise_table(const std::string& path, LPVOID memo, LPVOID memos) {
  alignas(8) static uint8_t tables[DB_TABLE_SLOTTABLE_BYTES];
  LPVOID h;
  if (_DBOPEN(path.c_str(), &h, tables) != DB_OK) return;
  WORD length;
  BYTE month, day, year, count;
  static DBFIELDDEF fields[DB_MAX_FIELDS];
  _DBGETF(h, &length, &month, &day, &year, &count, fields, tables);
  DWORD size = 0;
  _DBSIZE(h, &size, tables);
  static char image[16384];
  static char text[DB_MEMO_TEXT];
  BYTE deleted;
  // The count comes from the file and may be huge, so at most 64 records are read.
  for (DWORD n = 1; n <= size && n <= 64; ++n) {
    if (_DBGETR(h, n, image, &deleted, tables) != DB_OK) break;
    size_t at = 0;
    for (unsigned f = 0; f < count; ++f) {
      // _DBGETM gets a pointer but no width, so memo fields narrower than 10 bytes are passed
      // over.
      if (fields[f].type == 'M' && memo && fields[f].width >= 10) _DBGETM(memo, image + at, text, memos);
      // Widths add up in field order: after fields of 5 and 10 bytes the third starts at 15.
      at += fields[f].width;
    }
  }
  if (size > 0) {
    __RECREAD(h, size, 1, image, &deleted, tables);
    _DBUPDR(h, 1, image, tables);
    // size was taken before the changes, so size + 1 is one past the last record of the opened
    // file.
    _DBPUTR(h, size + 1, image, tables);
    _DBPUTR(h, 1, image, tables);
    _DBRMVR(h, 1, tables);
    _DBDELETE(h, size, tables);
  }
  _DBCLOSE(h, tables);
}

void exercise_index(const std::string& path) {
  alignas(8) static uint8_t indexes[DB_INDEX_SLOTTABLE_BYTES];
  LPVOID h;
  if (_DBIOPEN(path.c_str(), &h, indexes) != DB_OK) return;
  char type;
  static char expression[DB_MAX_KEYEXPR + 1];
  WORD expression_length;
  BYTE key_length;
  _DBKEXPR(h, &type, expression, &expression_length, &key_length, indexes);
  uint8_t key[DB_MAX_KEYLEN] = {};
  DWORD record;
  // Damaged pages may link in a circle; the cap of 300 ends the walk all the same.
  for (int i = 0; i < 300 && _DBNKEY(h, key, &record, indexes) == DB_OK; ++i) {
  }
  _DBFWD(h, indexes);
  for (int i = 0; i < 300 && _DBPKEY(h, key, &record, indexes) == DB_OK; ++i) {
  }
  // The search key is whatever the backward walk left in the buffer.
  _DBTKEY(h, key, &record, indexes);
  for (DWORD r = 1; r < 40; ++r) {
    // Letters repeat after 26 records: 1 and 27 both get 'B', so equal keys with different record
    // numbers occur.
    key[0] = uint8_t('A' + r % 26);
    _DBAKEY(h, key, r, indexes);
  }
  _DBIFLSH(h, indexes);
  // Odd records go and even ones stay, so the last walk meets a tree with gaps.
  for (DWORD r = 1; r < 40; r += 2) {
    key[0] = uint8_t('A' + r % 26);
    _DBRMVKEY(h, key, r, indexes);
  }
  _DBREWIND(h, indexes);
  for (int i = 0; i < 300 && _DBNKEY(h, key, &record, indexes) == DB_OK; ++i) {
  }
  _DBICLOSE(h, indexes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  w16::fuzz::start_home();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The lengths are little-endian: bytes 2Ch 01h give a table of 300 bytes.
  size_t table_size = data[0] | data[1] << 8;
  size_t index_size = data[2] | data[3] << 8;
  data += 4;
  size -= 4;
  // Each length is cut to what is left, so the pieces add up to the input: 100 bytes with lengths
  // 80 and 50 split into 80, 20 and 0.
  table_size = std::min(table_size, size);
  index_size = std::min(index_size, size - table_size);
  w16::fuzz::write_file("F.DBF", {data, table_size});
  w16::fuzz::write_file("F.NDX", {data + table_size, index_size});
  w16::fuzz::write_file("F.DBT", {data + table_size + index_size, size - table_size - index_size});
  const std::string dbf = w16::fuzz::dos_path("F.DBF"), ndx = w16::fuzz::dos_path("F.NDX"),
                    dbt = w16::fuzz::dos_path("F.DBT");

  alignas(8) static uint8_t memos[DB_MEMO_SLOTTABLE_BYTES];
  LPVOID memo = nullptr;
  // A memo file that is refused does not end the run; the table is then walked without memo reads.
  if (_DBMOPEN(dbt.c_str(), &memo, memos) != DB_OK) memo = nullptr;
  exercise_table(dbf, memo, memos);
  // The memo file closes only here because exercise_table reads through its handle.
  if (memo) {
    char field[10];
    _DBPUTM(memo, "fuzz", field, memos);
    _DBMCLOSE(memo, memos);
  }
  exercise_index(ndx);
  return 0;
}
