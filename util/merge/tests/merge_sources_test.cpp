// Mail merge sources against files written by independent tools: comma-separated files
// from Python's csv module and by hand, dBASE tables and an address book from
// python3-dbf (the book's index made by the engine), the position cache against a plain
// scan, and both dialogs answered through the host's modal callback.
#include <kvdbw.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <w16/byte_io.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a host path into the DOS form the library takes: "/tmp/x/t.csv" becomes "Z:\tmp\x\t.csv".
// The path has to be absolute, because the drive is simply put in front of it.
std::string dos(const fs::path& p) {
  std::string s = "Z:" + p.string();
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

// Writes the script to a temporary file, runs it and answers true when the interpreter exits with
// 0. The arguments go into the shell command unquoted, so a space separates them; book_order
// passes three arguments in one string this way.
bool run_python(const std::string& script, const std::string& args) {
  // mkstemps replaces the six X in place; its 3 is the length of the ".py" suffix that stays.
  char name[] = "/tmp/kvmergeXXXXXX.py";
  const int fd = mkstemps(name, 3);
  if (fd < 0) return false;
  FILE* f = fdopen(fd, "w");
  std::fputs(script.c_str(), f);
  std::fclose(f);
  const int rc = std::system(("/usr/bin/python3 " + std::string(name) + " " + args).c_str());
  fs::remove(name);
  return rc == 0;
}

// Tries the import in a process of its own and drops the error text, so that a test can skip
// itself when the module is not installed.
bool have_dbf() { return std::system("/usr/bin/python3 -c 'import dbf' 2>/dev/null") == 0; }

// Messages the frame hears: FM_FILEINUSE's word parameter and path.
std::vector<std::pair<WPARAM, std::string>> g_in_use;
// The path is copied into a std::string while the message is being handled, so g_in_use does not
// depend on the sender's buffer afterwards.
LRESULT CALLBACK frame_proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == FM_FILEINUSE) g_in_use.emplace_back(wParam, reinterpret_cast<LPCSTR>(lParam));
  return DefWindowProc(window, msg, wParam, lParam);
}

// Gives each test its own folder, frame window and merge variables. SetUp hands the library the
// addresses of info, selected, only and option, so both sides work on the same variables: a test
// reads results from them and changes only or option between calls without registering anything
// again.
class MergeSources : public testing::Test {
 protected:
  fs::path dir;
  MergeInfo info{};
  // Receives the number of marked, undeleted address book records when the records are counted.
  DWORD selected = 0;
  // Nonzero limits the address book to its marked records; it takes effect on a source that is
  // already open.
  WORD only = 0;
  // The picker's choice: the field's index, with KV_MERGE_SELECTED added when the box is checked.
  WORD option = 0;
  char name[KV_MERGE_NAME_BYTES] = {};
  HWND frame = 0;
  // A copy of the international settings, which tests edit in place (list separator, short date);
  // TearDown puts it back so that one test's separator does not reach the next.
  IntlSettings saved{};

