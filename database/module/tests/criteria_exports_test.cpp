// The criteria exports of a module library that the frame never started, bound by
// ordinal: the defaults' bytes, a selection matching an independent reading of the table,
// the open database left as it was, and the refusal while a definition is being edited.
#include <kvdbmn.h>

#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../tests/sample_database.h"
#include "kdf_file.h"
#include "module_state.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

using InitCriteria = void (*)(CRITERIA*);
using ProcessCriteria = HGLOBAL (*)(LPCSTR, const CRITERIA*, DWORD*);
using DestroyRecordList = void (*)(HGLOBAL);

// Records of NAME A to M*, AGE above 0, by AGE descending, as python3-dbf reads them.
const char kExpected[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open()
rows = [(r.age, i + 1) for i, r in enumerate(t)
        if not dbf.is_deleted(r) and 'A' <= r.name.strip().upper() and r.name.strip().upper()[:1] <= 'M' and r.age > 0]
t.close()
print(' '.join(str(n) for _, n in sorted(rows, key=lambda x: -x[0])))
)";

// Collects what the command writes to standard output. A command that cannot be started gives an
// empty string, and its exit status is not looked at, so a failing script shows up as a difference
// in the text.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}


// Reads in binary so that the bytes compare exactly; a file that cannot be opened reads as an
// empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the sample database in a directory of its own, closes it, and binds the exports of a
// freshly loaded library. The exports therefore have to read the database from its files, not from
// anything the test holds in memory.
struct CriteriaExports : SampleDatabase {
  HINSTANCE module = 0;
  InitCriteria init = nullptr;
  ProcessCriteria process = nullptr;
  DestroyRecordList destroy = nullptr;
  fs::path dir;
  void SetUp() override {
    char folderName[] = "/tmp/kvcritXXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    dir = folderName;
    // The path has to be set before the base SetUp runs, so that the sample files land in this
    // directory, where table() looks for them. Z: stands for the Unix root: /tmp/kvcritab becomes
    // Z:\tmp\kvcritab\PEOPLE.KDF.
    path = "Z:" + dir.string() + "/PEOPLE.KDF";
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    SampleDatabase::SetUp();
    appendAll(kPeople);
    // These become records 6, 7 and 8. The first literal is split because b and e are hex digits
    // and would otherwise be taken into the \xF6 escape.
    appendAll({{"M\xF6" "bel", 33, "19940305"}, {"Taylor", 60, "19940101"}, {"Morris", 20, "19500101"}});
    closeDatabase(&c);
    module = LoadLibrary("KVDBMN");
    // LoadLibrary reports failure by a value below 32, not by zero alone; TearDown uses the same
    // limit.
    ASSERT_GE(module, 32);
    init = reinterpret_cast<InitCriteria>(GetProcAddress(module, MAKEINTRESOURCE(35)));
    process = reinterpret_cast<ProcessCriteria>(GetProcAddress(module, MAKEINTRESOURCE(37)));
    destroy = reinterpret_cast<DestroyRecordList>(GetProcAddress(module, MAKEINTRESOURCE(38)));
    ASSERT_TRUE(init && process && destroy);
    ASSERT_NE(GetProcAddress(module, MAKEINTRESOURCE(36)), nullptr);
  }
  void TearDown() override {
    // TearDown runs even when an assertion stopped SetUp early, so the library may not have been
    // loaded.
    if (module >= 32) FreeLibrary(module);
    SampleDatabase::TearDown();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Accepts the extension in either case; without a table in the directory the result is empty.
  std::string table() const {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf") return entry.path().string();
    return {};
  }
  // Runs a selection and copies the record numbers out before the list is destroyed. The count
  // starts at 99 so that a call which leaves it unset is noticed, and the optional flag tells a
  // missing list from an empty one, since both return an empty vector.
  std::vector<uint32_t> processed(const CRITERIA& criteria, bool* handed = nullptr) {
    DWORD count = 99;
    HGLOBAL list = process(path.c_str(), &criteria, &count);
    if (handed) *handed = list != 0;
    std::vector<uint32_t> out;
    if (!list) return out;
    auto* entries = static_cast<const uint32_t*>(GlobalLock(list));
    out.assign(entries, entries + count);
    GlobalUnlock(list);
    destroy(list);
    return out;
  }
};

TEST_F(CriteriaExports, ByOrdinalAsAnIndependentReaderSelects) {
  CRITERIA criteria;
  // The filler shows up any byte that the initialiser leaves unset, including those it should make
  // zero.
  std::memset(&criteria, 0xAA, sizeof criteria);
  init(&criteria);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&criteria);
  std::vector<uint8_t> expected(212, 0);
  expected[1] = 0x01;
  expected[208] = expected[209] = expected[210] = 0xFF;
  expected[211] = 7;
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 212), expected);

  // The range keeps record 6 (33) and record 8 (20) but drops record 7, Taylor, who lies beyond M
  // although the age would pass the formula.
  criteria.index = 1;
  std::strcpy(criteria.start, "A");
  std::strcpy(criteria.end, "M*");
  std::strcpy(criteria.formula, "AGE > 0");
  criteria.sort[0] = 1;  // AGE
  // The default is 7, all three bits set. Clearing bit 0 turns the first sort key to descending,
  // so record 6 with age 33 comes before record 8 with age 20.
  criteria.directions = 6;
  const std::string table = this->table();
  const std::string before = fileBytes(table);
  std::vector<uint32_t> got = processed(criteria);
  EXPECT_EQ(fileBytes(table), before);  // looked at, never written
  std::string text;
  for (uint32_t n : got) text += (text.empty() ? "" : " ") + std::to_string(n);
  const fs::path script = dir / "expected.py";
  std::ofstream(script) << kExpected;
  EXPECT_EQ(text + "\n", run("/usr/bin/python3 " + script.string() + " " + table));
  // The literal pins the order as well, so the test does not rest on the script alone.
  EXPECT_EQ(text, "3 6 2 4 8");

  // An index number beyond the database's and texts that fill their fields: record order.
  criteria.index = 9;
  // No terminator is left in either field, so the reader has to stop at the field's size.
  std::memset(criteria.start, '0', sizeof criteria.start);
  std::memset(criteria.end, '9', sizeof criteria.end);
  criteria.formula[0] = 0;
  // 0xFF means no sort key; with an unusable index and an empty formula nothing is left to reorder
  // or drop records.
  criteria.sort[0] = 0xFF;
  EXPECT_EQ(processed(criteria), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Nothing matching still hands a list.
  init(&criteria);
  std::strcpy(criteria.formula, "AGE > 1000");
  bool handed = false;
  EXPECT_TRUE(processed(criteria, &handed).empty());
  EXPECT_TRUE(handed);
}

