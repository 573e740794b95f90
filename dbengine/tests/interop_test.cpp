// Tables, memo files and indexes against independent readers and writers of the same
// formats: python3-dbf, python3-dbfread and perl's XBase::Index.
#include <kvdbw.h>

#include "engine_test_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kvdbw_test;

namespace {

const char kPython[] = "/usr/bin/python3";
const char kPerl[] = "/usr/bin/perl";

// Prints every record as one line per reader: the reader's name, the deleted flag and
// the values, separated by "|".
const char kReadScript[] = R"(
import sys, dbf, dbfread
path = sys.argv[1]
def show(v):
    if v is None: return "None"
    if isinstance(v, str): return v.rstrip().replace("\r", "\\r").replace("\n", "\\n")
    if hasattr(v, "isoformat"): return v.isoformat()
    return repr(v)
t = dbfread.DBF(path, load=True)
print("fields|" + "|".join("%s %s %d %d" % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))
for r in t.records: print("dbfread|0|" + "|".join(show(v) for v in r.values()))
for r in t.deleted: print("dbfread|1|" + "|".join(show(v) for v in r.values()))
d = dbf.Table(path)
d.open()
for r in d:
    print("dbf|%d|" % (1 if dbf.is_deleted(r) else 0) + "|".join(show(v) for v in r))
d.close()
)";

// Makes the counterpart of the rows in WeReadTablesAndMemosToolsWrite: Emma is marked deleted, and
// the None values must come back as a blank date and "?". The repeated review is 60 times 14, or
// 840 characters, so it does not fit into one 512-byte memo block.
const char kWriteScript[] = R"(
import sys, dbf, datetime
t = dbf.Table(sys.argv[1], "TITLE C(15); PRICE N(7,2); BOUGHT D; LENT L; REVIEW M", dbf_type="db3")
t.open(mode=dbf.READ_WRITE)
t.append(("Dune", 12.5, datetime.date(2005, 1, 1), True, "A long review " * 60))
t.append(("Emma", -3, datetime.date(1999, 12, 31), False, ""))
t.append(("Ulysses", 1234.56, None, None, "short"))
dbf.delete(t[1])
t.close()
)";

// A failing step dies with a nonzero exit status, which the tests check before they trust the
// printed lines.
const char kIndexScript[] = R"(
use strict;
use XBase::Index;
my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $record) = $index->fetch) { print "$key|$record\n"; }
)";

bool python_tools() { return tool_works({kPython, "-c", "import dbf, dbfread"}); }
bool perl_xbase() { return tool_works({kPerl, "-MXBase::Index", "-e", "1"}); }

// A final newline adds no empty line at the end, so the size is the number of printed records.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string rtrim(std::string s) {
  // For a string of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so all of it is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