  void SetUp() override {
    char folder[] = "/tmp/kvmergeXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    saved = *_ITGETSYSINTL();
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "MergeTestFrame";
    RegisterClass(&wc);
    frame = CreateWindow("MergeTestFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, nullptr);
    _SETUTILAPPWINDOW(frame);
    // g_in_use is global and outlives the fixture, so messages of an earlier test have to go
    // before this one counts its own.
    g_in_use.clear();
    info.name = name;
    SETMERGEINFO(&info, &selected, &only, &option, dos(dir).c_str());
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, with its source or its position cache perhaps still
    // open. Both are ended here, before the field list is freed and the folder removed.
    _DATABASE(0, nullptr, 0);
    _UTINITPRINT(0, 0, 0);
    if (info.fields) GlobalFree(info.fields);
    *_ITGETSYSINTL() = saved;
    // The library is told to forget the frame before the window is destroyed, so it is not left
    // with a dead handle.
    _SETUTILAPPWINDOW(0);
    DestroyWindow(frame);
    fs::remove_all(dir);
  }

  // Binary mode keeps CR, LF and Ctrl-Z exactly as given. The stream is a temporary that is closed
  // at the end of its statement, so the file is complete when the path is returned.
  fs::path write(const std::string& file, const std::string& bytes) {
    std::ofstream(dir / file, std::ios::binary) << bytes;
    return dir / file;
  }
  // Every value of records 1..n of the open source, fields joined by "|", records by "\n".
  std::string values(int type, DWORD n) {
    std::string out;
    char buffer[KV_MERGE_VALUE_BYTES];
    for (DWORD r = 1; r <= n; ++r) {
      for (int f = 0; f < info.count; ++f) {
        // Records count from 1 here; number 0 asks for the field's name, as field_names does. The
        // returned length has to agree with the terminated text in the buffer.
        const int length = _GETMAILMERGESTRING(info.fields, type, f, r, buffer);
        EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
        out += (f ? "|" : "") + std::string(buffer);
      }
      out += "\n";
    }
    return out;
  }
  // Joins the field names with commas, taken as the values of record 0. A text file has no names
  // of its own, so its fields are called "1", "2" and so on.
  std::string field_names() {
    std::string out;
    char buffer[KV_MERGE_VALUE_BYTES];
    for (int f = 0; f < info.count; ++f) {
      _GETMAILMERGESTRING(info.fields, info.type, f, 0, buffer);
      out += (f ? "," : "") + std::string(buffer);
    }
    return out;
  }
};

// ---- Comma-separated files -------------------------------------------------------------

TEST_F(MergeSources, TextFilesByTheReadersRules) {
  const std::string l300(300, 'x');
  // The first record sets the number of fields. In the first case it has three values, so the
  // short record "e" reads as "e| | ": a missing value is one blank, while a value that is present
  // but empty, as in the control character case, gives no text at all. With ';' as separator the
  // first line holds one value, and its quotes stay because they do not start it.
  struct Case {
    const char* what;
    std::string bytes;
    char separator;
    const char* names;
    DWORD records;
    std::string expected;
  } cases[] = {
      {"quoted separator, short record", "a,\"b,c\",d\r\ne\r\n", ',', "1,2,3", 2, "a|b,c|d\ne| | \n"},
      {"semicolon separator", "a,\"b,c\",d\r\ne\r\n", ';', "1", 2, "a,\"b,c\",d\ne\n"},
      {"CR only", "a,b\rc,d\r", ',', "1,2", 2, "a|b\nc|d\n"},
      {"LF only", "a,b\nc,d\n", ',', "1,2", 2, "a|b\nc|d\n"},
      {"no end on the last line", "a,b\r\nc,d", ',', "1,2", 2, "a|b\nc|d\n"},
      {"0xFF is a character", "\xFF" "a,b\r\n", ',', "1,2", 1, "\xFF" "a|b\n"},
      {"Ctrl-Z ends the file", "a,b\r\n\x1A" "c,d\r\n", ',', "1,2", 1, "a|b\n"},
      {"doubled quotes", "\"say \"\"hi\"\"\",x\r\n", ',', "1,2", 1, "say \"hi\"|x\n"},
      {"quoted line break", "\"one\r\ntwo\",x\r\ny,z\r\n", ',', "1,2", 2, "one\r\ntwo|x\ny|z\n"},
      {"control character starts an empty value", "\tab,c\r\n", ',', "1,2", 1, "|c\n"},
      {"longer record's extra values skipped", "a\r\nb,c,d\r\n", ',', "1", 2, "a\nb\n"},
      {"300 characters cut at 255, next value kept", l300 + ",z\r\n", ',', "1,2", 1,
       std::string(255, 'x') + "|z\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader takes its separator from the list separator of the international settings, so it
    // must be set before the file is read.
    _ITGETSYSINTL()->sList[0] = c.separator;
    const std::string path = dos(write("t.csv", c.bytes));
    info.type = KV_MERGE_TEXT;
    ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
    EXPECT_EQ(field_names(), c.names);
    EXPECT_EQ(_GETTOTALRECORDS(KV_MERGE_TEXT, path.c_str()), c.records);
    // A text source answers a positive number when it opens and -1 when it does not, so the check
    // is for more than 0 and not for true.
    ASSERT_GT(_DATABASE(KV_MERGE_TEXT, path.c_str(), 1), 0);
    EXPECT_EQ(values(KV_MERGE_TEXT, c.records), c.expected);
    char buffer[KV_MERGE_VALUE_BYTES];
    // One record past the last gives length 0, not the single blank of a missing value.
    EXPECT_EQ(_GETMAILMERGESTRING(info.fields, KV_MERGE_TEXT, 0, c.records + 1, buffer), 0) << "past the end";
    // The source is closed before the next case writes its bytes to the same file name.
    _DATABASE(KV_MERGE_TEXT, nullptr, 0);
  }
}

TEST_F(MergeSources, TextFileOfMoreThan128ValuesCannotBeMerged) {
  std::string line;
  // Builds the values 0 to 128, which is 129 of them and one more than kMergeTextFieldsMax.
  for (int k = 0; k < 129; ++k) line += (k ? "," : "") + std::to_string(k);
  const std::string path = dos(write("wide.csv", line + "\r\n"));
  info.type = KV_MERGE_TEXT;
  EXPECT_FALSE(_READDATAFIELDS(&info, path.c_str()));
  EXPECT_EQ(info.count, 0);
  // A file with too many values and a file that does not exist give the same answer, -1.
  EXPECT_EQ(_DATABASE(KV_MERGE_TEXT, path.c_str(), 1), -1);
  EXPECT_EQ(_DATABASE(KV_MERGE_TEXT, dos(dir / "missing.csv").c_str(), 1), -1);
}

TEST_F(MergeSources, RecordBeforeTheLastOneReadStartsTheFileAgain) {
  std::string text;
  for (int k = 1; k <= 9; ++k) text += "r" + std::to_string(k) + ",v\r\n";
  const std::string path = dos(write("r.csv", text));
  info.type = KV_MERGE_TEXT;
  ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
  ASSERT_GT(_DATABASE(KV_MERGE_TEXT, path.c_str(), 1), 0);
  char buffer[KV_MERGE_VALUE_BYTES];
  // A text file can only be read forward, so the order matters: 7 skips ahead, 3 goes back, the
  // second 3 asks for the same record again, 9 skips ahead once more and 1 returns to the very
  // first record.
  for (DWORD r : {7u, 3u, 3u, 9u, 1u}) {
    _GETMAILMERGESTRING(info.fields, KV_MERGE_TEXT, 0, r, buffer);
    EXPECT_EQ(std::string(buffer), "r" + std::to_string(r));
  }
}

TEST_F(MergeSources, PythonCsvFileInWindows1252) {
  const char script[] = R"(
import csv, sys
rows = [['Name', 'City', 'Note'],
        ['O\'Brien, Ann', 'K\u00f6ln', 'said "yes"'],
        ['B\u00e9a', 'Paris', 'line one\r\nline two'],
        ['', 'Z\u00fcrich', '2005-01-31']]
with open(sys.argv[1], 'w', newline='', encoding='cp1252') as f:
    csv.writer(f).writerows(rows)
)";
  ASSERT_TRUE(run_python(script, (dir / "p.csv").string()));
  const std::string path = dos(dir / "p.csv");
  info.type = KV_MERGE_TEXT;
  ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
  // The heading row counts as a record like the others: one heading and three rows make 4.
  EXPECT_EQ(_GETTOTALRECORDS(KV_MERGE_TEXT, path.c_str()), 4u);
  ASSERT_GT(_DATABASE(KV_MERGE_TEXT, path.c_str(), 1), 0);
  // Bytes above 0x7F come through unchanged, and a quoted line break stays inside its value. The
  // literal is split after \xE9 because the "a" that follows would otherwise be read as another
  // hexadecimal digit.
  EXPECT_EQ(values(KV_MERGE_TEXT, 4),
            "Name|City|Note\n"
            "O'Brien, Ann|K\xF6ln|said \"yes\"\n"
            "B\xE9" "a|Paris|line one\r\nline two\n"
            "|Z\xFCrich|2005-01-31\n");
}

// ---- dBASE tables ----------------------------------------------------------------------

constexpr char kTableScript[] = R"(
import dbf, sys, datetime
t = dbf.Table(sys.argv[1], 'NAME C(20); AGE N(4,0); BORN D; NOTE M; OK L', codepage='cp1252', dbf_type='db3')
t.open(dbf.READ_WRITE)
rows = [('Adams', 41, datetime.date(1994, 4, 21), 'memo one', True),
        ('Baker', 7, None, 'memo two', False),
        ('Clark', 0, datetime.date(2001, 12, 3), '', True),
        ('Davis', 123, datetime.date(1950, 1, 9), '', None)]
for r in rows:
    t.append(r)
dbf.delete(t[1])
t.close()
)";

