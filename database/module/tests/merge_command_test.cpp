// The Merge command as a user runs it: the file chosen in its dialog, the field match and
// the merge key answered; sources written by python3-dbf (deleted records, memos, DOS
// code page, an address book) and by a script (40,000 records), the result read back.
#include "merge_command.h"

#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../tests/fixture_files.h"
#include "db_lifecycle.h"
#include "engine_slots.h"
#include "form_order.h"
#include "index_table.h"
#include "kdf_file.h"
#include "module_messages.h"
#include "module_state.h"
#include "record_access.h"
#include "record_dialogs.h"
#include "record_entry_ids.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// Answers for the dialogs a command opens, in the order they open. Each test fills the queue
// before it runs the command, answerModal takes one entry per dialog, and TearDown fails the test
// if one is left over.
std::deque<std::function<void(HWND)>> g_actions;
// The texts of every window closed without a queued action: message boxes, and also file or merge
// key dialogs that opened when the queue was empty. A test that expects no complaint therefore
// also notices a dialog it did not plan for.
std::vector<std::string> g_boxes;
std::vector<std::string> g_asked;  // the source fields DBMERGE asked about

// Joins the texts of all direct children without a separator, buttons included, so tests search
// the result for a phrase and do not compare it whole. Each control gives at most 399 characters.
std::string texts(HWND dialog) {
  std::string out;
  for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    char text[400] = {};
    GetWindowText(item, text, sizeof text);
    out += text;
  }
  return out;
}

// Called for each modal window while the command waits in it. The kind is told by the controls
// present: the match heading, the file name edit or the index list; anything else counts as a
// message box. The field match is handled before the queue is looked at, so a queued action never
// reaches it.
int answerModal(HWND window, void*) {
  // The field match: "None" unless an action is queued for it.
  if (GetDlgItem(window, IDC_MATCH_HEADING)) {
    char name[32] = {};
    GetDlgItemText(window, IDC_MATCH_SOURCE, name, sizeof name);
    g_asked.push_back(name);
    SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    return 1;
  }
  const bool dialog = GetDlgItem(window, edt1) || GetDlgItem(window, IDC_INDEX_LIST);
  if (!dialog || g_actions.empty()) {
    g_boxes.push_back(texts(window));
    // A dialog nobody planned for is cancelled, so the command ends instead of waiting; a message
    // box has only to be acknowledged with OK.
    SendMessage(window, WM_COMMAND, dialog ? IDCANCEL : IDOK, 0);
    return 1;
  }
  // Copied and taken off the queue before it runs: pressing OK inside the action may open the next
  // modal window, which enters this function again and must find the following action in front.
  auto action = g_actions.front();
  g_actions.pop_front();
  action(window);
  return 1;
}

// The file dialog: the type (1-based) and the name.
std::function<void(HWND)> choose(const std::string& name, int type = 1) {
  // Captures by value, because the action runs long after the arguments of this call are gone.
  return [=](HWND d) {
    if (type != 1) {
      SendDlgItemMessage(d, cmb1, CB_SETCURSEL, WPARAM(type - 1), 0);
      // CB_SETCURSEL changes the selection without notifying the parent, so the notification a
      // user's click would cause is sent by hand.
      SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
    }
    SetDlgItemText(d, edt1, name.c_str());
    SendMessage(d, WM_COMMAND, IDOK, 0);
  };
}
// The Set Merge Key dialog: the index at that line (0 "Record #").
std::function<void(HWND)> mergeKey(int line) {
  return [=](HWND d) {
    char title[40] = {};
    GetWindowText(d, title, sizeof title);
    // Catches a queue out of step with the dialogs, such as a file choice that was refused and
    // never led to the key dialog.
    EXPECT_STREQ(title, "Set Merge Key");
    SendDlgItemMessage(d, IDC_INDEX_LIST, LB_SETCURSEL, WPARAM(line), 0);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  };
}

// Returns what the command writes to standard output, or an empty string if it cannot be started.
// The exit status is not looked at, so a failing script shows up as missing output in the
// comparison that follows.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Turns an absolute host path into one on drive Z: with backslashes, so /tmp/kvmgAb/src becomes
// Z:\tmp\kvmgAb\src.
std::string dos(const fs::path& host) {
  std::string path = "Z:" + host.string();
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
  return path;
}