TEST(Interop, ToolsReadTablesAndMemosWeWrite) {
  if (!python_tools()) GTEST_SKIP() << "python3-dbf and python3-dbfread are not installed";
  const std::string folder = test_folder();
  const std::string dbf = folder + "/books.dbf", dbt = folder + "/books.dbt";
  const DBFIELDDEF fields[] = {field("TITLE", 'C', 15), field("PRICE", 'N', 7, 2), field("BOUGHT", 'D', 8),
                               field("LENT", 'L', 1), field("REVIEW", 'M', 10)};
  ASSERT_EQ(_DBCREAT(dos(dbf).c_str(), 5, fields), DB_OK);
  ASSERT_EQ(_DBMCREAT(dos(dbt).c_str()), DB_OK);
  SlotTables slots;
  LPVOID table, memo;
  ASSERT_EQ(_DBOPEN(dos(dbf).c_str(), &table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMOPEN(dos(dbt).c_str(), &memo, slots.memos), DB_OK);
  struct Row { const char* title; const char* price; const char* date; char lent; std::string review; bool del; };
  // The rows cover the edges of the field types: a review longer than one memo block, an empty one
  // on a deleted record, a negative number, a blank date with an unknown logical, and the year 1.
  const Row rows[] = {
      {"Dune", "12.5", "20050101", 'T', std::string(900, 'r') + " end", false},
      {"Emma", "-3", "19991231", 'F', "", true},
      {"Ulysses", "1234.56", "        ", '?', "two\r\nlines", false},
      {"Zazie", "0", "00010101", 'T', "x", false},
  };
  DWORD n = 0;
  for (const auto& r : rows) {
    // The record is 15 + 7 + 8 + 1 + 10 = 41 bytes, with one to spare. The fields start at 0, 15,
    // 22, 30 and 31, the offsets used below.
    char image[42];
    _DBSTRCPY(image, 'l', 15, r.title);
    char number[16];
    std::strcpy(number, r.price);
    ASSERT_EQ(_DBATOFLD(number, 7, 2, image + 15), DB_OK);
    std::memcpy(image + 22, r.date, 8);
    image[30] = r.lent;
    // The memo field starts blank and is filled only for a review with text, so Emma's record
    // points to no memo.
    std::memset(image + 31, ' ', 10);
    if (!r.review.empty()) {
      ASSERT_EQ(_DBPUTM(memo, r.review.c_str(), image + 31, slots.memos), DB_OK);
    }
    ASSERT_EQ(_DBPUTR(table, ++n, image, slots.tables), DB_OK);
    if (r.del) {
      ASSERT_EQ(_DBDELETE(table, n, slots.tables), DB_OK);
    }
  }
  // Both files are closed before the tools run, so that the tools see everything written.
  ASSERT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMCLOSE(memo, slots.memos), DB_OK);

  int status;
  auto out = lines(run_tool({kPython, "-c", kReadScript, dbf}, status));
  ASSERT_EQ(status, 0);
  const std::string review0 = std::string(900, 'r') + " end";
  // The script escapes line ends, so the two-line review stays on one output line and each record
  // can be compared as one string.
  const std::vector<std::string> live = {
      "0|Dune|12.5|2005-01-01|True|" + review0,
      "0|Ulysses|1234.56|None|None|two\\r\\nlines",
      "0|Zazie|0.0|0001-01-01|True|x",
  };
  const std::string deleted = "1|Emma|-3.0|1999-12-31|False|";
  const auto& joined = out;
  ASSERT_FALSE(joined.empty());
  EXPECT_EQ(joined[0], "fields|TITLE C 15 0|PRICE N 7 2|BOUGHT D 8 0|LENT L 1 0|REVIEW M 10 0");
  std::vector<std::string> dbfread_lines, dbf_lines;
  // Splits the output by reader and cuts off the reader's name. What is left starts with the
  // deleted flag.
  for (size_t i = 1; i < joined.size(); ++i)
    (joined[i].rfind("dbfread|", 0) == 0 ? dbfread_lines : dbf_lines).push_back(joined[i].substr(joined[i].find('|') + 1));
  std::vector<std::string> want_dbfread = live;
  want_dbfread.push_back(deleted + "None");  // dbfread's value of a blank memo field
  EXPECT_EQ(dbfread_lines, want_dbfread);
  // dbf lists the deleted record in its place in the file, while the script prints dbfread's
  // deleted records after the live ones.
  std::vector<std::string> want_dbf = {live[0], deleted, live[1], live[2]};
  EXPECT_EQ(dbf_lines, want_dbf);
}