TEST_F(MergeSources, DbaseTableByPythonDbf) {
  if (!have_dbf()) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_TRUE(run_python(kTableScript, (dir / "people.dbf").string()));
  const std::string path = dos(dir / "people.dbf");
  info.type = KV_MERGE_TEXT;  // a table is read as one whatever the type said
  ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
  EXPECT_EQ(info.type, KV_MERGE_DBASE);
  EXPECT_EQ(field_names(), "NAME,AGE,BORN,NOTE,OK");
  EXPECT_EQ(_GETTOTALRECORDS(KV_MERGE_DBASE, path.c_str()), 3u) << "the deleted record is not counted";
  // Reading the field list and counting the records together send the frame exactly two messages
  // for this path, the first with 0 and the second with 1.
  ASSERT_EQ(g_in_use.size(), 2u);
  EXPECT_EQ(g_in_use[0], std::make_pair(WPARAM(0), path));
  EXPECT_EQ(g_in_use[1], std::make_pair(WPARAM(1), path));

  ASSERT_EQ(_DATABASE(KV_MERGE_DBASE, path.c_str(), 1), 1);
  // Four records are asked for but three are live: Baker is deleted, so Clark, third in the table,
  // is record 2 here, and the fourth request gives five empty values. Numbers keep the blanks of
  // their column width (41 in N(4,0) is "  41"), memo fields read as empty, and a logical value
  // that was not set is "?".
  EXPECT_EQ(values(KV_MERGE_DBASE, 4), "Adams|  41|04-21-94||T\nClark|   0|12-03-01||T\nDavis| 123|01-09-50||?\n||||\n");
  _DATABASE(0, nullptr, 0);

  ASSERT_EQ(_DATABASE(KV_MERGE_PHYSICAL, path.c_str(), 1), 1);
  EXPECT_EQ(values(KV_MERGE_PHYSICAL, 2), "Adams|  41|04-21-94||T\nBaker|   7|||F\n")
      << "physical numbers read the deleted record too";
  char buffer[KV_MERGE_VALUE_BYTES];
  // Index 99 becomes the last field, OK, and record 4 is Davis, whose OK was not set.
  EXPECT_EQ(_GETMAILMERGESTRING(info.fields, KV_MERGE_PHYSICAL, 99, 4, buffer), 1);
  EXPECT_STREQ(buffer, "?") << "the field index is limited to the last field";
  // The source stays open while the short date changes, so its order is looked up for each value
  // and not fixed at opening. With 'd' first, 21 April 1994 reads 21-04-94; with the year first it
  // reads 94-04-21, still with two digits for the year.
  _ITGETSYSINTL()->sShortDate[0] = 'd';
  _GETMAILMERGESTRING(info.fields, KV_MERGE_PHYSICAL, 2, 1, buffer);
  EXPECT_STREQ(buffer, "21-04-94");
  std::strcpy(_ITGETSYSINTL()->sShortDate, "yyyy-MM-dd");
  _GETMAILMERGESTRING(info.fields, KV_MERGE_PHYSICAL, 2, 1, buffer);
  EXPECT_STREQ(buffer, "94-04-21");
}