// What python3-dbf reads from a table: deleted flag, then the values, one line a record.
const char kRead[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open()
for r in t:
    print(('*' if dbf.is_deleted(r) else ' ') + '|'.join(str(v).strip() if v is not None else '' for v in r))
t.close()
)";

// Gives each test a fresh folder with an empty PEOPLE database: NAME, AGE, BORN and the memo
// NOTES, with one index on NAME. The command runs against the real module and its shared context,
// with answerModal in the user's place.
struct MergeCommand : testing::Test {
  fs::path dir;
  std::string path;
  DBCONTEXT& c = dbContext();
  HINSTANCE util = 0, module = 0;
  HWND host = 0;

  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/kvmgXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    path = dos(dir / "PEOPLE.KDF");
    util = LoadLibrary("KVUTIL");
    // A 16-bit LoadLibrary returns an error code below 32 on failure, so comparing with zero would
    // not be enough; TearDown uses the same limit before freeing.
    ASSERT_GE(util, 32);
    ASSERT_TRUE(_INITUTILLIBRARY(0, (dos(dir) + "\\").c_str(), 0x0A03, 0x0006));
    module = LoadLibrary("KVDBMN");
    ASSERT_GE(module, 32);
    ModuleState& m = moduleState();
    m.module_instance = module;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AGE", "", 3, rectOf(100, 400, 600, 600), 0), 0);
    ASSERT_EQ(addField(kDate, "BORN", "", 8, rectOf(100, 700, 1200, 900), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(100, 1000, 3000, 2000), 0), 0);
    // Done after the last field is added, since append and stored address the record buffer
    // through each field's recordOffset.
    recomputeRecordOffsets();
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "PEOPLE"), 0);
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    // The new database is closed and opened again, so that the tests work on a definition read
    // back from disk and not on the one just built in memory.
    closeDatabase(&c);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
    buildFormOrder(&c);
    installRecordEntryHooks();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "mergeHost";
    // The result is not checked: the class is never unregistered here, so it may already exist
    // when several tests share one process.
    RegisterClass(&wc);
    host = CreateWindow("mergeHost", "Database", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, 0, 0, 0, nullptr);
    m.database_window = host;
    g_actions.clear();
    g_boxes.clear();
    g_asked.clear();
    w16_host_on_modal(answerModal, nullptr);
  }
  // Runs even when an ASSERT ended SetUp early, hence the tests on the window and library handles.
  // The window and the database go before the libraries, and KVDBMN before the KVUTIL library that
  // was loaded ahead of it.
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    EXPECT_TRUE(g_actions.empty()) << "actions left for dialogs that never opened";
    if (host) DestroyWindow(host);
    closeDatabase(&c);
    discardContext();
    takeModuleMessages();
    resetModuleState();
    if (module >= 32) FreeLibrary(module);
    _DESTROYUTILLIBRARY(0);
    if (util >= 32) FreeLibrary(util);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Writes one record straight through the record buffer. The buffer is blanked first, so NOTES
  // stays without a memo and shorter names are padded. The name must fit the 10 bytes of NAME, as
  // nothing here checks it; an age of 5 is stored right-aligned as two blanks and a 5.
  void append(const char* name, int age) {
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, name, std::strlen(name));
    char text[8];
    std::snprintf(text, sizeof text, "%3d", age);
    std::memcpy(recordBuffer(&c) + findFieldByName("AGE")->recordOffset, text, 3);
    std::memcpy(recordBuffer(&c) + findFieldByName("BORN")->recordOffset, "19700101", 8);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  void python(const std::string& script, const fs::path& in) {
    const fs::path file = dir / "make.py";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before Python starts.
    std::ofstream(file) << script;
    // The script runs inside the given folder, so the relative file names it uses land there. A
    // non-zero exit fails the test at once.
    ASSERT_EQ(std::system(("cd " + in.string() + " && /usr/bin/python3 " + file.string()).c_str()), 0);
  }
  // The open database's table as python3-dbf reads it.
  std::string table() {
    // The reader is another process and sees only what has reached the file, so the table is
    // flushed first.
    EXPECT_EQ(flushTable(&c), 0);
    std::ofstream(dir / "read.py") << kRead;
    // The host tells upper from lower case, so the table is looked for among the folder's entries
    // without regard to case.
    for (const auto& e : fs::directory_iterator(dir))
      if (strcasecmp(e.path().filename().c_str(), "PEOPLE.DBF") == 0)
        return run("/usr/bin/python3 " + (dir / "read.py").string() + " " + e.path().string());
    return {};
  }
  // Makes the record current and returns the field's raw bytes with only trailing blanks removed.
  // Leading blanks stay, so a right-aligned number keeps its padding.
  std::string stored(uint32_t n, const char* field) {
    uint8_t removed = 0;
    EXPECT_EQ(gotoRecord(&c, n, &removed), 0);
    const FIELDOBJ* f = findFieldByName(field);
    std::string value(recordBuffer(&c) + f->recordOffset, fieldDef(f->fieldNumber)->width);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
  }
};