// Another database selected while the module has its own open: the module's record,
// index and files are as they were afterwards.
TEST_F(CriteriaExports, AnotherDatabaseLeavesTheOpenOneAsItWas) {
  std::string other = path.substr(0, path.size() - std::strlen("PEOPLE.KDF")) + "OTHER.KDF";
  ASSERT_EQ(initContext(), 1);
  // CODE is the only field, hence field number 0 in the sort below. The offsets are computed
  // before the database is created, as the records are later filled through recordOffset.
  ASSERT_EQ(addField(kCharacter, "CODE", "", 5, rectOf(100, 100, 1500, 300), 0), 0);
  recomputeRecordOffsets();
  ASSERT_EQ(createDatabase(&c, other), CreateResult::created);
  closeDatabase(&c);
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, other), OpenResult::opened);
  // Written as records 1, 2 and 3, so that the order by CODE (A, B, C) is 2, 1, 3 and cannot be
  // mistaken for record order.
  for (const char* code : {"B", "A", "C"}) {
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    std::memcpy(recordBuffer(&c) + findFieldByName("CODE")->recordOffset, code, 1);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  closeDatabase(&c);
  // The index in use is kept in the definition when the database closes: keep it there
  // first, so that the files hold what the module would write.
  reopen();
  ASSERT_EQ(setCurrentIndex(&c, 2), 0);
  reopen();
  markDatabaseOpen(true);  // the module shows PEOPLE
  ASSERT_EQ(setCurrentIndex(&c, 2), 0);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 4, &removed), 0);
  // Joins the bytes of the files named after PEOPLE, leaving out those of OTHER, so one comparison
  // covers its definition, table and indexes.
  auto people = [&] {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().stem() == "people" || entry.path().stem() == "PEOPLE") all += fileBytes(entry.path().string());
    return all;
  };
  // Taken only after the index and record have been chosen, so that a later difference can come
  // only from the selection.
  const std::string before = people();

  CRITERIA criteria;
  _INITCRITERIA(&criteria);
  criteria.sort[0] = 0;  // CODE
  DWORD count = 0;
  // Called directly and not through the bound pointers, so that it works on the same state as the
  // database opened above.
  HGLOBAL list = _PROCESSCRITERIA(other.c_str(), &criteria, &count);
  ASSERT_NE(list, 0);
  ASSERT_EQ(count, 3u);
  auto* entries = static_cast<const uint32_t*>(GlobalLock(list));
  EXPECT_EQ(std::vector<uint32_t>(entries, entries + count), (std::vector<uint32_t>{2, 1, 3}));
  GlobalUnlock(list);
  _DESTROYRECORDLIST(list);

  // NAME belongs to PEOPLE and not to OTHER, so finding it shows that the field definitions were
  // put back too.
  EXPECT_NE(findFieldByName("NAME"), nullptr);
  EXPECT_EQ(c.currentIndex, 2);
  EXPECT_EQ(c.currentRecord, 4u);
  EXPECT_EQ(c.total, 8u);
  // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
  EXPECT_TRUE(people() == before);
  EXPECT_TRUE(databaseOpen());
  markDatabaseOpen(false);
}