TEST_F(MergeSources, UnsuitableFilesGiveNoFieldList) {
  const std::string text = dos(write("plain.txt", "a,b\r\n"));
  info.type = KV_MERGE_DBASE;
  EXPECT_FALSE(_READDATAFIELDS(&info, text.c_str())) << "a text file is not a table";
  EXPECT_FALSE(_READDATAFIELDS(&info, dos(dir / "none.dbf").c_str()));
  // A dBASE source that cannot be opened answers 0, where a text source answers -1.
  EXPECT_EQ(_DATABASE(KV_MERGE_DBASE, text.c_str(), 1), 0);
  EXPECT_EQ(_GETTOTALRECORDS(KV_MERGE_DBASE, text.c_str()), 0u);
}

// ---- The address book --------------------------------------------------------------------

constexpr char kBookScript[] = R"(
import dbf, sys
spec = 'MERGE C(1); FNAME C(45); LNAME C(45); SALUT C(45); COMPANY C(45); TITLE C(45); ADDRESS C(45); CITY C(45); STATE C(45); ZIP C(45); COUNTRY C(45); HmPHONE C(45); FAX C(45); NOTE C(60); WkPHONE C(45)'
t = dbf.Table(sys.argv[1], spec, codepage='cp1252', dbf_type='db3')
t.open(dbf.READ_WRITE)
n = int(sys.argv[2])
for k in range(n):
    first, last = 'F%05d' % ((k * 7919) % n), 'L%05d' % ((k * 104729) % n)
    t.append(('+' if k % 3 == 0 else ' ', first, last, '', '', '', 'Street %d' % k, 'City', '', '', '', '', '', '', '555-%04d' % k))
    if k % 5 == 1:
        dbf.delete(t[-1])
t.close()
)";

// Address.NDX as the book keeps it: LNAME + FNAME, 90 characters, every record keyed.
void make_book_index(const std::string& table_path, const std::string& index_path) {
  // Static storage keeps what the last call left in it, and more than one test calls this
  // function, so both slot tables are cleared before use.
  alignas(DB_SLOTTABLE_ALIGN) static DBTABLESLOT tables[DB_SLOTS];
  alignas(DB_SLOTTABLE_ALIGN) static DBINDEXSLOT indexes[DB_SLOTS];
  std::memset(tables, 0, sizeof tables);
  std::memset(indexes, 0, sizeof indexes);
  LPVOID table = nullptr, index = nullptr;
  // An ASSERT returns from the function it stands in, so this helper has to be void, and a failure
  // in it does not by itself end the calling test.
  ASSERT_EQ(_DBOPEN(table_path.c_str(), &table, tables), DB_OK);
  ASSERT_EQ(_DBICREAT(index_path.c_str(), "LNAME + FNAME", 90, 'C'), DB_OK);
  ASSERT_EQ(_DBIOPEN(index_path.c_str(), &index, indexes), DB_OK);
  DWORD size = 0;
  _DBSIZE(table, &size, tables);
  // The book's fields take 1 + 12 * 45 + 60 + 45 = 646 characters, which fit in 700.
  std::vector<char> image(700);
  for (DWORD n = 1; n <= size; ++n) {
    BYTE deleted;
    ASSERT_EQ(_DBGETR(table, n, image.data(), &deleted, tables), DB_OK);
    // The image starts with the one character of MERGE, so FNAME is at offset 1 and LNAME at 46.
    // Both keep their padding, which makes the key the full 90 characters and orders it by last
    // name, then first name.
    std::string key = std::string(image.data() + 46, 45) + std::string(image.data() + 1, 45);
    ASSERT_EQ(_DBAKEY(index, key.c_str(), n, indexes), DB_OK);
  }
  _DBICLOSE(index, indexes);
  _DBCLOSE(table, tables);
}

