/*
 * Checks copying records between tables, from the conversion of one value up to a whole merge. The
 * first tests call single steps on hand-made data. The Merge tests then let copyRecords bring a
 * second table on disk into the sample database, and compare names, ages and indexes afterwards.
 */
#include "record_copy.h"

#include <gtest/gtest.h>

#include <cstring>

#include "field_tokens.h"
#include "fixture_files.h"

using namespace kvdbmn;

namespace {

TEST(CopyFieldValue, Conversions) {
  struct Case { const char* name; const char* source; uint8_t sourceType; uint8_t targetType; int targetWidth; char decimal; const char* expected; };
  // Numbers are aligned right: 12345 gets three blanks in front at width 8 and loses its leading
  // 12 at width 3. Characters are aligned left and lose their end instead. A date source needs
  // eight digits, or the whole target turns blank.
  const Case cases[] = {
      {"number into a wider number", "12345", kNumeric, kNumeric, 8, '.', "   12345"},
      {"number into a narrower number keeps its last digits", "12345", kNumeric, kNumeric, 3, '.', "345"},
      {"second decimal sign becomes a blank", "12.3.4", kCharacter, kNumeric, 6, '.', "12.3 4"},
      {"a comma decimal sign is left alone", "1,2,3", kCharacter, kNumeric, 5, ',', "1,2,3"},
      {"character value without its trailing blanks", "42        ", kCharacter, kNumeric, 6, '.', "    42"},
      {"date digits", "19930102", kCharacter, kDate, 8, '.', "19930102"},
      {"a date with a letter is blank", "1993x102", kCharacter, kDate, 8, '.', "        "},
      {"a short date source is blank", "199301", kCharacter, kDate, 8, '.', "        "},
      {"character into a wider character", "abc", kCharacter, kCharacter, 6, '.', "abc   "},
      {"character into a narrower character", "abcdef", kCharacter, kCharacter, 4, '.', "abcd"},
      {"logical", "T", kLogical, kLogical, 1, '.', "T"},
  };
  for (const Case& k : cases) {
    char out[32];
    std::memset(out, 0, sizeof out);
    int sourceWidth = int(std::strlen(k.source));
    int copyWidth = std::min(sourceWidth, k.targetWidth);
    copyFieldValue(k.source, sourceWidth, k.sourceType, out, k.targetWidth, k.targetType, copyWidth, k.decimal);
    EXPECT_EQ(std::string(out, size_t(k.targetWidth)), k.expected) << k.name;
  }
}

TEST(MatchFields, ByNameWithoutRegardToCase) {
  DBFIELDDEF source[3] = {{"AGE", 'N', 3, 0}, {"name", 'C', 20, 0}, {"OLD", 'C', 5, 0}};
  DBFIELDDEF target[3] = {{"NAME", 'C', 10, 0}, {"CITY", 'C', 8, 0}, {"AGE", 'N', 5, 0}};
  // matches has one entry per target field, with -1 for no source; map goes the other way, from
  // source to target. NAME is target 0 and source 1, so matches[0] gives 1 and map[1] gives 0. Its
  // offset is 3, the width of AGE ahead of it, and its copy width is 10, the smaller of 20 and 10.
  FieldMatch matches[3];
  uint8_t map[kFieldMapEntries];
  // Filled beforehand, so the entry of OLD, which no target takes, reads 0xFF.
  std::memset(map, 0xFF, sizeof map);
  bool memo = true;
  EXPECT_EQ(matchFields(source, target, 3, 3, &memo, matches, map), 2);
  EXPECT_FALSE(memo);
  EXPECT_EQ(matches[0].sourceField, 1);
  EXPECT_EQ(matches[0].copyWidth, 10);
  EXPECT_EQ(matches[0].sourceOffset, 3);
  EXPECT_EQ(matches[1].sourceField, -1);
  EXPECT_EQ(matches[2].sourceField, 0);
  EXPECT_EQ(matches[2].copyWidth, 3);
  EXPECT_EQ(map[0], 2);
  EXPECT_EQ(map[1], 0);
  EXPECT_EQ(map[2], 0xFF);
}

TEST(CopySpace, IsComputedInSixtyFourBits) {
  FreshContext context;
  ASSERT_EQ(addField(kCharacter, "TEXT", "", 254, rectOf(0, 0, 1, 1), 0), 0);
  ASSERT_EQ(addField(kCharacter, "MORE", "", 254, rectOf(0, 10, 1, 1), 0), 0);
  // 20 million records of 508 bytes: more than 32 bits can count.
  uint64_t need = copySpaceNeeded(&dbContext(), 20000000u, 0, 4096);
  // The data alone comes to 10,160,000,000 bytes, while 32 bits end below 4,294,967,296. The
  // result is also rounded to whole units of 4096.
  EXPECT_GT(need, uint64_t(20000000) * 508);
  EXPECT_EQ(need % 4096, 0u);
}

}  // namespace

