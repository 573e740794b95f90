/*
 * Exercises the table calls on .dbf files, through return codes, the bytes on disk and the fields
 * of the slot behind a handle. The fixture makes a table with records of 18 field bytes, which
 * take 19 on disk with the deletion mark in front. New and changed records wait in one buffer per
 * table; a flush, a close, a full buffer or work outside the buffer writes them out. Many tests
 * therefore depend on the order of their calls, as even a read can change the file.
 */
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>
#include <w16/kernel_file.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kvdbw_test;

namespace {

// With two fields the header takes 32 + 2 * 32 + 2 = 98 bytes, so record n starts at 98 + (n - 1)
// * 19. The tests use these numbers directly.
class TableTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = test_folder();
    path = folder + "/t.dbf";
  }

  // A table of C 10 and N 8.2 with records "name<i>" / i.5, open.
  LPVOID make_table(int records) {
    // The helpers that return a value use EXPECT, because ASSERT needs a function returning void.
    const DBFIELDDEF fields[] = {field("NAME", 'C', 10), field("AMOUNT", 'N', 8, 2)};
    EXPECT_EQ(_DBCREAT(dos(path).c_str(), 2, fields), DB_OK);
    LPVOID h = open();
    for (int i = 1; i <= records; ++i) {
      std::string image = record_image(i);
      // Record number i is always one more than the records so far, which makes each put an
      // append.
      EXPECT_EQ(_DBPUTR(h, DWORD(i), image.data(), slots.tables), DB_OK);
    }
    // Leaves the records on disk and nothing pending, so that a test starts from a known state.
    EXPECT_EQ(_DBFLUSH(h, slots.tables), DB_OK);
    return h;
  }

  LPVOID open() {
    LPVOID h = nullptr;
    EXPECT_EQ(_DBOPEN(dos(path).c_str(), &h, slots.tables), DB_OK);
    return h;
  }

  // Gives exactly 18 characters as long as i has at most five digits: 70000 makes "name70000 " and
  // "70000.50", which fills the number field. A sixth digit would widen the image beyond the
  // record.
  static std::string record_image(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "%-10s%8.2f", ("name" + std::to_string(i)).c_str(), i + 0.5);
    return text;
  }

  // Returns the 18 field bytes, or an empty string when the call fails. The code and the deletion
  // mark are handed out only if asked for.
  std::string read(LPVOID h, DWORD n, WORD* rc = nullptr, BYTE* deleted = nullptr) {
    char image[19] = {};
    BYTE del = 0;
    WORD r = _DBGETR(h, n, image, &del, slots.tables);
    if (rc) *rc = r;
    if (deleted) *deleted = del;
    return r == DB_OK ? std::string(image, 18) : "";
  }

  // Counts pending records as well as those on disk.
  DWORD size(LPVOID h) {
    DWORD n = 0;
    EXPECT_EQ(_DBSIZE(h, &n, slots.tables), DB_OK);
    return n;
  }

  std::string folder, path;
  SlotTables slots;
};

}  // namespace

// An empty table is 98 header bytes and the end mark 1Ah, 99 in all. Descriptors of 32 bytes start
// at offset 32, with the type at 11, the width at 16 and the decimals at 17.
TEST_F(TableTest, CreateWritesTheHeaderLayout) {
  const DBFIELDDEF fields[] = {field("NAME", 'c', 10), field("AMOUNT", 'N', 8, 2)};
  ASSERT_EQ(_DBCREAT(dos(path).c_str(), 2, fields), DB_OK);
  auto bytes = file_bytes(path);
  ASSERT_EQ(bytes.size(), 99u);
  EXPECT_EQ(bytes[0], 0x03);
  EXPECT_EQ(bytes[8] | bytes[9] << 8, 98);
  // 10 + 8 field bytes and one for the deletion mark.
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 19);
  EXPECT_EQ(bytes[32 + 11], 'C') << "type letters are stored in upper case";
  EXPECT_EQ(bytes[64 + 17], 2);
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{0x0D, 0x00, 0x1A}));

  // The widths given here are ignored: memo, date and logical fields get 10, 8 and 1. A memo field
  // also turns the first byte from 03h into 83h.
  const DBFIELDDEF memo[] = {field("NOTES", 'M', 0), field("BORN", 'D', 3), field("OK", 'L', 9)};
  ASSERT_EQ(_DBCREAT(dos(path).c_str(), 3, memo), DB_OK);
  bytes = file_bytes(path);
  EXPECT_EQ(bytes[0], 0x83);
  EXPECT_EQ(bytes[32 + 16], 10);
  EXPECT_EQ(bytes[64 + 16], 8);
  EXPECT_EQ(bytes[96 + 16], 1);
}