// One record is already there and three are merged, which makes a total of 4. Jones comes over
// with its deleted flag, so only 3 are active. BORN has no source and stays blank in the merged
// records.
TEST_F(MergeCommand, ADbaseTableWithDeletedRecordsAndMemos) {
  append("Adams", 5);
  fs::create_directories(dir / "src");
  python(R"(
import dbf
t = dbf.Table('SRC.DBF', 'name C(10); age N(3,0); notes M; extra C(5)', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Smith', 40, 'Memo one', 'x'))
t.append(('Jones', 30, 'Gone', 'y'))
t.append(('Brown', 25, '', 'z'))
dbf.delete(t[1])
t.close()
)",
         dir / "src");
  // The file was written as SRC.DBF and is named here in lower case, so this also shows that the
  // choice need not match the host's spelling.
  g_actions.push_back(choose(dos(dir / "src" / "src.dbf")));
  g_actions.push_back(mergeKey(0));
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  // EXTRA has no namesake: asked for until BORN is filled, which "None" never does.
  EXPECT_EQ(g_asked, std::vector<std::string>{"EXTRA"});
  // The streamed text is evaluated only when the check fails, so reading the first entry of an
  // empty vector cannot happen.
  EXPECT_TRUE(g_boxes.empty()) << g_boxes[0];
  EXPECT_EQ(c.total, 4u);
  EXPECT_EQ(c.active, 3u);
  EXPECT_EQ(table(), " Adams|5|1970-01-01|\n"
                     " Smith|40||Memo one\n"
                     "*Jones|30||Gone\n"
                     " Brown|25||\n");
}

TEST_F(MergeCommand, AnotherDatabase) {
  append("Smith", 40);
  append("Adams", 5);
  // The copies below are made by the host from the files, so the two records must be in them
  // first.
  ASSERT_EQ(flushTable(&c), 0);
  // Another database of the same definition: this one's files under another name.
  fs::create_directories(dir / "other");
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && strncasecmp(e.path().filename().c_str(), "PEOPLE.", 7) == 0)
      fs::copy_file(e.path(), dir / "other" / ("OTHER" + e.path().extension().string()));
  g_actions.push_back(choose(dos(dir / "other" / "OTHER.KDF")));
  g_actions.push_back(mergeKey(0));
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  EXPECT_TRUE(g_asked.empty());
  EXPECT_EQ(table(), " Smith|40|1970-01-01|\n"
                     " Adams|5|1970-01-01|\n"
                     " Smith|40|1970-01-01|\n"
                     " Adams|5|1970-01-01|\n");
}

