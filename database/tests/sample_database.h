// A small database made through the definition model, for the tests of the files and
// records: PEOPLE with NAME (C 10, indexed), AGE (N 3, indexed), BORN (D 8) and NOTES
// (memo), in a DOS folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db_lifecycle.h"
#include "engine_slots.h"
#include "find_record.h"
#include "fixture_files.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "record_access.h"
#include "temp_folder.h"

using namespace kvdbmn;

struct Person {
  const char* name;
  int age;
  const char* born;
};

// Each test gets its own folder and database. c refers to the module's one shared context, which
// TearDown closes and discards before the folder member is destroyed.
struct SampleDatabase : testing::Test {
  TempFolder folder;
  std::string path = folder / "PEOPLE.KDF";
  DBCONTEXT& c = dbContext();

  void SetUp() override {
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AGE", "", 3, rectOf(100, 400, 600, 600), 0), 0);
    ASSERT_EQ(addField(kDate, "BORN", "", 8, rectOf(100, 700, 1200, 900), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(100, 1000, 3000, 2000), 1), 0);
    int16_t texts = 0;
    ASSERT_EQ(addTextObject(formTextHead(), &texts, "Name", rectOf(0, 100, 90, 300), 0, 0), 0);
    c.textObjects = texts;
    // An offset depends on the widths of the fields before it, so this waits until all four are
    // added.
    recomputeRecordOffsets();
    // The order of these two calls numbers the indexes: NAME is 1 and AGE 2, as the tests pass to
    // setCurrentIndex.
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "PEOPLE"), 0);
    ASSERT_EQ(addIndex(findFieldByName("AGE"), "PEOPLE"), 0);
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    // Tests then work with a definition read back from disk, not the one built in memory above.
    reopen();
  }
  void TearDown() override {
    closeDatabase(&dbContext());
    discardContext();
    takeModuleMessages();
  }

  void reopen(OpenPurpose purpose = OpenPurpose::use) {
    closeDatabase(&dbContext());
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&dbContext(), path, purpose), OpenResult::opened);
  }

  // Changes only the record buffer; writeRecord must follow to save it. The value is padded with
  // blanks or cut to the field width, so Zimmer gets four blanks in NAME.
  void setField(const char* name, const std::string& value) {
    FIELDOBJ* f = findFieldByName(name);
    const DBFIELDDEF* d = fieldDef(f->fieldNumber);
    char* at = recordBuffer(&c) + f->recordOffset;
    std::memset(at, ' ', d->width);
    std::memcpy(at, value.data(), std::min<size_t>(value.size(), d->width));
  }
  // Right-aligned in three characters: 7 becomes two blanks and a 7.
  void setAge(int age) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", age);
    setField("AGE", text);
  }
  void append(const Person& p) {
    // Blanks the whole record first, so NOTES does not carry over a memo reference from the record
    // before.
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    setField("NAME", p.name);
    setAge(p.age);
    setField("BORN", p.born);
    ASSERT_EQ(writeRecord(&c, 1), 0) << p.name;
  }
  void appendAll(const std::vector<Person>& people) {
    for (const Person& p : people) append(p);
  }
  std::string current(const char* field = "NAME") { return fieldText(&c, findFieldByName(field)); }

  // Every index walked from its start, as (key text, record) pairs in key order, against
  // a scan of the table: each record has exactly its own key in every index.
  void expectIndexesAgreeWithTable() {
    for (int i = 1; i <= c.indexes; ++i) {
      INDEXDESC* d = indexDesc(i);
      size_t keyBytes = d->typeCode == kCharacter ? d->keyLength : 8;  // numbers and dates: a double
      std::vector<std::pair<std::string, uint32_t>> walked;
      char key[kKeyBytes];
      DWORD rec = 0;
      ASSERT_EQ(_DBREWIND(d->index, indexSlots()), DB_OK);
      while (_DBNKEY(d->index, key, &rec, indexSlots()) == DB_OK) walked.emplace_back(std::string(key, keyBytes), rec);
      std::vector<std::pair<std::string, uint32_t>> scanned;
      std::vector<char> buffer(c.recordLength + 1);
      // Removed records are scanned too, because their keys stay in the indexes.
      for (uint32_t n = 1; n <= c.total; ++n) {
        uint8_t removed = 0;
        ASSERT_TRUE(readRecordInto(&c, n, buffer.data(), &removed)) << n;
        makeKey(key, buffer.data() + d->recordOffset, d->keyLength, d->typeCode, false);
        scanned.emplace_back(std::string(key, keyBytes), n);
      }
      // Equal keys may be walked in any order, and the bytes of doubles do not sort by value, so
      // both lists are sorted alike. The comparison covers the pairs, duplicates included, but not
      // the order of the walk.
      std::sort(walked.begin(), walked.end());
      std::sort(scanned.begin(), scanned.end());
      EXPECT_EQ(walked, scanned) << "index " << i;
    }
    // The walk moved the position in each index, so it is set again from the context.
    locateInIndex(&c);
  }
};

// Appended in this order as records 1 to 5. Two share the name Smith and two the age 40, which
// gives both indexes duplicate keys.
inline const std::vector<Person> kPeople = {
    {"Smith", 40, "19600101"}, {"Adams", 30, "19700202"}, {"Jones", 40, "19800303"},
    {"Brown", 25, "19900404"}, {"Smith", 50, "20000505"},
};