TEST_F(CriteriaExports, RefusedWhileTheModuleDefinesAndTheBlockIsUntouched) {
  // The loaded library's state is its own: the test's copy of the module is put in each
  // mode instead.
  moduleState().module_instance = module;
  std::vector<std::string> shown;
  // Stands in for the user at every message box: it gathers the texts of the box's items and ends
  // it with OK. The lambda captures nothing, as the hook takes a plain function, so the vector
  // comes in through the second argument.
  w16_host_on_modal([](HWND box, void* seen) {
    std::string texts;
    for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      char text[300] = {};
      GetWindowText(item, text, sizeof text);
      texts += text;
    }
    static_cast<std::vector<std::string>*>(seen)->push_back(texts);
    EndDialog(box, IDOK);
    return 1;
  }, &shown);
  CRITERIA criteria;
  _INITCRITERIA(&criteria);
  const CRITERIA before = criteria;
  struct Case { bool define; bool alter; int report; };
  // Three modes with two refused calls each give six boxes: 0 and 1 for define, 2 and 3 for alter,
  // 4 and 5 for report, which is announced as Define mode.
  for (Case k : {Case{true, false, 0}, Case{false, true, 0}, Case{false, false, 2}}) {
    moduleState().define_mode = k.define;
    moduleState().altering = k.alter;
    moduleState().report_mode = k.report;
    // A nonzero start shows that a refusal clears the count.
    DWORD count = 5;
    EXPECT_EQ(_PROCESSCRITERIA(path.c_str(), &criteria, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(_GETCRITERIA(0, path.c_str(), &criteria), 0);
  }
  resetModuleState();
  // The hook holds the address of the local vector, so it is removed before an assertion below can
  // leave the function.
  w16_host_on_modal(nullptr, nullptr);
  EXPECT_EQ(std::memcmp(&before, &criteria, sizeof criteria), 0);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_NE(shown[0].find("while Database module is in Define mode."), std::string::npos) << shown[0];
  EXPECT_NE(shown[2].find("while Database module is in Alter mode."), std::string::npos) << shown[2];
  EXPECT_NE(shown[4].find("in Define mode."), std::string::npos) << shown[4];
}

}  // namespace