// The book's records in name order as python3-dbf reads the table: "FNAME LNAME".
std::vector<std::string> book_order(const fs::path& table, bool selected_only) {
  // Sorts by last name, first name and then position in the table, so equal names keep their
  // record order. The third argument chooses between all live records ("0") and those with a mark.
  const char script[] = R"(
import dbf, sys
t = dbf.Table(sys.argv[1]); t.open()
rows = [(r.lname + r.fname, i, r.fname.strip() + ' ' + r.lname.strip()) for i, r in enumerate(t)
        if not dbf.is_deleted(r) and (sys.argv[3] == '0' or r.merge.strip())]
with open(sys.argv[2], 'w') as out:
    for _, _, text in sorted(rows): out.write(text + '\n')
)";
  const fs::path out = table.parent_path() / "order.txt";
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(run_python(script, table.string() + " " + out.string() + (selected_only ? " 1" : " 0")));
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Joins fields 0 and 1 of each requested record. For the address book, whose mark is left out of
// the list, these are FNAME and LNAME, the same form as book_order. A record past the end gives a
// lone blank from two empty values.
std::vector<std::string> merged_names(const MergeInfo& info, int type, const std::vector<DWORD>& records) {
  std::vector<std::string> out;
  char first[KV_MERGE_VALUE_BYTES], last[KV_MERGE_VALUE_BYTES];
  for (DWORD r : records) {
    _GETMAILMERGESTRING(info.fields, type, 0, r, first);
    _GETMAILMERGESTRING(info.fields, type, 1, r, last);
    out.push_back(std::string(first) + " " + last);
  }
  return out;
}

TEST_F(MergeSources, AddressBookInNameOrder) {
  if (!have_dbf()) GTEST_SKIP() << "python3-dbf is not installed";
  // With five records the script marks 1 and 4, deletes 2 and numbers the names 0, 4, 3, 2, 1.
  // Name order of the live records is therefore 1, 5, 4, 3, which differs from table order and
  // shows that the index is used.
  ASSERT_TRUE(run_python(kBookScript, (dir / "Address.DBF").string() + " 5"));
  const std::string path = dos(dir / "Address.DBF");
  make_book_index(path, dos(dir / "Address.NDX"));
  info.type = KV_MERGE_ADDRESS_BOOK;
  ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
  EXPECT_EQ(info.count, 14) << "MERGE is left out";
  EXPECT_EQ(field_names().substr(0, 12), "FNAME,LNAME,");
  MergeField first{};
  // Copies the first entry out of the movable block while it is locked; the pointer from
  // GlobalLock is not to be used after the unlock.
  std::memcpy(&first, GlobalLock(info.fields), sizeof first);
  GlobalUnlock(info.fields);
  EXPECT_EQ(first.number, 1) << "field numbers count the mark";

  EXPECT_EQ(_GETTOTALRECORDS(KV_MERGE_ADDRESS_BOOK, path.c_str()), 4u);
  EXPECT_EQ(selected, 2u) << "records 1 and 4 carry the mark, record 2 is deleted";
  ASSERT_EQ(g_in_use.size(), 2u);
  EXPECT_EQ(g_in_use[0].first, 0u);
  EXPECT_EQ(g_in_use[1].first, 1u);

  ASSERT_EQ(_DATABASE(KV_MERGE_ADDRESS_BOOK, path.c_str(), 1), 1);
  const std::vector<std::string> all = book_order(dir / "Address.DBF", false);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(merged_names(info, KV_MERGE_ADDRESS_BOOK, {1, 2, 3, 4}), all);
  EXPECT_EQ(merged_names(info, KV_MERGE_ADDRESS_BOOK, {5}), std::vector<std::string>{" "}) << "past the end";
  // Set while the source is open: record numbers now count marked records, so 1 and 2 are the
  // first two of those in name order.
  only = 1;
  EXPECT_EQ(merged_names(info, KV_MERGE_ADDRESS_BOOK, {1, 2}), book_order(dir / "Address.DBF", true));
  only = 0;
  // The source is closed before its index file is removed.
  _DATABASE(0, nullptr, 0);
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".NDX" || e.path().extension() == ".ndx") fs::remove(e.path());
  EXPECT_EQ(_DATABASE(KV_MERGE_ADDRESS_BOOK, path.c_str(), 1), 0) << "without its index the book cannot be opened";
}