#include "sample_database.h"

namespace {

// A second table beside the database: NAME (C 12), AGE (C 3), TOWN (C 6).
std::string makeSourceTable(const TempFolder& folder, const std::vector<std::vector<std::string>>& rows) {
  std::string path = folder / "SOURCE.DBF";
  DBFIELDDEF fields[3] = {{"NAME", 'C', 12, 0}, {"age", 'C', 3, 0}, {"TOWN", 'C', 6, 0}};
  EXPECT_EQ(_DBCREAT(path.c_str(), 3, fields), DB_OK);
  DBTABLESLOT slots[DB_SLOTS] = {};
  LPVOID table = nullptr;
  EXPECT_EQ(_DBOPEN(path.c_str(), &table, slots), DB_OK);
  DWORD n = 0;
  for (const auto& row : rows) {
    // Widths 12, 3 and 6 put the values at offsets 0, 12 and 15, with the terminator at 21. Each
    // value must fit its field.
    char image[22];
    std::memset(image, ' ', sizeof image);
    std::memcpy(image, row[0].data(), row[0].size());
    std::memcpy(image + 12, row[1].data(), row[1].size());
    std::memcpy(image + 15, row[2].data(), row[2].size());
    image[21] = '\0';
    EXPECT_EQ(_DBPUTR(table, ++n, image, slots), DB_OK);
  }
  EXPECT_EQ(_DBCLOSE(table, slots), DB_OK);
  return path;
}

struct Merge : SampleDatabase {
  std::vector<std::string> mergeWithKey(int mergeKey) {
    appendAll(kPeople);
    std::string source = makeSourceTable(folder, {{"Adams", "31", "Leeds"}, {"Young", "7", "York"}});
    // Static, so that the lambda can read it without a capture.
    static int key;
    key = mergeKey;
    mergeHooks().chooseMergeKey = [] { return key; };
    EXPECT_EQ(copyRecords(0, &c, source, kCopyMerge), 0);
    // The hooks are shared state and would otherwise carry over into later tests.
    mergeHooks() = {};
    std::vector<std::string> names;
    for (uint32_t n = 1; n <= c.total; ++n) {
      EXPECT_EQ(gotoRecord(&c, n, nullptr), 0);
      names.push_back(current() + "/" + current("AGE"));
    }
    expectIndexesAgreeWithTable();
    return names;
  }
};

// Fields are matched by name without regard to case; a character age lands right-aligned.
TEST_F(Merge, WithoutAKeyEveryRecordIsAppended) {
  EXPECT_EQ(mergeWithKey(0), (std::vector<std::string>{"Smith/ 40", "Adams/ 30", "Jones/ 40", "Brown/ 25", "Smith/ 50",
                                                       "Adams/ 31", "Young/  7"}));
  EXPECT_EQ(c.active, 7u);
}

// Key 1 is the NAME index. Adams matches record 2, whose age goes from 30 to 31 in place, while
// Young matches nothing and is appended, so five records become six.
TEST_F(Merge, TheMergeKeyTurnsMatchesIntoUpdates) {
  EXPECT_EQ(mergeWithKey(1), (std::vector<std::string>{"Smith/ 40", "Adams/ 31", "Jones/ 40", "Brown/ 25", "Smith/ 50",
                                                       "Young/  7"}));
  EXPECT_EQ(c.active, 6u);
}

}  // namespace