// An index that refuses the merged records' keys is made again from the table, so that
// the index on disk holds every record once the database is opened again.
TEST_F(MergeCommand, IndexesThatRefusedTheKeysAreMadeAgain) {
  append("Smith", 40);
  append("Adams", 5);
  ASSERT_EQ(flushTable(&c), 0);
  fs::create_directories(dir / "other");
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && strncasecmp(e.path().filename().c_str(), "PEOPLE.", 7) == 0)
      fs::copy_file(e.path(), dir / "other" / ("OTHER" + e.path().extension().string()));
  // The name index's engine slot closed under it: every key added to it fails.
  ASSERT_EQ(_DBICLOSE(indexDesc(1)->index, indexSlots()), DB_OK);
  g_actions.push_back(choose(dos(dir / "other" / "OTHER.KDF")));
  g_actions.push_back(mergeKey(0));
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  // Boxes are not forbidden as such; only one that mentions the indexes would mean that the
  // rebuilding failed.
  for (const std::string& box : g_boxes) EXPECT_EQ(box.find("Indexes"), std::string::npos) << box;
  // Closing and opening again makes the walk below read the rebuilt index from disk, and gives the
  // index a working slot again.
  ASSERT_TRUE(closeDatabase(&c));
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
  ASSERT_EQ(c.total, 4u);
  INDEXDESC* d = indexDesc(1);
  ASSERT_TRUE(d && d->index);
  std::vector<std::string> names;
  std::vector<DWORD> records;
  char key[kKeyBytes];
  DWORD rec = 0;
  // Rewinding puts the index before its first key; the loop then receives the keys in index order
  // until the engine returns something other than DB_OK.
  ASSERT_EQ(_DBREWIND(d->index, indexSlots()), DB_OK);
  while (_DBNKEY(d->index, key, &rec, indexSlots()) == DB_OK) {
    // The key is a fixed number of bytes padded with blanks, so its length is taken from the
    // descriptor and not from a terminator.
    std::string name(key, d->keyLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
    records.push_back(rec);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ADAMS", "ADAMS", "SMITH", "SMITH"}));
  // The order among equal keys is left open, so the record numbers are sorted. The check then
  // proves that each of the 4 records is in the index exactly once.
  std::sort(records.begin(), records.end());
  EXPECT_EQ(records, (std::vector<DWORD>{1, 2, 3, 4}));
}

TEST_F(MergeCommand, ADosTableComesOverFromItsCodePage) {
  fs::create_directories(dir / "src");
  python(R"(
import dbf
t = dbf.Table('SRC.DBF', 'name C(10); notes M', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Müller', 'Straße'))
t.close()
)",
         dir / "src");
  // As a DOS dBase file (type 3) the OEM bytes become ANSI; as another type they stay.
  struct Case {
    int type;
    const char* name;
  };
  // The letter ü is byte 81 in code page 437 and FC in ANSI. Both runs add to the same database,
  // so the record just merged is the one numbered by the current total.
  for (const Case& k : {Case{3, "M\xFCller"}, Case{1, "M\x81ller"}}) {
    g_actions.push_back(choose(dos(dir / "src" / "SRC.DBF"), k.type));
    g_actions.push_back(mergeKey(0));
    EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
    EXPECT_EQ(stored(c.total, "NAME"), k.name) << k.type;
  }
  uint8_t removed = 0;
  // Record 1 came from the type 3 run, so its memo must be converted too: ß is E1 in code page 437
  // and DF in ANSI. The record has to be current before its memo is read.
  ASSERT_EQ(gotoRecord(&c, 1, &removed), 0);
  ASSERT_EQ(readMemo(&c, findFieldByName("NOTES")), 0);
  // The literal is split because a hex escape takes every hex digit that follows; unsplit, the e
  // would become part of the number.
  EXPECT_STREQ(memoBuffer(&c), "Stra\xDF" "e");
}

// Smith is found through the NAME index and rewritten in place as record 1, Adams is untouched,
// and Zed, which has no match, is appended as record 3.
TEST_F(MergeCommand, AMergeKeyReplacesTheRecordsItFinds) {
  append("Smith", 40);
  append("Adams", 5);
  fs::create_directories(dir / "src");
  python(R"(
import dbf
t = dbf.Table('SRC.DBF', 'name C(10); age N(3,0)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Smith', 41))
t.append(('Zed', 9))
t.close()
)",
         dir / "src");
  g_actions.push_back(choose(dos(dir / "src" / "SRC.DBF")));
  g_actions.push_back(mergeKey(1));  // NAME
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  // Smith's record replaced: BORN and NOTES, which no source field fills, are blank.
  EXPECT_EQ(table(), " Smith|41||\n"
                     " Adams|5|1970-01-01|\n"
                     " Zed|9||\n");
  // The index used to look up the merge key does not stay behind as the database's current index.
  EXPECT_EQ(c.currentIndex, 0);
}

TEST_F(MergeCommand, TheDatabaseItselfIsRefusedHoweverItIsNamed) {
  append("Smith", 40);
  // The link stands beside the test folder and not in it, so TearDown does not reach it and the
  // test removes it at its end. Going through it gives the same file a different path.
  fs::create_symlink(dir, dir.string() + "L");
  const std::vector<std::string> spellings = {dos(dir / "people.kdf"), dos(fs::path(dir.string() + "L") / "PEOPLE.KDF")};
  for (const std::string& name : spellings) {
    g_boxes.clear();
    // Only the file choice is queued: the refusal comes before a merge key is asked for. Had that
    // dialog opened, it would have been recorded as a second box.
    g_actions.push_back(choose(name));
    EXPECT_FALSE(mergeCommand(dos(dir) + "\\"));
    ASSERT_EQ(g_boxes.size(), 1u) << name;
    EXPECT_NE(g_boxes[0].find("ERROR -- A Database May Not Be Merged With Itself."), std::string::npos) << g_boxes[0];
    EXPECT_EQ(c.total, 1u);
  }
  fs::remove(dir.string() + "L");
}