TEST_F(TableTest, CreateRefusesImpossibleFields) {
  struct Case { const char* what; std::vector<DBFIELDDEF> fields; };
  DBFIELDDEF long_name = field("X", 'C', 5);
  // Copies eleven letters without a closing zero, one more than a name may have.
  std::memcpy(long_name.name, "ELEVENCHARS", 11);
  std::vector<DBFIELDDEF> wide(17, field("W", 'C', 250));  // 4250 bytes
  std::vector<DBFIELDDEF> exact(16, field("W", 'C', 250));  // 4000 bytes
  exact.push_back(field("X", 'L', 1));                       // 4001
  const Case cases[] = {
      {"name of 11", {long_name}},      {"type X", {field("A", 'X', 5)}},
      {"C width 0", {field("A", 'C', 0)}}, {"N width 255", {field("A", 'N', 255)}},
      {"widths over 4000", wide},       {"widths 4001", exact},
      {"no fields", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(_DBCREAT(dos(path).c_str(), WORD(c.fields.size()), c.fields.data()), DB_FAIL) << c.what;
  // Each field is one byte wide, so the total width is far below the limit and only the number of
  // fields is at fault.
  std::vector<DBFIELDDEF> many(129, field("F", 'C', 1));
  EXPECT_EQ(_DBCREAT(dos(path).c_str(), 129, many.data()), DB_FAIL) << "129 fields";
}

TEST_F(TableTest, OpenRefusesForeignAndDamagedFiles) {
  LPVOID h = make_table(3);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  const auto good = file_bytes(path);
  // The bytes are written over the good file at the given offset; then a cut other than 0 shortens
  // the file to that size.
  struct Case { const char* what; size_t at; std::vector<uint8_t> bytes; size_t cut; WORD rc; };
  // The good file has 98 + 3 * 19 + 1 = 156 bytes. A count of 4 would need 174, and a record
  // length of 20 contradicts the widths, 18 + 1. A header length of 96 ends with the last
  // descriptor and leaves no room for the mark behind it.
  const Case cases[] = {
      {"60 bytes", 0, {}, 60, DB_FAIL},
      {"version 30h", 0, {0x30}, 0, DB_NOTDBF},
      {"record length", 10, {20, 0}, 0, DB_NOTDBF},
      {"header length below the descriptors", 8, {96, 0}, 0, DB_NOTDBF},
      {"count beyond the file", 4, {4, 0, 0, 0}, 0, DB_NOTDBF},
      {"huge count", 4, {0xFF, 0xFF, 0xFF, 0xFF}, 0, DB_NOTDBF},
      {"file cut inside the records", 0, {}, 98 + 19 * 3 - 1, DB_NOTDBF},
      {"no end of descriptors", 96, {'X'}, 98, DB_NOTDBF},
      {"type letter", 64 + 11, {'?'}, 0, DB_NOTDBF},
      {"date of width 10", 32 + 11, {'D'}, 0, DB_NOTDBF},
  };
  for (const auto& c : cases) {
    // Starts from the good bytes each time, so that the cases do not add up.
    auto bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
    if (c.cut) bytes.resize(c.cut);
    write_bytes(path, bytes);
    LPVOID handle = nullptr;
    EXPECT_EQ(_DBOPEN(dos(path).c_str(), &handle, slots.tables), c.rc) << c.what;
  }
  // A failed open leaves every slot free.
  for (int i = 0; i < DB_SLOTS; ++i)
    EXPECT_EQ(__DBFOFF(slots.tables + i * DB_TABLE_SLOT_BYTES, slots.tables), 1);

  // Bytes after the end mark are normal; a missing end mark too.
  auto longer = good;
  longer.insert(longer.end(), 100, 0x20);
  write_bytes(path, longer);
  h = open();
  EXPECT_EQ(size(h), 3u);
  EXPECT_EQ(read(h, 3), record_image(3));
  EXPECT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  auto shorter = good;
  // Without the end mark the file stops right after record 3, at 155 bytes. One byte less cuts
  // into the record and is refused above.
  shorter.pop_back();
  write_bytes(path, shorter);
  h = open();
  EXPECT_EQ(read(h, 3), record_image(3));
}

TEST_F(TableTest, HandlesAreCheckedAgainstTheCallersTable) {
  LPVOID h = make_table(1);
  // __DBFOFF gives 0 for the handle of an open slot in the given table and 1 for everything else.
  EXPECT_EQ(__DBFOFF(h, slots.tables), 0);
  EXPECT_EQ(__DBFOFF(static_cast<uint8_t*>(h) + 1, slots.tables), 1) << "not a slot boundary";
  EXPECT_EQ(__DBFOFF(slots.tables + DB_TABLE_SLOT_BYTES, slots.tables), 1) << "slot not in use";
  // The handle is right but the table start is shifted by a byte, so the two no longer fit
  // together.
  EXPECT_EQ(__DBFOFF(h, slots.tables + 1), 1);
  SlotTables other;
  EXPECT_EQ(__DBFOFF(h, other.tables), 1);
  DWORD n;
  // The calls make the same check themselves and answer DB_FAIL.
  EXPECT_EQ(_DBSIZE(static_cast<uint8_t*>(h) + 2, &n, slots.tables), DB_FAIL);
  EXPECT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  EXPECT_EQ(_DBCLOSE(h, slots.tables), DB_FAIL) << "closed twice";
}

// The file is compared before any record outside the buffer is read, because such a read would
// write the pending ones and hide what is tested.
TEST_F(TableTest, AppendsWaitInTheBufferUntilAFlushPoint) {
  LPVOID h = make_table(10);
  const auto before = file_bytes(path);
  for (int i = 11; i <= 13; ++i) {
    std::string image = record_image(i);
    ASSERT_EQ(_DBPUTR(h, DWORD(i), image.data(), slots.tables), DB_OK);
  }
  EXPECT_EQ(file_bytes(path), before) << "nothing is written before a flush point";
  EXPECT_EQ(size(h), 13u);
  EXPECT_EQ(read(h, 12), record_image(12)) << "pending records read from the buffer";
  WORD rc;
  read(h, 14, &rc);
  EXPECT_EQ(rc, DB_BADRECNO);
  read(h, 0, &rc);
  EXPECT_EQ(rc, DB_BADRECNO);
  std::string image = record_image(20);
  // With 13 records the next append is number 14; 15 would leave a gap.
  EXPECT_EQ(_DBPUTR(h, 15, image.data(), slots.tables), DB_BADRECNO);

  // A read outside the buffer is a flush point; the header count follows the records.
  EXPECT_EQ(read(h, 1), record_image(1));
  auto after = file_bytes(path);
  // 98 + 247 + 1 = 346 bytes, with the end mark moved behind record 13.
  EXPECT_EQ(after.size(), 98u + 13 * 19 + 1);
  EXPECT_EQ(after[4], 13);
  EXPECT_EQ(after.back(), 0x1A);
}

TEST_F(TableTest, BufferFillsAndFlushesByItself) {
  // 18 bytes of fields: 512-byte buffer, 26 records of 19 bytes.
  LPVOID h = make_table(0);
  for (int i = 1; i <= 26; ++i) {
    std::string image = record_image(i);
    ASSERT_EQ(_DBPUTR(h, DWORD(i), image.data(), slots.tables), DB_OK);
    // The 26th record fills the buffer and is written with the others at once: the count on disk
    // jumps from 0 to 26 with no flush called.
    EXPECT_EQ(file_bytes(path)[4], i < 26 ? 0 : 26) << i;
  }
}

TEST_F(TableTest, InsertsMoveTheLaterRecordsUp) {
  LPVOID h = make_table(5);
  std::string a = record_image(100), b = record_image(101);
  // A put at an existing number inserts in front of that record, whereas a number one past the
  // last appends.
  ASSERT_EQ(_DBPUTR(h, 1, a.data(), slots.tables), DB_OK);
  ASSERT_EQ(_DBPUTR(h, 2, b.data(), slots.tables), DB_OK) << "joins the insert block";
  EXPECT_EQ(size(h), 7u);
  ASSERT_EQ(_DBFLUSH(h, slots.tables), DB_OK);
  // The second insert was numbered after the first one had taken its place, so it lands between
  // the first and the old record 1.
  const std::string expected[] = {record_image(100), record_image(101), record_image(1), record_image(2),
                                  record_image(3),   record_image(4),   record_image(5)};
  for (DWORD n = 1; n <= 7; ++n) EXPECT_EQ(read(h, n), expected[n - 1]) << n;
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  auto bytes = file_bytes(path);
  EXPECT_EQ(bytes.size(), 98u + 7 * 19 + 1);
  EXPECT_EQ(bytes[4], 7);
  EXPECT_EQ(bytes.back(), 0x1A);
}

// Checks the changes after a close and an open, so the rows come from the file and not from the
// buffer that made them. Numbers past the last record are refused by updates too, which never
// append.
TEST_F(TableTest, UpdatesDeletionsAndRemovals) {
  LPVOID h = make_table(5);
  ASSERT_EQ(_DBDELETE(h, 2, slots.tables), DB_OK);
  ASSERT_EQ(_DBDELETE(h, 4, slots.tables), DB_OK);
  ASSERT_EQ(_DBRECALL(h, 4, slots.tables), DB_OK);
  std::string image = record_image(50);
  ASSERT_EQ(_DBUPDR(h, 3, image.data(), slots.tables), DB_OK);
  EXPECT_EQ(_DBUPDR(h, 6, image.data(), slots.tables), DB_BADRECNO);
  EXPECT_EQ(_DBDELETE(h, 6, slots.tables), DB_BADRECNO);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);

  h = open();
  BYTE deleted;
  struct Row { DWORD n; std::string image; BYTE deleted; };
  const Row rows[] = {{1, record_image(1), 0}, {2, record_image(2), 1}, {3, record_image(50), 0},
                      {4, record_image(4), 0}, {5, record_image(5), 0}};
  for (const auto& r : rows) {
    EXPECT_EQ(read(h, r.n, nullptr, &deleted), r.image) << r.n;
    EXPECT_EQ(deleted, r.deleted) << r.n;
  }
  // An update undeletes.
  image = record_image(2);
  ASSERT_EQ(_DBUPDR(h, 2, image.data(), slots.tables), DB_OK);
  read(h, 2, nullptr, &deleted);
  EXPECT_EQ(deleted, 0);

  ASSERT_EQ(_DBRMVR(h, 1, slots.tables), DB_OK);
  ASSERT_EQ(_DBRMVR(h, 4, slots.tables), DB_OK);  // the old record 5
  // Each removal renumbers what follows. After two of them three records are left, so number 4 no
  // longer exists.
  EXPECT_EQ(_DBRMVR(h, 4, slots.tables), DB_BADRECNO);
  EXPECT_EQ(size(h), 3u);
  EXPECT_EQ(read(h, 1), record_image(2));
  EXPECT_EQ(read(h, 2), record_image(50));
  EXPECT_EQ(read(h, 3), record_image(4));
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  EXPECT_EQ(file_bytes(path)[4], 3);
}

TEST_F(TableTest, BackwardReadsEndTheBufferAtTheRecord) {
  LPVOID h = make_table(60);
  char image[19];
  BYTE deleted;
  // The third argument asks for a backward read, which fills the buffer with the records up to and
  // including the one wanted. A caller stepping back then finds the earlier ones already there.
  ASSERT_EQ(__RECREAD(h, 50, 1, image, &deleted, slots.tables), DB_OK);
  EXPECT_EQ(std::string(image, 18), record_image(50));
  auto* slot = static_cast<DBTABLESLOT*>(h);
  // With 26 records to a buffer this is 50 + 1 - 26 = 25, so the buffer holds records 25 to 50.
  EXPECT_EQ(slot->firstBuffered, 50u + 1 - slot->recordsPerBuffer);
  ASSERT_EQ(__RECREAD(h, 3, 1, image, &deleted, slots.tables), DB_OK);
  // Record 3 has only two before it, so the buffer begins at 1 instead of going below the first
  // record.
  EXPECT_EQ(slot->firstBuffered, 1u);
  ASSERT_EQ(__RECREAD(h, 60, 0, image, &deleted, slots.tables), DB_OK);
  EXPECT_EQ(slot->bufferedCount, 1) << "a forward read stops at the last record";
}

// The file holds a point whatever sign is set. _DBPUTR changes the comma in the caller's own
// buffer before storing the record, and reading turns the point back into a comma.
TEST_F(TableTest, NumberFieldsCarryTheDecimalSign) {
  set_decimal_sign(',');
  LPVOID h = make_table(0);
  char image[19];
  std::memcpy(image, "comma          3,5", 18);
  ASSERT_EQ(_DBPUTR(h, 1, image, slots.tables), DB_OK);
  EXPECT_EQ(std::string(image, 18), "comma          3.5") << "the caller's image is converted";
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  auto bytes = file_bytes(path);
  // Offset 98 is the deletion mark of record 1; its 18 field bytes follow from 99 to 116.
  EXPECT_EQ(std::string(bytes.begin() + 99, bytes.begin() + 117), "comma          3.5");
  h = open();
  EXPECT_EQ(read(h, 1), "comma          3,5");
  EXPECT_EQ(read(h, 1).substr(0, 10), "comma     ") << "text fields keep their points";
}

TEST_F(TableTest, FieldsBeyondByte255AreConvertedInPlace) {
  set_decimal_sign(',');
  // The widths put NUM at offset 260 of the image, more than one byte can count. An offset cut to
  // a byte would be 4, inside TEXT.
  const DBFIELDDEF fields[] = {field("TEXT", 'C', 250), field("PAD", 'C', 10), field("NUM", 'N', 6, 2)};
  ASSERT_EQ(_DBCREAT(dos(path).c_str(), 3, fields), DB_OK);
  LPVOID h = open();
  std::string image(266, ' ');
  image.replace(0, 4, "a.b.");
  image.replace(260, 6, "  1,25");
  ASSERT_EQ(_DBPUTR(h, 1, image.data(), slots.tables), DB_OK);
  EXPECT_EQ(image.substr(260), "  1.25");
  EXPECT_EQ(image.substr(0, 4), "a.b.");
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  auto bytes = file_bytes(path);
  // Three descriptors make a header of 32 + 3 * 32 + 2 = 130 bytes. With the deletion mark, NUM
  // starts 261 bytes into the record.
  size_t record = 32 * 3 + 34;
  EXPECT_EQ(std::string(bytes.begin() + long(record + 261), bytes.begin() + long(record + 267)), "  1.25");
}

TEST_F(TableTest, GetFieldsReportsTheTable) {
  LPVOID h = make_table(2);
  WORD length;
  BYTE month, day, year, count;
  // The call is not told the size of the array, so it has to have room for the greatest number of
  // fields.
  DBFIELDDEF fields[DB_MAX_FIELDS];
  ASSERT_EQ(_DBGETF(h, &length, &month, &day, &year, &count, fields, slots.tables), DB_OK);
  // The length given here leaves out the deletion mark, unlike the 19 in the file header.
  EXPECT_EQ(length, 18);
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(fields[1].name, "AMOUNT");
  EXPECT_EQ(fields[1].type, 'N');
  EXPECT_EQ(fields[1].width, 8);
  EXPECT_EQ(fields[1].decimals, 2);
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
  // The year is counted from 1900, so dates from 2000 on give 100 or more.
  EXPECT_GE(year, 100);
}

TEST_F(TableTest, AFailedFlushKeepsItsRecordsPending) {
  LPVOID h = make_table(2);
  std::string image = record_image(3);
  ASSERT_EQ(_DBPUTR(h, 3, image.data(), slots.tables), DB_OK);
  // A handle is the address of its slot, which lets a test look at the buffer state and exchange
  // the file under it.
  auto* slot = static_cast<DBTABLESLOT*>(h);
  // The file goes away under the engine: every write fails.
  HFILE real = slot->file;
  _lclose(real);
  EXPECT_EQ(_DBFLUSH(h, slots.tables), DB_WRITEERR);
  // The buffer must stay marked as pending. Were it marked clean, the record would be lost at the
  // next read elsewhere.
  EXPECT_EQ(slot->state, DB_STATE_APPEND);
  EXPECT_EQ(size(h), 3u);
  EXPECT_EQ(read(h, 3), record_image(3));
  // Once the file is back, the next flush writes them.
  slot->file = _lopen(dos(path).c_str(), READ_WRITE);
  ASSERT_NE(slot->file, HFILE_ERROR);
  EXPECT_EQ(_DBFLUSH(h, slots.tables), DB_OK);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  // Opening anew shows that the record reached the file and is not just still in the buffer.
  h = open();
  EXPECT_EQ(size(h), 3u);
  EXPECT_EQ(read(h, 3), record_image(3));
}

TEST_F(TableTest, BufferStatesAndFlushPoints) {
  LPVOID h = make_table(5);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  // A new open starts with nothing buffered, so the first read decides which records the buffer
  // holds.
  h = open();
  auto* slot = static_cast<DBTABLESLOT*>(h);
  enum Op { kRead, kUpdate, kPut, kDelete, kFlush };
  // state, on_disk and size are what must hold after the step: on_disk counts the records written
  // so far, size includes the pending ones.
  struct Step { Op op; DWORD record; BYTE state; DWORD on_disk; DWORD size; };
  const Step steps[] = {
      {kRead, 2, DB_STATE_CLEAN, 5, 5},
      {kUpdate, 3, DB_STATE_CHANGE, 5, 5},   // in the buffer: changed in place
      {kPut, 6, DB_STATE_APPEND, 5, 6},      // the change is written first
      {kPut, 7, DB_STATE_APPEND, 5, 7},      // joins the pending appends
      {kUpdate, 6, DB_STATE_APPEND, 5, 7},   // a pending append stays one
      {kDelete, 1, DB_STATE_CHANGE, 7, 7},   // outside the buffer: appends flushed, 1 read
      {kPut, 1, DB_STATE_INSERT, 7, 8},      // an insert before record 1
      {kPut, 2, DB_STATE_INSERT, 7, 9},
      {kFlush, 0, DB_STATE_CLEAN, 9, 9},
  };
  for (const auto& s : steps) {
    // The number in the image is the record number at that moment plus 100, so later inserts move
    // records away from the number they show.
    std::string image = record_image(int(100 + s.record));
    switch (s.op) {
      case kRead: ASSERT_EQ(read(h, s.record), record_image(int(s.record))); break;
      case kUpdate: ASSERT_EQ(_DBUPDR(h, s.record, image.data(), slots.tables), DB_OK); break;
      case kPut: ASSERT_EQ(_DBPUTR(h, s.record, image.data(), slots.tables), DB_OK); break;
      case kDelete: ASSERT_EQ(_DBDELETE(h, s.record, slots.tables), DB_OK); break;
      case kFlush: ASSERT_EQ(_DBFLUSH(h, slots.tables), DB_OK); break;
    }
    EXPECT_EQ(slot->state, s.state) << "after step on record " << s.record;
    EXPECT_EQ(slot->diskCount, s.on_disk) << "after step on record " << s.record;
    EXPECT_EQ(file_bytes(path)[4], s.on_disk) << "the header count follows the records on disk";
    EXPECT_EQ(size(h), s.size);
  }
  // The two inserts push the old records up by two: the changed record 3 is now number 5, and the
  // appended 6 and 7 are 8 and 9. The old record 1, deleted before the inserts, took its mark
  // along to number 3.
  const std::string expected[] = {record_image(101), record_image(102), record_image(1),   record_image(2),
                                  record_image(103), record_image(4),   record_image(5),   record_image(106),
                                  record_image(107)};
  BYTE deleted;
  for (DWORD n = 1; n <= 9; ++n) {
    EXPECT_EQ(read(h, n, nullptr, &deleted), expected[n - 1]) << n;
    EXPECT_EQ(deleted, n == 3 ? 1 : 0) << n;
  }
}

// Inserts and removals move the rest of the table in blocks of a megabyte: a table of
// 1.3 MB moves in two blocks, the first of them partly.
TEST_F(TableTest, MovesSpanSeveralBlocks) {
  // 70000 * 19 = 1330000 bytes, more than one block of a megabyte.
  const int records = 70000;
  LPVOID h = make_table(records);
  std::string image = record_image(0);
  ASSERT_EQ(_DBPUTR(h, 2, image.data(), slots.tables), DB_OK);
  ASSERT_EQ(_DBFLUSH(h, slots.tables), DB_OK);
  // Record 1 stays, the inserted one is number 2, and later ones show one less than their number:
  // 60000 holds the old 59999. The numbers lie near both ends and far inside, where the blocks
  // join.
  for (int n : {1, 2, 3, 4, 60000, records + 1}) EXPECT_EQ(read(h, DWORD(n)), record_image(n == 2 ? 0 : n > 2 ? n - 1 : n)) << n;
  ASSERT_EQ(_DBRMVR(h, 1, slots.tables), DB_OK);
  // The first removal takes the old record 1, this one the inserted record that moved into its
  // place. The old records 2 to 70000 remain, each one number lower.
  ASSERT_EQ(_DBRMVR(h, 1, slots.tables), DB_OK);
  ASSERT_EQ(_DBCLOSE(h, slots.tables), DB_OK);
  h = open();
  EXPECT_EQ(size(h), DWORD(records - 1));
  for (DWORD n = 1; n <= records - 1; ++n) ASSERT_EQ(read(h, n), record_image(int(n + 1))) << n;
  auto bytes = file_bytes(path);
  // The end mark has to follow the last remaining record directly.
  EXPECT_EQ(bytes[98 + size_t(records - 1) * 19], 0x1A);
}

TEST_F(TableTest, SlotTablesAtAnOddAddressAreRefused) {
  LPVOID table = make_table(2);
  // The spare byte lets a whole slot table start at raw + 1. As raw is aligned to 8, that address
  // is certain to be odd.
  alignas(8) static uint8_t raw[DB_INDEX_SLOTTABLE_BYTES + 1];
  LPVOID odd = raw + 1, h = nullptr;
  // The path names a good table, which is open through slots.tables at this point.
  EXPECT_EQ(_DBOPEN(dos(path).c_str(), &h, odd), DB_FAIL);
  EXPECT_EQ(_DBIOPEN(dos(folder + "/none.ndx").c_str(), &h, odd), DB_FAIL);
  EXPECT_EQ(_DBMOPEN(dos(folder + "/none.dbt").c_str(), &h, odd), DB_FAIL);
  EXPECT_EQ(__DBFOFF(odd, odd), 1);
  EXPECT_EQ(__NDXOFF(odd, odd), 1);
  EXPECT_EQ(__DBTOFF(odd, odd), 1);
  DWORD size;
  EXPECT_EQ(_DBSIZE(odd, &size, odd), DB_FAIL);
  // The table opened at the proper address is not touched by the refused calls and still closes
  // normally.
  EXPECT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
}