TEST(Interop, WeReadTablesAndMemosToolsWrite) {
  if (!python_tools()) GTEST_SKIP() << "python3-dbf and python3-dbfread are not installed";
  const std::string folder = test_folder();
  const std::string dbf = folder + "/lib.dbf";
  int status;
  run_tool({kPython, "-c", kWriteScript, dbf}, status);
  ASSERT_EQ(status, 0);
  auto header = file_bytes(dbf);
  ASSERT_GT(header.size(), 10u);
  // The length is stored low byte first: 32 bytes of header, 32 for each of the five fields, and a
  // terminator byte, 193 in all.
  EXPECT_EQ(header[8] | header[9] << 8, 32 * 5 + 33) << "the tool's header length";

  SlotTables slots;
  LPVOID table, memo;
  ASSERT_EQ(_DBOPEN(dos(dbf).c_str(), &table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMOPEN(dos(folder + "/lib.dbt").c_str(), &memo, slots.memos), DB_OK);
  WORD length;
  BYTE month, day, year, count;
  DBFIELDDEF fields[DB_MAX_FIELDS];
  ASSERT_EQ(_DBGETF(table, &length, &month, &day, &year, &count, fields, slots.tables), DB_OK);
  ASSERT_EQ(count, 5);
  // The record length here is 41, without the byte that holds the deleted flag in the file.
  EXPECT_EQ(length, 15 + 7 + 8 + 1 + 10);
  EXPECT_STREQ(fields[4].name, "REVIEW");
  EXPECT_EQ(fields[4].type, 'M');
  EXPECT_EQ(fields[1].decimals, 2);
  DWORD size;
  ASSERT_EQ(_DBSIZE(table, &size, slots.tables), DB_OK);
  ASSERT_EQ(size, 3u);
  struct Row { const char* title; const char* price; const char* date; char lent; std::string review; BYTE del; };
  // Prices are expected with both decimals of the N(7,2) field, so 12.5 comes back as "12.50".
  const Row rows[] = {
      {"Dune", "12.50", "20050101", 'T', [] { std::string s; for (int i = 0; i < 60; ++i) s += "A long review "; return s; }(), 0},
      {"Emma", "-3.00", "19991231", 'F', "", 1},
      {"Ulysses", "1234.56", "        ", '?', "short", 0},
  };
  for (DWORD i = 0; i < 3; ++i) {
    char image[42] = {};
    BYTE deleted;
    ASSERT_EQ(_DBGETR(table, i + 1, image, &deleted, slots.tables), DB_OK);
    const Row& r = rows[i];
    EXPECT_EQ(rtrim(std::string(image, 15)), r.title);
    char text[16];
    ASSERT_EQ(_DBFLDTOA(image + 15, 7, text), DB_OK);
    EXPECT_STREQ(text, r.price);
    EXPECT_EQ(std::string(image + 22, 8), r.date) << r.title;
    EXPECT_EQ(image[30], r.lent) << r.title;
    EXPECT_EQ(deleted, r.del) << r.title;
    static char memo_text[DB_MEMO_TEXT];
    ASSERT_EQ(_DBGETM(memo, image + 31, memo_text, slots.memos), DB_OK) << r.title;
    EXPECT_EQ(std::string(memo_text), r.review) << r.title;
  }
  // Our changes keep the file readable by the tool.
  char image[42];
  ASSERT_EQ(_DBGETR(table, 3, image, nullptr, slots.tables), DB_OK);
  // Exactly 15 characters, so only the title changes. The rest of the image, the memo field
  // included, stays as read.
  std::memcpy(image, "Ulysses (2nd)  ", 15);
  ASSERT_EQ(_DBUPDR(table, 3, image, slots.tables), DB_OK);
  // Record 4 is one past the end, so this appends. It repeats the image of record 3 and therefore
  // names the same memo.
  ASSERT_EQ(_DBPUTR(table, 4, image, slots.tables), DB_OK);
  ASSERT_EQ(_DBCLOSE(table, slots.tables), DB_OK);
  ASSERT_EQ(_DBMCLOSE(memo, slots.memos), DB_OK);
  auto out = run_tool({kPython, "-c", "import sys, dbfread; print(len(dbfread.DBF(sys.argv[1], load=True).records), dbfread.DBF(sys.argv[1], load=True).records[-1]['TITLE'])", dbf}, status);
  ASSERT_EQ(status, 0);
  // Four records less the deleted Emma leave three, and the last one is the appended copy.
  EXPECT_EQ(out, "3 Ulysses (2nd)\n");
}

TEST(Interop, XBaseWalksIndexesWeBuild) {
  if (!perl_xbase()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  const std::string folder = test_folder();
  struct Shape { int length; int keys; };
  // Short keys fill pages with many entries. With 100-byte keys an entry takes 4 + 4 + 100 = 108
  // bytes, so only four fit in a 512-byte page and 300 keys already need a deep tree.
  for (const Shape shape : {Shape{10, 2000}, Shape{100, 300}}) {
    SCOPED_TRACE(shape.length);
    const std::string path = folder + "/names" + std::to_string(shape.length) + ".ndx";
    ASSERT_EQ(_DBICREAT(dos(path).c_str(), "UPPER(NAME)", WORD(shape.length), 'C'), DB_OK);
    SlotTables slots;
    LPVOID index;
    ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &index, slots.indexes), DB_OK);
    std::mt19937 random(7);
    for (int i = 1; i <= shape.keys; ++i) {
      std::string key = "N" + std::to_string(random() % 700);  // duplicates
      key.resize(size_t(shape.length), ' ');
      ASSERT_EQ(_DBAKEY(index, key.data(), DWORD(i), slots.indexes), DB_OK);
      // Flushing in the middle of the build makes later insertions go on from pages already
      // written out.
      if (i % 97 == 0) {
        ASSERT_EQ(_DBIFLSH(index, slots.indexes), DB_OK);
      }
    }
    std::vector<std::string> ours;
    char key[101];
    DWORD record;
    while (_DBNKEY(index, key, &record, slots.indexes) == DB_OK)
      ours.push_back(rtrim(std::string(key, size_t(shape.length))) + "|" + std::to_string(record));
    // The walk has to give back each insertion, duplicates included, before it serves as the
    // expected value.
    ASSERT_EQ(ours.size(), size_t(shape.keys));
    ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);

    int status;
    auto theirs = lines(run_tool({kPerl, "-e", kIndexScript, path}, status));
    ASSERT_EQ(status, 0);
    // Only the part before the bar is trimmed, as in our own list, so padding does not count.
    // Record numbers are compared too, so equal keys must come in the same order from both
    // readers.
    for (auto& line : theirs) line = rtrim(line.substr(0, line.find('|'))) + line.substr(line.find('|'));
    EXPECT_EQ(theirs, ours);
  }
}