// The chosen ADF file holds no table, only a few words; the record comes from ADDRESS.DBF beside
// it. MERGE and PHONE match no field of the target, so both are asked about, and NAME is filled by
// its namesake.
TEST_F(MergeCommand, AnAddressBookMergesItsTable) {
  fs::create_directories(dir / "book");
  python(R"(
import dbf
t = dbf.Table('ADDRESS.DBF', 'merge C(1); name C(10); phone C(12)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('', 'Carter', '555-0100'))
t.close()
open('ADDRESS.ADF', 'wb').write(b'address book')
)",
         dir / "book");
  g_actions.push_back(choose(dos(dir / "book" / "Address.ADF"), 2));
  g_actions.push_back(mergeKey(0));
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  EXPECT_EQ(g_asked, (std::vector<std::string>{"MERGE", "PHONE"}));
  EXPECT_EQ(c.total, 1u);
  EXPECT_EQ(stored(1, "NAME"), "Carter");
}

// Each source fails before a merge key is asked for and leaves the target empty. The second table
// is itself readable, but its memo file has been deleted, which must stop the merge with a message
// of its own.
TEST_F(MergeCommand, WhatCannotBeReadIsSaid) {
  fs::create_directories(dir / "src");
  python(R"(
import dbf, os
t = dbf.Table('MEMO.DBF', 'name C(10); notes M', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Smith', 'text'))
t.close()
os.remove('MEMO.DBT')
open('BAD.DBF', 'wb').write(b'not a table')
)",
         dir / "src");
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {{"BAD.DBF", "Unable to Open Merge File"}, {"MEMO.DBF", "Unable to Open Memo File"}};
  for (const Case& k : cases) {
    g_boxes.clear();
    g_actions.push_back(choose(dos(dir / "src" / k.file)));
    EXPECT_FALSE(mergeCommand(dos(dir) + "\\"));
    ASSERT_EQ(g_boxes.size(), 1u) << k.file;
    EXPECT_NE(g_boxes[0].find(k.message), std::string::npos) << g_boxes[0];
    EXPECT_EQ(c.total, 0u);
  }
}

// 40,000 records written by a script: the merge takes them all, numbers past 32,767 kept.
TEST_F(MergeCommand, FortyThousandRecords) {
  fs::create_directories(dir / "src");
  // The library only creates the empty table; the records are put together as bytes for speed.
  // Each is 14 bytes long: a blank deleted flag, 10 for the name and 3 for the age. The record
  // count in the header is then set to match.
  python(R"(
import dbf, struct
t = dbf.Table('BIG.DBF', 'name C(10); age N(3,0)', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.close()
data = bytearray(open('BIG.DBF', 'rb').read())
header, length = struct.unpack_from('<HH', data, 8)
body = bytearray()
for n in range(1, 40001):
    body += b' ' + ('N%05d' % n).ljust(10).encode() + ('%3d' % (n % 100)).encode()
data = data[:header] + body + b'\x1a'
struct.pack_into('<I', data, 4, 40000)
open('BIG.DBF', 'wb').write(data)
)",
         dir / "src");
  g_actions.push_back(choose(dos(dir / "src" / "BIG.DBF")));
  g_actions.push_back(mergeKey(0));
  EXPECT_TRUE(mergeCommand(dos(dir) + "\\"));
  EXPECT_EQ(c.total, 40000u);
  EXPECT_EQ(c.active, 40000u);
  // The first record number that no longer fits a signed 16-bit integer; a count cut to that size
  // would find another name or none.
  EXPECT_EQ(stored(32768, "NAME"), "N32768");
  // 40000 modulo 100 is 0, written in three places, and stored keeps the two leading blanks.
  EXPECT_EQ(stored(40000, "AGE"), "  0");
  const std::string read = table();
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 40000);
  EXPECT_NE(read.find(" N39999|99||\n"), std::string::npos);
}

}  // namespace