// Requests in a print's order (record after record, again for copies, backwards for a
// preview's page) give the same values with the cache as without it.
TEST_F(MergeSources, PositionCacheAgreesWithAPlainScan) {
  if (!have_dbf()) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_TRUE(run_python(kBookScript, (dir / "Address.DBF").string() + " 300"));
  const std::string path = dos(dir / "Address.DBF");
  make_book_index(path, dos(dir / "Address.NDX"));
  std::vector<DWORD> requests;
  // Of the 300 records every fifth is deleted, which leaves 240. They are asked for in order
  // twice, as for a second copy, and then at random up to 245, so that some requests fall past the
  // end.
  for (DWORD r = 1; r <= 240; ++r) requests.push_back(r);
  for (DWORD r = 1; r <= 240; ++r) requests.push_back(r);
  // The fixed seed repeats the same requests on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  for (int k = 0; k < 300; ++k) requests.push_back(1 + random() % 245);
  for (int type : {KV_MERGE_DBASE, KV_MERGE_ADDRESS_BOOK}) {
    for (WORD selected_only : {0, 1}) {
      SCOPED_TRACE(std::to_string(type) + " selected only " + std::to_string(selected_only));
      info.type = static_cast<int16_t>(type);
      ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
      only = selected_only;
      ASSERT_EQ(_DATABASE(type, path.c_str(), 1), 1);
      // Read before the cache exists; this is the result the cached run has to match.
      const std::vector<std::string> plain = merged_names(info, type, requests);
      ASSERT_TRUE(_UTINITPRINT(0, 1, 30));
      EXPECT_FALSE(_UTINITPRINT(0, 1, 30)) << "one cache at a time";
      EXPECT_EQ(merged_names(info, type, requests), plain);
      // The cache is ended before the source is closed, and the next round can then start its own.
      EXPECT_TRUE(_UTINITPRINT(0, 0, 0));
      _DATABASE(type, path.c_str(), 0);
      // Agreement with the plain scan does not show that the order itself is right, so the book's
      // first five names are also compared with Python's. The dBASE type is left out, as it goes
      // by table order.
      if (type == KV_MERGE_ADDRESS_BOOK) {
        const std::vector<std::string> order = book_order(dir / "Address.DBF", selected_only);
        ASSERT_GE(order.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(plain.begin(), plain.begin() + 5),
                  std::vector<std::string>(order.begin(), order.begin() + 5));
      }
    }
  }
  EXPECT_FALSE(_UTINITPRINT(1, 1, 30));
}

// ---- Dialogs ---------------------------------------------------------------------------

struct Steps {
  // One step for each modal dialog, in the order the dialogs appear, nested ones included.
  std::vector<std::function<void(HWND)>> steps;
  std::vector<std::string> captions;
  size_t next = 0;
};

// Called by the host for each modal dialog: notes its caption and runs the next step on it. Once
// the steps are used up the dialog is cancelled, so that an unexpected one ends instead of waiting
// for a user.
int on_modal(HWND dialog, void* data) {
  auto& s = *static_cast<Steps*>(data);
  char caption[128] = {};
  GetWindowText(dialog, caption, sizeof caption);
  s.captions.push_back(caption);
  // The counter moves on before the step runs. A step that presses OK can open a further dialog,
  // which enters this function again and must find the following step.
  if (s.next < s.steps.size()) s.steps[s.next++](dialog);
  else SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return 1;
}

HINSTANCE kvutil() { return GetModuleHandle("KVUTIL"); }

// Sends the notification alone, with the control's handle and BN_CLICKED packed into lParam as
// 16-bit Windows has it. It does not change the check itself, so the tests set the book's box with
// BM_SETCHECK first.
void click(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, id, MAKELONG(GetDlgItem(dialog, id), BN_CLICKED));
}