TEST(Interop, XBaseWalksNumberIndexesWeBuild) {
  if (!perl_xbase()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  const std::string path = test_folder() + "/amounts.ndx";
  // A number index is made with length 0; its keys are passed as doubles.
  ASSERT_EQ(_DBICREAT(dos(path).c_str(), "AMOUNT", 0, 'N'), DB_OK);
  SlotTables slots;
  LPVOID index;
  ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &index, slots.indexes), DB_OK);
  std::vector<std::pair<double, DWORD>> expected;
  for (DWORD i = 1; i <= 500; ++i) {
    // 7919 shares no factor with 1000, so the 500 values are distinct and the sort below has no
    // ties to settle. Entry 1 gives (919 - 500) / 4 = 104.75. Quarters are exact in binary and
    // short in decimal, so the values read back from text can be compared for equality.
    double value = double(int(i * 7919 % 1000) - 500) / 4;
    ASSERT_EQ(_DBAKEY(index, &value, i, slots.indexes), DB_OK);
    expected.emplace_back(value, i);
  }
  ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
  std::sort(expected.begin(), expected.end());
  int status;
  auto theirs = lines(run_tool({kPerl, "-e", kIndexScript, path}, status));
  ASSERT_EQ(status, 0);
  ASSERT_EQ(theirs.size(), expected.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    double value = std::stod(theirs[i].substr(0, theirs[i].find('|')));
    DWORD record = DWORD(std::stoul(theirs[i].substr(theirs[i].find('|') + 1)));
    EXPECT_EQ(value, expected[i].first) << i;
    EXPECT_EQ(record, expected[i].second) << i;
  }
}

TEST(Interop, DamagedIndexPageIsRefused) {
  if (!perl_xbase()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  const std::string path = test_folder() + "/d.ndx";
  ASSERT_EQ(_DBICREAT(dos(path).c_str(), "NAME", 20, 'C'), DB_OK);
  SlotTables slots;
  LPVOID index;
  ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &index, slots.indexes), DB_OK);
  for (int i = 0; i < 400; ++i) {
    // 31 shares no factor with 400, so each of K0 to K399 is inserted once, in scattered order.
    std::string key = "K" + std::to_string(i * 31 % 400);
    key.resize(20, ' ');
    ASSERT_EQ(_DBAKEY(index, key.data(), DWORD(i + 1), slots.indexes), DB_OK);
  }
  ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
  int status;
  // Shows that the tree is whole first, so that the failures below come from the patched bytes
  // alone.
  ASSERT_EQ(lines(run_tool({kPerl, "-e", kIndexScript, path}, status)).size(), 400u) << "sound before the damage";
  // The root's second child now names the root itself.
  auto bytes = file_bytes(path);
  // The file starts with the root's page number, low byte first; two bytes are enough for an index
  // this small.
  uint32_t root = bytes[0] | bytes[1] << 8;
  // A page starts with a 4-byte count, and an entry is 4 bytes of child page, 4 of record number
  // and the 20-byte key. Adding 4 + 28 to the start of the page thus reaches the child number of
  // the second entry; for root page 5 that is byte 2592. With 400 keys and at most 18 entries to a
  // page, the root is sure to have children.
  patch_bytes(path, root * 512 + 4 + 28, {uint8_t(root), uint8_t(root >> 8), 0, 0});
  // Opening still succeeds; the damage has to be noticed when the pages are followed.
  ASSERT_EQ(_DBIOPEN(dos(path).c_str(), &index, slots.indexes), DB_OK);
  char key[21];
  DWORD record;
  WORD rc;
  // The limit lies well above the 400 keys, so a walk caught in the loop fails the test instead of
  // running forever.
  int steps = 0;
  while ((rc = _DBNKEY(index, key, &record, slots.indexes)) == DB_OK) ASSERT_LT(++steps, 1000);
  EXPECT_EQ(rc, DB_FAIL);
  // A direct search has to refuse the damaged page as well, not only the walk. The key is padded
  // to the full 20 characters, as the stored ones are.
  std::string search(20, ' ');
  search.replace(0, 4, "K399");
  EXPECT_EQ(_DBTKEY(index, search.data(), &record, slots.indexes), DB_FAIL);
  ASSERT_EQ(_DBICLOSE(index, slots.indexes), DB_OK);
}