// Runs the dialog three times on the same info, each run starting from the type the last one left:
// the address book found in the folder, a table chosen through the Open dialog, and an empty text
// file that is refused.
TEST_F(MergeSources, MergeFileTypeDialog) {
  if (!have_dbf()) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_TRUE(run_python(kBookScript, (dir / "address.dbf").string() + " 5"));
  ASSERT_TRUE(run_python(kTableScript, (dir / "people.dbf").string()));
  write("bad.csv", "");
  Steps s;
  // The address book, from a dialog that starts on the DBF type.
  s.steps.push_back([](HWND d) {
    EXPECT_FALSE(IsDlgButtonChecked(d, 100));
    EXPECT_TRUE(IsDlgButtonChecked(d, 107));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 108)));
    // The first click comes with the box still unchecked. After the check is set, the second click
    // makes the dialog disable the file types.
    click(d, 100);
    SendDlgItemMessage(d, 100, BM_SETCHECK, 1, 0);
    click(d, 100);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 108)));
    // No further step is supplied: with the book chosen, OK closes the dialog without asking for a
    // file.
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  w16_host_on_modal(on_modal, &s);
  info.type = KV_MERGE_DBASE;
  const int book = DialogBoxParam(kvutil(), MAKEINTRESOURCE(11), frame, MERGETYPEDLGPROC, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(book, 1);
  EXPECT_EQ(info.type, KV_MERGE_ADDRESS_BOOK);
  EXPECT_EQ(std::string(name), dos(dir) + "\\address.dbf");
  EXPECT_EQ(info.count, 14);

  // A table through the older Open dialog; then an empty text file, refused with 511.
  s = Steps{};
  const std::string table = dos(dir / "people.dbf");
  s.steps.push_back([](HWND d) {
    EXPECT_TRUE(IsDlgButtonChecked(d, 100)) << "the book's type starts checked";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 107)));
    SendDlgItemMessage(d, 100, BM_SETCHECK, 0, 0);
    click(d, 100);
    EXPECT_TRUE(IsDlgButtonChecked(d, 107));
    // OK opens the file dialog while this call is still running, so the next step runs nested
    // inside this one.
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  s.steps.push_back([table](HWND d) {
    // The name field is found by its window class, compared without regard to case, so the test
    // does not depend on its control id.
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char kind[16] = {};
      GetClassName(c, kind, sizeof kind);
      if (lstrcmpi(kind, "edit") == 0) SetWindowText(c, table.c_str());  // the name field
    }
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  w16_host_on_modal(on_modal, &s);
  EXPECT_EQ(DialogBoxParam(kvutil(), MAKEINTRESOURCE(11), frame, MERGETYPEDLGPROC, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(info.type, KV_MERGE_DBASE);
  const std::string chosen = name;  // the older dialog's path, in its DOS form
  EXPECT_EQ(chosen.substr(0, 3), "Z:\\");
  EXPECT_EQ(chosen.substr(chosen.size() - 11), "\\PEOPLE.DBF");
  EXPECT_EQ(field_names(), "NAME,AGE,BORN,NOTE,OK");

  // Assigning a fresh Steps clears the captions and the counter but keeps the address that the
  // host callback is given.
  s = Steps{};
  const std::string bad = dos(dir / "bad.csv");
  // Static, so that the later step can reach the type dialog from a lambda without captures.
  static HWND type_dialog;
  s.steps.push_back([](HWND d) {
    type_dialog = d;
    EXPECT_TRUE(IsDlgButtonChecked(d, 107));
    click(d, 108);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  s.steps.push_back([bad](HWND d) {
    for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char kind[16] = {};
      GetClassName(c, kind, sizeof kind);
      if (lstrcmpi(kind, "edit") == 0) SetWindowText(c, bad.c_str());
    }
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  s.steps.push_back([](HWND box) {  // the error; then the dialog that stayed is cancelled
    // The cancel is posted, not sent: it waits in the queue until the error box has closed, and
    // then ends the type dialog beneath it.
    PostMessage(type_dialog, WM_COMMAND, IDCANCEL, 0);
    SendMessage(box, WM_COMMAND, IDOK, 0);
  });
  w16_host_on_modal(on_modal, &s);
  EXPECT_EQ(DialogBoxParam(kvutil(), MAKEINTRESOURCE(11), frame, MERGETYPEDLGPROC, reinterpret_cast<LPARAM>(&info)), 0)
      << "the dialog stays after the error";
  // The type dialog, the Open dialog and the error box.
  ASSERT_EQ(s.captions.size(), 3u);
  EXPECT_EQ(s.captions[2], "Error");
  EXPECT_EQ(std::string(name), chosen) << "the name is kept";
  // The callback's data is a local variable, so the host must let go of it before the test
  // returns.
  w16_host_on_modal(nullptr, nullptr);
}

// A picker template as a caller keeps one: list 100, box 109, a static for the name,
// OK, Cancel and Help 105.
HGLOBAL picker_template() {
  // Writes a dialog template in the 16-bit format: style, item count and rectangle, three strings,
  // then for each item its rectangle, id, style, class and text. The caller frees the block.
  w16::ByteWriter w;
  struct Item {
    const char* cls;
    int id;
    DWORD style;
    const char* text;
  } items[] = {{"static", -1, SS_LEFT, "Database:"},
               {"static", -1, SS_LEFT, ""},
               {"listbox", 100, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
               {"button", 109, BS_AUTOCHECKBOX | WS_TABSTOP, "Selected"},
               {"button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
               {"button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, "Cancel"},
               {"button", 105, BS_PUSHBUTTON | WS_TABSTOP, "Help"}};
  w.u32(DS_MODALFRAME | WS_POPUP | WS_CAPTION);
  // The count comes from the array, so adding an item cannot leave the two out of step.
  w.u8(static_cast<uint8_t>(std::size(items)));
  for (int v : {10, 10, 160, 120}) w.i16(static_cast<int16_t>(v));
  w.c_string("");
  w.c_string("");
  w.c_string("Merge Field");
  int y = 4;
  for (const Item& i : items) {
    for (int v : {4, y, 100, 12}) w.i16(static_cast<int16_t>(v));
    y += 14;
    // The statics' id of -1 is stored as 65535 in 16 bits and is read back as -1 when the test
    // looks for them.
    w.u16(static_cast<uint16_t>(i.id));
    w.u32(WS_CHILD | WS_VISIBLE | i.style);
    w.c_string(i.cls);
    w.c_string(i.text);
    w.u8(0);
  }
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, w.size());
  std::memcpy(GlobalLock(block), w.bytes.data(), w.size());
  GlobalUnlock(block);
  return block;
}

std::vector<WPARAM> g_help;
// Notes the help requests and passes every message on to frame_proc, so the frame goes on
// recording files in use.
LRESULT CALLBACK help_frame_proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == FM_HELP) g_help.push_back(wParam);
  return frame_proc(window, msg, wParam, lParam);
}

TEST_F(MergeSources, FieldPicker) {
  const std::string path = dos(write("people.csv", "a,b,c\r\n"));
  std::strcpy(name, path.c_str());
  info.type = KV_MERGE_TEXT;
  ASSERT_TRUE(_READDATAFIELDS(&info, path.c_str()));
  SetWindowLongPtr(frame, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(help_frame_proc));
  g_help.clear();
  const HGLOBAL templ = picker_template();
  // Cases that end with result 0 start with option at 7 and expect 7 again, which shows that a
  // cancelled or empty choice leaves it alone. The first case ends with index 2 and the box's bit
  // together.
  struct Case {
    const char* what;
    WORD option_before;
    std::function<void(HWND)> act;
    int result;
    WORD option_after;
  } cases[] = {
      {"OK with the third field and the box checked", 0,
       [](HWND d) {
         SendDlgItemMessage(d, 100, LB_SETCURSEL, 2, 0);
         CheckDlgButton(d, 109, 1);
         SendMessage(d, WM_COMMAND, IDOK, 0);
       },
       1, 2 | KV_MERGE_SELECTED},
      {"the box starts from bit 15; a double click is OK", KV_MERGE_SELECTED,
       [](HWND d) {
         EXPECT_TRUE(IsDlgButtonChecked(d, 109));
         CheckDlgButton(d, 109, 0);
         SendDlgItemMessage(d, 100, LB_SETCURSEL, 1, 0);
         SendMessage(d, WM_COMMAND, 100, MAKELONG(GetDlgItem(d, 100), LBN_DBLCLK));
       },
       1, 1},
      {"OK without a selection", 7, [](HWND d) { SendMessage(d, WM_COMMAND, IDOK, 0); }, 0, 7},
      {"Help, then Cancel", 7,
       [](HWND d) {
         SendMessage(d, WM_COMMAND, 105, 0);
         SendMessage(d, WM_COMMAND, IDCANCEL, 0);
       },
       0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    option = c.option_before;
    Steps s;
    s.steps.push_back([&](HWND d) {
      EXPECT_EQ(SendDlgItemMessage(d, 100, LB_GETCOUNT, 0, 0), 3);
      char shown[64] = {};
      // Two statics have the id -1, and the loop keeps the text of the last one. That is the
      // name's place, since the "Database:" label comes before it in the template.
      for (HWND ch = GetWindow(d, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
        if (GetDlgCtrlID(ch) == -1) GetWindowText(ch, shown, sizeof shown);
      EXPECT_STREQ(shown, "people.csv");
      c.act(d);
    });
    // Registered again in each round, because s is a new local variable every time.
    w16_host_on_modal(on_modal, &s);
    EXPECT_EQ(DialogBoxIndirectParam(kvutil(), templ, frame, MAILMERGEDLGPROC, 0), c.result);
    EXPECT_EQ(option, c.option_after);
  }
  // Help was pressed in one case only, and the Cancel that followed still reached the dialog, so
  // Help does not close it.
  EXPECT_EQ(g_help, std::vector<WPARAM>{1});
  w16_host_on_modal(nullptr, nullptr);
  GlobalFree(templ);
}

}  // namespace
