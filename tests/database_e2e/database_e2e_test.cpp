// The database module as a user keeps records with it: the real frame, keys typed into the
// record entry, the file dialogs and message boxes answered as a user answers them, and
// the files read back by independent tools (python3-dbf, dbfread, perl's XBase::Index).
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <w16/commdlg.h>
#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "db_context.h"
#include "db_lifecycle.h"
#include "database_frame_fixture.h"
#include "frame/module_calls.h"
#include "index_table.h"
#include "kdf_file.h"
#include "record_access.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

using namespace database_e2e;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr char kReadRecords[] = R"(
import sys, dbf, dbfread
def show(v):
    if v is None: return "None"
    if isinstance(v, str): return v.rstrip()
    if hasattr(v, "isoformat"): return v.isoformat()
    return repr(v)
t = dbfread.DBF(sys.argv[1], load=True)
for r in t.records: print("dbfread|" + "|".join(show(v) for v in r.values()))
d = dbf.Table(sys.argv[1])
d.open()
for r in d: print("dbf|%d|" % (1 if dbf.is_deleted(r) else 0) + "|".join(show(v) for v in r))
d.close()
)";

constexpr char kWalkIndex[] = R"(
use XBase::Index;
my $index = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $record) = $index->fetch) { $key =~ s/\s+$//; print "$key\n"; }
)";

struct Person {
  std::string name, amount, born, member, notes;
};

// Twenty people: dates in 1993 and 2005, one cleared, some memos.
std::vector<Person> twentyPeople() {
  std::vector<Person> people;
  const char* names[] = {"Quinn", "Adams", "Baker", "Nolan", "Ellis", "Fox",   "Grant", "Hale", "Irwin", "Jones",
                         "Klein", "Lopez", "Moore", "Drake", "Owens", "Price", "Chase", "Reyes", "Stone", "Tate"};
  for (int i = 0; i < 20; ++i) {
    Person p;
    p.name = names[i];
    p.amount = std::to_string(10 + i) + ".5";
    p.born = i % 2 ? std::to_string(1 + i % 12) + "/" + std::to_string(1 + i) + "/2005"
                   : std::to_string(1 + i % 12) + "/" + std::to_string(1 + i) + "/93";
    if (i == 7) p.born = "";  // cleared
    p.member = i % 3 ? "T" : "F";
    if (i % 4 == 0) p.notes = "Notes of " + p.name;
    people.push_back(p);
  }
  return people;
}

std::string storedDate(const std::string& typed) {
  if (typed.empty()) return "None";
  int m = 0, d = 0, y = 0;
  std::sscanf(typed.c_str(), "%d/%d/%d", &m, &d, &y);
  if (y < 100) y += 1900;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

class DatabaseEndToEnd : public DatabaseFrame {
 protected:
  DatabaseEndToEnd() : DatabaseFrame("KE") {}
  void SetUp() override {
    DatabaseFrame::SetUp();
    g_answers.cancel_unanswered = false;
  }

  // The definition of the people database, made as the designer makes it.
  void definePeople() {
    ASSERT_EQ(initContext(), 1);
    auto rect = [](int top) { return RECT{1440, int16_t(top), 4320, int16_t(top + 300)}; };
    ASSERT_EQ(addField(kCharacter, "NAME", "", 20, rect(200), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AMOUNT", "AMOUNT>=0", 8, rect(600), 2), 0);
    findFieldByName("AMOUNT")->qualifierKind = 1;
    ASSERT_EQ(addField(kDate, "BORN", "", 8, rect(1000), 0), 0);
    ASSERT_EQ(addField(kLogical, "MEMBER", "", 1, rect(1400), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rect(1800), 0), 0);
    recomputeRecordOffsets();
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "PEOPLE"), 0);
    ASSERT_EQ(createDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), CreateResult::created);
    closeDatabase(&dbContext());
    discardContext();
  }

  // Records of the people database written by the core, as another session would have
  // typed them: for each record its fields' texts, the other fields blank.
  using Values = std::vector<std::pair<const char*, std::string>>;
  void writePeople(const std::vector<Values>& records) {
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), OpenResult::opened);
    DBCONTEXT& c = dbContext();
    for (const Values& r : records) {
      std::memset(recordBuffer(&c), ' ', c.recordLength);
      for (const auto& [field, text] : r)
        std::memcpy(recordBuffer(&c) + findFieldByName(field)->recordOffset, text.data(), text.size());
      ASSERT_EQ(writeRecord(&c, 1), 0);
    }
    closeDatabase(&c);
    discardContext();
  }

  // The definition typed as a user types it: Ctrl+N, Create Field (Ctrl+Shift+C) five
  // times with the Define Field and Position dialogs filled by keys, End Alter (Alt+A),
  // Yes, the name in Save As and the index on NAME in Create Indexes.
  void defineByKeyboard() {
    struct FieldKeys {
      const char* name;
      const char* type;  // the first letter selects the type in its list
      const char* size;
      const char* decimals;
      const char* qualifier;
      const char* vertical;
    };
    const FieldKeys fields[] = {{"NAME", "", "20", nullptr, "", "0.3in"},
                                {"AMOUNT", "N", "8", "2", "AMOUNT>=0", "0.7in"},
                                {"BORN", "D", nullptr, nullptr, "", "1.1in"},
                                {"MEMBER", "L", nullptr, nullptr, "", "1.5in"},
                                {"NOTES", "M", nullptr, nullptr, "", "1.9in"}};
    key('N', W16_MOD_CTRL);
    for (const FieldKeys& f : fields) {
      // The dialog's mnemonics reach each box, whichever boxes the type disables.
      g_answers.dialogs.push_back([f](HWND) {
        w16_host_type(f.name);
        if (*f.type) {
          w16_host_key('T', W16_MOD_ALT);
          w16_host_type(f.type);
        }
        if (f.size) {
          w16_host_key('S', W16_MOD_ALT);
          w16_host_type(f.size);
        }
        if (f.decimals) {
          w16_host_key(VK_TAB, 0);
          w16_host_type(f.decimals);
        }
        if (*f.qualifier) {
          w16_host_key('Q', W16_MOD_ALT);
          w16_host_type(f.qualifier);
        }
        w16_host_key(VK_RETURN, 0);
      });
      g_answers.dialogs.push_back([f](HWND) {
        w16_host_type("1in");
        w16_host_key('V', W16_MOD_ALT);
        w16_host_type(f.vertical);
        w16_host_key(VK_RETURN, 0);
      });
      key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
    }
    g_answers.dialogs.push_back([](HWND) {
      w16_host_type("people");
      w16_host_key(VK_RETURN, 0);
    });
    g_answers.dialogs.push_back([](HWND) {
      w16_host_key(VK_DOWN, 0);  // the first index: NAME
      w16_host_key(VK_RETURN, 0);
    });
    g_answers.buttons = {IDYES};  // Save This Definition?
    g_answers.next_button = 0;
    key('A', W16_MOD_ALT);
    g_answers.buttons.clear();
  }

  void type(const std::string& text) {
    if (text.empty()) {
      key(VK_DELETE);  // the field's text is selected on arrival: cleared
      return;
    }
    step([text] { w16_host_type(text.c_str()); });
  }
  void openPeople() {
    g_answers.dialogs.push_back([](HWND d) { typeName(d, "people"); });
    key('O', W16_MOD_CTRL);
  }
  // A database file by its DOS name, whatever case the host gave it.
  std::string file(const std::string& name) const {
    for (const auto& e : fs::directory_iterator(data_))
      if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) return e.path().string();
    return data_ + "/" + name;
  }
  bool exists(const std::string& name) const { return fs::exists(file(name)); }
  std::string records() { return run("/usr/bin/python3 -c '" + std::string(kReadRecords) + "' " + file("PEOPLE.DBF")); }
  std::string checksums() {
    std::string all;
    for (const char* e : {"KDF", "DBF", "DBT", "NX1"}) all += fileBytes(file(std::string("PEOPLE.") + e));
    return all;
  }
};

TEST_F(DatabaseEndToEnd, DefineTypeFindGoToRemovePurgeAndDelete) {
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  defineByKeyboard();
  ASSERT_EQ(g_answers.boxes, std::vector<std::string>{"Save This Definition?"});
  g_answers.boxes.clear();
  ASSERT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  char title[80] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");

  const std::vector<Person> people = twentyPeople();
  for (size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    // Every field is selected when the caret arrives: typing replaces it.
    type(p.name);
    key(VK_TAB);
    type(p.amount);
    key(VK_TAB);
    type(p.born);
    key(VK_TAB);
    type(p.member);
    key(VK_TAB);
    type(p.notes);
    if (i + 1 < people.size()) key('A', W16_MOD_CTRL);
  }
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];

  // The tools read exactly what was typed.
  const std::string read = records();
  system(("ls -la " + data_ + " >&2").c_str());
  std::vector<std::string> expected;
  for (const Person& p : people) {
    char amount[16];
    std::snprintf(amount, sizeof amount, "%.1f", std::atof(p.amount.c_str()));
    expected.push_back("dbfread|" + p.name + "|" + amount + "|" + storedDate(p.born) + "|" +
                       (p.member == "T" ? "True" : "False") + "|" + (p.notes.empty() ? "None" : p.notes));
  }
  for (const std::string& line : expected) EXPECT_NE(read.find(line + "\n"), std::string::npos) << line << "\n" << read;
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 40) << read;
  // The reader knows the index by its usual extension.
  fs::copy_file(file("PEOPLE.NX1"), data_ + "/names.ndx", fs::copy_options::overwrite_existing);
  const std::string walked = run("/usr/bin/perl -e '" + std::string(kWalkIndex) + "' " + data_ + "/names.ndx");
  std::vector<std::string> names;
  for (const Person& p : people) names.push_back(p.name);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  std::string sorted;
  for (const std::string& n : names) {
    std::string upper = n;
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    sorted += upper + "\n";
  }
  EXPECT_EQ(walked, sorted);

  // Opened again by name; stepping through every record changes no file.
  g_answers.boxes.clear();
  openPeople();
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");
  const std::string before = checksums();
  for (int i = 0; i < 22; ++i) key(VK_NEXT, W16_MOD_CTRL);
  EXPECT_EQ(checksums(), before);

  // Find with a wildcard; Find Next finds no other and asks to start again: Yes finds it
  // from the beginning.
  g_answers.dialogs.push_back([](HWND d) {
    SendDlgItemMessage(d, 200, LB_SETCURSEL, 0, 0);  // NAME
    SetDlgItemText(d, 201, "Dr*");
    SendMessage(d, WM_COMMAND, 202, 0);
  });
  key(VK_HOME, W16_MOD_CTRL);  // Find looks after the current record
  key('F', W16_MOD_CTRL);
  char found[64] = {};
  GetWindowText(GetFocus(), found, sizeof found);
  EXPECT_STREQ(found, "Drake");
  g_answers.boxes.clear();
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key('X', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_EQ(g_answers.boxes[0].rfind("Record was not found.", 0), 0u) << g_answers.boxes[0];
  GetWindowText(GetFocus(), found, sizeof found);
  EXPECT_STREQ(found, "Drake");
  g_answers.buttons.clear();

  // Go To 7.
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 201, "7");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('G', W16_MOD_CTRL);
  HWND focus = GetFocus();
  char text[64] = {};
  GetWindowText(focus, text, sizeof text);
  EXPECT_STREQ(text, "Grant");

  // Editing the amount does not grow the memo file; -5 is refused once by the qualifier.
  const size_t memoSize = fileBytes(file("PEOPLE.DBT")).size();
  key(VK_TAB);
  type("99");
  key(VK_TAB);
  key(VK_NEXT, W16_MOD_CTRL);
  EXPECT_EQ(fileBytes(file("PEOPLE.DBT")).size(), memoSize);
  key(VK_PRIOR, W16_MOD_CTRL);
  key(VK_TAB);
  g_answers.boxes.clear();
  type("-5");
  key(VK_TAB);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_NE(g_answers.boxes[0].find("Failed Qualifier"), std::string::npos) << g_answers.boxes[0];
  type("5");
  key(VK_TAB);

  // Remove it (Yes) and Unremove Last: it is back, with its new amount.
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key(VK_BACK, W16_MOD_CTRL);
  key(VK_BACK, W16_MOD_ALT);
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_NE(records().find("dbf|0|Grant|5.0|"), std::string::npos) << records();

  // Removed again: the tools see it deleted; Purge leaves 19.
  openPeople();
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 201, "7");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('G', W16_MOD_CTRL);
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key(VK_BACK, W16_MOD_CTRL);
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_NE(records().find("dbf|1|Grant|5.0|"), std::string::npos) << records();
  openPeople();
  g_answers.buttons = {IDOK};
  g_answers.next_button = 0;
  key('P', W16_MOD_ALT);
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  const std::string purged = records();
  EXPECT_EQ(std::count(purged.begin(), purged.end(), '\n'), 38) << purged;
  EXPECT_EQ(purged.find("Grant"), std::string::npos);

  // File Delete refuses a file that is no database and deletes every file of one.
  std::ofstream(data_ + "/OTHER.KDF") << "not a database";
  g_answers.boxes.clear();
  g_answers.buttons = {IDOK, IDYES};
  g_answers.next_button = 0;
  g_answers.dialogs.push_back([](HWND d) {
    typeName(d, "other.kdf");
    typeName(d, "people.kdf");
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  key('D', W16_MOD_CTRL);
  EXPECT_TRUE(exists("OTHER.KDF"));
  for (const char* e : {"KDF", "DBF", "DBT", "NX1", "RP0"}) EXPECT_FALSE(exists(std::string("PEOPLE.") + e)) << e;
}

// The strip's record buttons, as the frame shows them: enabled or not, and not blank.
bool stripButtonEnabled(WORD command) {
  HWND strip = frame::state().control_strip;
  HWND button = HWND(SendMessage(strip, WM_COMMAND, command, MAKELONG(0, STRIP_GETWINDOW)));
  return button && IsWindowEnabled(button);
}

int distinctColours(WORD command) {
  HWND strip = frame::state().control_strip;
  HWND button = HWND(SendMessage(strip, WM_COMMAND, command, MAKELONG(0, STRIP_GETWINDOW)));
  RECT r{};
  GetWindowRect(button, &r);
  std::vector<DWORD> seen;
  for (int y = r.top + 3; y < r.bottom - 3; ++y)
    for (int x = r.left + 3; x < r.right - 3; ++x) {
      const DWORD p = w16_host_pixel(x, y);
      if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
    }
  return int(seen.size());
}

TEST_F(DatabaseEndToEnd, AutoloadStripEndsAndExitWithAnEdit) {
  definePeople();
  // Three records, made by the core as another session would have typed them.
  ASSERT_NO_FATAL_FAILURE(writePeople({{{"NAME", "Ann"}}, {{"NAME", "Bob"}}, {{"NAME", "Cyd"}}}));
  std::ofstream(dir_ + "/kaveldor.ini", std::ios::app) << "[AUTOLOAD]\nDBNAME=" << dos_ << "\\PEOPLE.KDF\n";
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  w16_host_pump();
  char title[80] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");  // opened by AUTOLOAD

  key(VK_HOME, W16_MOD_CTRL);
  EXPECT_FALSE(stripButtonEnabled(7206));  // first
  EXPECT_FALSE(stripButtonEnabled(7209));  // previous
  EXPECT_TRUE(stripButtonEnabled(7208));   // next
  EXPECT_TRUE(stripButtonEnabled(7207));   // last
  key(VK_NEXT, W16_MOD_CTRL);
  EXPECT_TRUE(stripButtonEnabled(7206));
  EXPECT_TRUE(stripButtonEnabled(7208));
  key(VK_END, W16_MOD_CTRL);
  EXPECT_TRUE(stripButtonEnabled(7209));
  EXPECT_FALSE(stripButtonEnabled(7208));
  EXPECT_FALSE(stripButtonEnabled(7207));
  for (WORD command : {7206, 7207, 7208, 7209}) EXPECT_GE(distinctColours(command), 2) << command;

  // An invalid field refuses the exit; a valid edit is saved by it.
  key(VK_TAB);
  key(VK_TAB);
  type("2/30/93");
  g_answers.boxes.clear();
  EXPECT_FALSE(frame::query_close());
  EXPECT_FALSE(g_answers.boxes.empty());
  type("2/28/93");
  EXPECT_TRUE(frame::query_close());
  EXPECT_NE(records().find("dbf|0|Cyd|0.0|1993-02-28|"), std::string::npos) << records();
}

// Remove Records (Ctrl+R) by a formula removes exactly the records it selects, as the
// tools read the table; Unremove Records (Ctrl+U) with no formula restores them all.
TEST_F(DatabaseEndToEnd, RemoveAndUnremoveRecordsByFormula) {
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  defineByKeyboard();
  g_answers.boxes.clear();
  const std::vector<Person> people = twentyPeople();
  for (size_t i = 0; i < people.size(); ++i) {
    type(people[i].name);
    key(VK_TAB);
    type(people[i].amount);
    if (i + 1 < people.size()) key('A', W16_MOD_CTRL);
  }
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  openPeople();

  std::string title;
  g_answers.dialogs.push_back([&](HWND d) {
    char text[80] = {};
    GetWindowText(d, text, sizeof text);
    title = text;
    SetDlgItemText(d, 226, "AMOUNT > 25");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('R', W16_MOD_CTRL);
  EXPECT_EQ(title, "Remove Records");
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  std::string read = records();
  for (size_t i = 0; i < people.size(); ++i) {
    const std::string removed = (std::atof(people[i].amount.c_str()) > 25 ? "dbf|1|" : "dbf|0|") + people[i].name + "|";
    EXPECT_NE(read.find(removed), std::string::npos) << removed << "\n" << read;
  }

  openPeople();
  g_answers.dialogs.push_back([&](HWND d) {
    char text[80] = {};
    GetWindowText(d, text, sizeof text);
    title = text;
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('U', W16_MOD_CTRL);
  EXPECT_EQ(title, "Unremove Records");
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  read = records();
  EXPECT_EQ(read.find("dbf|1|"), std::string::npos) << read;
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 40) << read;
}

// The list view as a user works it: Ctrl+L lists every record, the keys move the selection
// and the current record with it, Enter edits the selected record and Escape goes back to
// the one before; Alt+L chooses two columns and criteria by a formula and View lists them;
// Go To a record the list does not show says so.
TEST_F(DatabaseEndToEnd, ListViewByKeys) {
  definePeople();
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), OpenResult::opened);
  const char* names[] = {"Ann", "Bob", "Cyd", "Dee", "Eve"};
  for (int i = 0; i < 5; ++i) {
    DBCONTEXT& c = dbContext();
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, names[i], 3);
    char amount[16];
    std::snprintf(amount, sizeof amount, "%8.2f", 10.0 + i);
    std::memcpy(recordBuffer(&c) + findFieldByName("AMOUNT")->recordOffset, amount, 8);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  closeDatabase(&dbContext());
  discardContext();
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  openPeople();
  auto focusText = [] {
    char text[64] = {};
    GetWindowText(GetFocus(), text, sizeof text);
    return std::string(text);
  };
  auto line = [](HWND list, int i) {
    return std::string(reinterpret_cast<const char*>(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)));
  };
  EXPECT_EQ(focusText(), "Ann");
  key(VK_NEXT, W16_MOD_CTRL);  // Bob is current

  key('L', W16_MOD_CTRL);
  HWND list = GetDlgItem(window, 9);
  ASSERT_NE(list, 0);
  EXPECT_EQ(GetFocus(), list);
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 7);
  EXPECT_EQ(line(list, 0).substr(0, 25), " rec# | NAME             ");
  EXPECT_EQ(line(list, 3).substr(0, 11), "   2)   Bob");
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 3);  // Bob's line
  EXPECT_TRUE(g_answers.boxes.empty());

  key(VK_DOWN);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);
  key(VK_HOME, W16_MOD_CTRL);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(stripButtonEnabled(7209));  // previous, on the first record line
  EXPECT_TRUE(stripButtonEnabled(7208));
  key(VK_END, W16_MOD_CTRL);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 6);
  EXPECT_FALSE(stripButtonEnabled(7208));
  key(VK_PRIOR, W16_MOD_CTRL);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);

  // Enter on a heading line does nothing; on a record line it edits that record.
  SendMessage(list, LB_SETCURSEL, 1, 0);
  key(VK_RETURN);
  EXPECT_EQ(GetDlgItem(window, 9), list);
  key(VK_DOWN);
  key(VK_DOWN);
  key(VK_RETURN);
  EXPECT_EQ(GetDlgItem(window, 9), HWND(0));
  EXPECT_EQ(focusText(), "Bob");

  // Escape goes back to the record current before the list.
  key('L', W16_MOD_CTRL);
  list = GetDlgItem(window, 9);
  key(VK_END, W16_MOD_CTRL);
  key(VK_ESCAPE);
  EXPECT_EQ(GetDlgItem(window, 9), HWND(0));
  EXPECT_EQ(focusText(), "Bob");

  // Define List View: Remove All, AMOUNT and NAME, criteria AMOUNT <> 11 (all but Bob), View.
  g_answers.dialogs.push_back([](HWND d) {
    SendMessage(d, WM_COMMAND, 104, 0);
    for (const char* name : {"AMOUNT", "NAME"}) {
      SendDlgItemMessage(d, 100, LB_SELECTSTRING, WPARAM(-1), LPARAM(name));
      SendMessage(d, WM_COMMAND, 102, 0);
    }
    SendMessage(d, WM_COMMAND, 105, 0);
    SendMessage(d, WM_COMMAND, 107, 0);
  });
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 226, "AMOUNT <> 11");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('L', W16_MOD_ALT);
  ASSERT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  list = GetDlgItem(window, 9);
  ASSERT_NE(list, 0);
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(line(list, 0), " rec# |   AMOUNT | NAME                 |");
  EXPECT_EQ(line(list, 3), "   3)      12.00   Cyd" + std::string(19, ' '));
  EXPECT_EQ(line(list, 3).size(), line(list, 0).size());
  EXPECT_TRUE(exists("PEOPLE.LV0"));

  // Go To a record that is not listed.
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 201, "2");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('G', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_EQ(g_answers.boxes[0], "Record was not found in List View.");
  g_answers.dialogs.push_back([](HWND d) {
    SetDlgItemText(d, 201, "4");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  key('G', W16_MOD_CTRL);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 4);

  // Find selects the line of the record found; a record the list does not show is
  // searched past, and with no other the search asks to start again (No).
  auto findName = [](const char* name) {
    return [name](HWND d) {
      SendDlgItemMessage(d, 200, LB_SETCURSEL, 0, 0);  // NAME
      SetDlgItemText(d, 201, name);
      SendMessage(d, WM_COMMAND, 202, 0);
    };
  };
  key(VK_HOME, W16_MOD_CTRL);  // Ann
  g_answers.dialogs.push_back(findName("E*"));
  key('F', W16_MOD_CTRL);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);
  key(VK_HOME, W16_MOD_CTRL);
  g_answers.boxes.clear();
  g_answers.buttons = {IDNO};
  g_answers.next_button = 0;
  g_answers.dialogs.push_back(findName("B*"));
  key('F', W16_MOD_CTRL);
  ASSERT_EQ(g_answers.boxes.size(), 1u);
  EXPECT_EQ(g_answers.boxes[0].rfind("Record was not found.", 0), 0u) << g_answers.boxes[0];
  g_answers.buttons.clear();
  key(VK_END, W16_MOD_CTRL);
  key(VK_UP);  // Dee's line, chosen by the keys
  key('E', W16_MOD_CTRL);  // Edit Records on the selected record
  EXPECT_EQ(focusText(), "Dee");

  // The columns are kept with the database.
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  openPeople();
  key('L', W16_MOD_CTRL);
  list = GetDlgItem(window, 9);
  ASSERT_NE(list, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(line(list, 0), " rec# |   AMOUNT | NAME                 |");
}

// Ctrl+M as a user merges: a DOS dBase table written by python3-dbf in its code page, by the
// merge key NAME, which updates the record it finds and appends the other; then the
// address book's Address.ADF, whose table comes over with its fields that have no
// namesake answered "None". python3-dbf reads the result.
TEST_F(DatabaseEndToEnd, MergeADosTableByAKeyAndTheAddressBook) {
  definePeople();
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), OpenResult::opened);
  for (const char* name : {"Ann", "Bob"}) {
    DBCONTEXT& c = dbContext();
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, name, 3);
    std::memcpy(recordBuffer(&c) + findFieldByName("AMOUNT")->recordOffset, "   10.00", 8);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  closeDatabase(&dbContext());
  discardContext();
  const std::string make = R"(
import dbf, sys
t = dbf.Table(sys.argv[1] + '/SRC.DBF', 'name C(20); amount N(8,2)', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Bob', 99.5))
t.append(('J\u00fcrgen', 5))
t.close()
b = dbf.Table(sys.argv[1] + '/ADDRESS.DBF', 'merge C(1); name C(20); phone C(12)', dbf_type='db3')
b.open(dbf.READ_WRITE)
b.append(('', 'Carter', '555-0100'))
b.close()
open(sys.argv[1] + '/ADDRESS.ADF', 'wb').write(b'address book')
)";
  std::ofstream(data_ + "/make.py") << make;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + data_ + "/make.py " + data_).c_str()), 0);
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  openPeople();

  auto chooseFile = [](const char* name, int type) {
    return [=](HWND d) {
      SendDlgItemMessage(d, cmb1, CB_SETCURSEL, WPARAM(type - 1), 0);
      SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
      typeName(d, name);
    };
  };
  auto mergeKey = [](int line) {
    return [=](HWND d) {
      SendDlgItemMessage(d, 100, LB_SETCURSEL, WPARAM(line), 0);
      SendMessage(d, WM_COMMAND, IDOK, 0);
    };
  };
  auto none = [](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); };
  g_answers.boxes.clear();
  g_answers.dialogs.push_back(chooseFile("src.dbf", 3));  // DOS dBase
  g_answers.dialogs.push_back(mergeKey(1));               // NAME
  key('M', W16_MOD_CTRL);
  g_answers.dialogs.push_back(chooseFile("address.adf", 2));
  g_answers.dialogs.push_back(none);  // MERGE
  g_answers.dialogs.push_back(none);  // PHONE
  g_answers.dialogs.push_back(mergeKey(0));
  key('M', W16_MOD_CTRL);
  EXPECT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  EXPECT_TRUE(g_answers.boxes.empty()) << g_answers.boxes[0];
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);

  const std::string read = R"(
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open()
for r in t: print('%s|%.2f' % (r.name.strip(), r.amount or 0))
t.close()
)";
  std::ofstream(data_ + "/read.py") << read;
  EXPECT_EQ(run("/usr/bin/python3 " + data_ + "/read.py " + file("PEOPLE.DBF")),
            "Ann|10.00\nBob|99.50\nJ\xC3\xBCrgen|5.00\nCarter|0.00\n");
}

// Print (Ctrl+P) in the running suite: the list and the current record on the PDF printer,
// their texts as python3-dbf reads the table.
TEST_F(DatabaseEndToEnd, PrintTheListAndTheCurrentRecord) {
  setenv("HOME", std::getenv("W16_HOME"), 1);
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  const std::string pdf = std::string(std::getenv("W16_HOME")) + "/Database.pdf";
  // Sixty people made with the core: names N01 to N60 in reverse order, amounts 1 to 60.
  definePeople();
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), OpenResult::opened);
  DBCONTEXT& c = dbContext();
  for (int i = 1; i <= 60; ++i) {
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    char name[16], amount[24];
    std::snprintf(name, sizeof name, "N%02d", 61 - i);
    std::snprintf(amount, sizeof amount, "%8.2f", double(i));
    std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, name, std::strlen(name));
    std::memcpy(recordBuffer(&c) + findFieldByName("AMOUNT")->recordOffset, amount, 8);
    std::memcpy(recordBuffer(&c) + findFieldByName("MEMBER")->recordOffset, "T", 1);
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  closeDatabase(&c);
  discardContext();

  startFrame();
  ASSERT_NE(openModule(), 0);
  openPeople();
  // What python3-dbf reads: the names in table order.
  const std::string read = records();
  ASSERT_NE(read.find("dbf|0|N60|1.0|"), std::string::npos) << read;

  // Ctrl+P with the record entry shown offers Current Record; List is chosen.
  bool recordChecked = false;
  g_answers.dialogs.push_back([&](HWND d) {
    recordChecked = IsDlgButtonChecked(d, 103) != 0;
    w16_host_key('L', W16_MOD_ALT);
    w16_host_key(VK_RETURN, 0);
  });
  key('P', W16_MOD_CTRL);
  EXPECT_TRUE(recordChecked);
  ASSERT_TRUE(fs::exists(pdf));
  std::string text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("NAME"), std::string::npos) << text;
  // The list runs in the current index's order (none: record order), every record once.
  for (int i = 1; i <= 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%02d", i);
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
  EXPECT_LT(text.find("N60"), text.find("N01"));

  // The current record alone, with the default report: the first record.
  fs::remove(pdf);
  g_answers.dialogs.push_back([&](HWND) {
    w16_host_key('C', W16_MOD_ALT);
    w16_host_key(VK_RETURN, 0);
  });
  key('P', W16_MOD_CTRL);
  ASSERT_TRUE(fs::exists(pdf));
  text = run("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(text.find("N60"), std::string::npos) << text;
  EXPECT_EQ(text.find("N59"), std::string::npos) << text;
  EXPECT_NE(run("pdfinfo '" + pdf + "'").find("Pages:           1"), std::string::npos);
}

// The Report dialog's View and Print (Alt+Shift+R) in the running suite: the preview of the
// default report with its title, paged by keys and closed by Escape back to the dialog;
// Print writes the report, whose names python3-dbf reads in the table.
TEST_F(DatabaseEndToEnd, ViewAndPrintTheDefaultReport) {
  setenv("HOME", std::getenv("W16_HOME"), 1);
  WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
  WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  const std::string pdf = std::string(std::getenv("W16_HOME")) + "/Database.pdf";
  definePeople();
  ASSERT_EQ(initContext(), 1);
  ASSERT_EQ(openDatabase(&dbContext(), dos_ + "\\PEOPLE.KDF"), OpenResult::opened);
  DBCONTEXT& c = dbContext();
  for (int i = 1; i <= 60; ++i) {
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    char name[16];
    std::snprintf(name, sizeof name, "R%02d", i);
    std::memcpy(recordBuffer(&c) + findFieldByName("NAME")->recordOffset, name, std::strlen(name));
    ASSERT_EQ(writeRecord(&c, 1), 0);
  }
  closeDatabase(&c);
  discardContext();

  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  openPeople();
  g_answers.dialogs.push_back([](HWND) { w16_host_key('V', W16_MOD_ALT); });
  key('R', W16_MOD_ALT | W16_MOD_SHIFT);
  char title[80] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "View Report -- Default");
  HWND preview = GetDlgItem(window, 1);
  ASSERT_NE(preview, 0);
  char kind[16] = {};
  GetClassName(preview, kind, sizeof kind);
  EXPECT_STREQ(kind, "dbviewwin");
  const int before = GetScrollPos(preview, SB_VERT);
  key(VK_NEXT);
  EXPECT_GT(GetScrollPos(preview, SB_VERT), before);
  // Escape closes it and the Report dialog comes back: Print there, then Cancel.
  g_answers.dialogs.push_back([](HWND) { w16_host_key('P', W16_MOD_ALT); });
  g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_ESCAPE, 0); });
  key(VK_ESCAPE);
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");
  EXPECT_FALSE(IsWindow(preview));
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  const std::string read = records();
  for (const char* name : {"R01", "R30", "R60"}) {
    EXPECT_NE(read.find(std::string("|") + name + "|"), std::string::npos) << name;
    EXPECT_NE(text.find(name), std::string::npos) << name;
  }
}

}  // namespace

// A .KDF on the command line opens it; Alter adding a field keeps every record and its
// values; a new definition takes the people's form by Load Definition (Ctrl+Shift+L) and
// becomes a database of its own with the same fields and none of the records.
TEST_F(DatabaseEndToEnd, CommandLineAlterAddingAFieldAndLoadDefinition) {
  definePeople();
  ASSERT_NO_FATAL_FAILURE(writePeople({{{"NAME", "Ann"}, {"AMOUNT", "   12.50"}},
                                       {{"NAME", "Bob"}, {"AMOUNT", "   12.50"}},
                                       {{"NAME", "Cyd"}, {"AMOUNT", "   12.50"}}}));

  startFrame((dos_ + "\\PEOPLE.KDF").c_str());
  frame::FrameState& f = frame::state();
  HWND window = f.modules.entries[0].window;
  ASSERT_NE(window, 0);
  char title[80] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");

  // Alter: a CITY field under the others, End Alter, Yes.
  key('A', W16_MOD_ALT);
  g_answers.dialogs.push_back([](HWND) {
    w16_host_type("CITY");
    w16_host_key('S', W16_MOD_ALT);
    w16_host_type("12");
    w16_host_key(VK_RETURN, 0);
  });
  g_answers.dialogs.push_back([](HWND) {
    w16_host_type("1in");
    w16_host_key('V', W16_MOD_ALT);
    w16_host_type("2.3in");
    w16_host_key(VK_RETURN, 0);
  });
  key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key('A', W16_MOD_ALT);
  g_answers.buttons.clear();
  EXPECT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  const std::string read = records();
  for (const char* name : {"Ann", "Bob", "Cyd"})
    EXPECT_NE(read.find(std::string("dbf|0|") + name + "|12.5|None|None||"), std::string::npos) << name << "\n" << read;
  EXPECT_NE(read.find("dbfread|Ann|12.5|None|None|None|"), std::string::npos) << read;
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 6) << read;

  // Load Definition into a new one, saved as "copy".
  key('N', W16_MOD_CTRL);
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "people"); });
  key('L', W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  g_answers.dialogs.push_back([](HWND) {
    w16_host_type("copy");
    w16_host_key(VK_RETURN, 0);
  });
  g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });  // Create Indexes: none
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key('A', W16_MOD_ALT);
  g_answers.buttons.clear();
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (COPY.KDF)");
  EXPECT_FALSE(exists("COPY.NX1"));
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  const std::string fields = run("/usr/bin/python3 -c 'import sys, dbf; t = dbf.Table(sys.argv[1]); t.open(); "
                                 "print(len(t), \" \".join(t.field_names)); t.close()' " + file("COPY.DBF"));
  EXPECT_EQ(fields, "0 name amount born member notes city\n");
}

// End Define of a new definition: Cancel in its Save As goes back to the design; a name
// that another database has replaces that database whole, so none of its old files (its
// index here) joins the new one; a creation that cannot write keeps the design and leaves
// no half-written files.
TEST_F(DatabaseEndToEnd, EndDefineCancelReplacementAndAFailedCreation) {
  definePeople();
  ASSERT_TRUE(exists("PEOPLE.NX1"));
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  auto oneField = [&] {
    g_answers.dialogs.push_back([](HWND) {
      w16_host_type("CITY");
      w16_host_key(VK_RETURN, 0);
    });
    g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
    key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
  };
  auto endDefine = [&](std::vector<UINT> buttons) {
    g_answers.buttons = std::move(buttons);
    g_answers.next_button = 0;
    g_answers.boxes.clear();
    key('A', W16_MOD_ALT);
  };
  auto title = [&] {
    char text[80] = {};
    GetWindowText(window, text, sizeof text);
    return std::string(text);
  };
  key('N', W16_MOD_CTRL);
  oneField();
  const std::string designing = title();

  g_answers.dialogs.push_back([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
  endDefine({IDYES});
  EXPECT_EQ(title(), designing) << "Cancel keeps the design";
  EXPECT_EQ(g_answers.next_dialog, g_answers.dialogs.size());

  // The same design under the people's name: Yes to save, Yes to replace, no index.
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "people"); });
  g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
  endDefine({IDYES, IDYES});
  EXPECT_EQ(title(), "Database  (PEOPLE.KDF)");
  EXPECT_FALSE(exists("PEOPLE.NX1")) << "the old index went with the old database";
  EXPECT_FALSE(exists("PEOPLE.DBT")) << "the old memo file too";
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_EQ(run("/usr/bin/python3 -c 'import sys, dbf; t = dbf.Table(sys.argv[1]); t.open(); "
                "print(len(t), \" \".join(t.field_names)); t.close()' " + file("PEOPLE.DBF")),
            "0 city\n");

  // Too little room on the disk for the new files.
  key('N', W16_MOD_CTRL);
  oneField();
  g_answers.dialogs.push_back([](HWND d) { typeName(d, "other"); });
  g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
  w16_limit_written_bytes(300);
  endDefine({IDYES});
  w16_limit_written_bytes(-1);
  EXPECT_EQ(title(), designing) << "the design stays when it cannot be made";
  EXPECT_FALSE(g_answers.boxes.size() < 2) << "the failure is said";
  for (const char* e : {"KDF", "DBF", "DBT", "NX1"}) EXPECT_FALSE(exists(std::string("OTHER.") + e)) << e;
}

// Create Indexes (Alt+Shift+I) cancelled leaves the database and its indexes as they were.
TEST_F(DatabaseEndToEnd, CreateIndexesCancelledChangesNothing) {
  definePeople();
  ASSERT_NO_FATAL_FAILURE(writePeople({{{"NAME", "Bob"}}, {{"NAME", "Ann"}}}));
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  // What opening and closing alone leave, then the same with the command cancelled between.
  openPeople();
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  const std::string before = checksums();
  openPeople();
  g_answers.dialogs.push_back([](HWND d) {
    w16_host_key(VK_TAB, 0);
    w16_host_key(VK_DOWN, 0);  // a second index chosen, then Cancel
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  key('I', W16_MOD_ALT | W16_MOD_SHIFT);
  EXPECT_EQ(g_answers.next_dialog, g_answers.dialogs.size());
  char title[80] = {};
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Database  (PEOPLE.KDF)");
  key(VK_F4, W16_MOD_CTRL | W16_MOD_SHIFT);
  EXPECT_TRUE(checksums() == before) << "the files changed";
  EXPECT_FALSE(exists("PEOPLE.NX2"));
  fs::copy_file(file("PEOPLE.NX1"), data_ + "/names.ndx", fs::copy_options::overwrite_existing);
  EXPECT_EQ(run("/usr/bin/perl -e '" + std::string(kWalkIndex) + "' " + data_ + "/names.ndx"), "ANN\nBOB\n");
}

// What the record entry saves is in the files at once: another program reads an edit and a
// removal while the database is still open, and a blank date that program wrote stays
// blank through an edit of another field.
TEST_F(DatabaseEndToEnd, AnotherReaderSeesEditsWhileTheDatabaseIsOpen) {
  definePeople();
  ASSERT_NO_FATAL_FAILURE(writePeople({{{"NAME", "Ann"}, {"BORN", "19930214"}},
                                       {{"NAME", "Bob"}, {"BORN", "19930214"}},
                                       {{"NAME", "Cyd"}, {"BORN", "19930214"}}}));
  // Python clears Bob's date.
  run("/usr/bin/python3 -c 'import sys, dbf; t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
      "for r in t:\n    if r.name.strip() == \"Bob\":\n        dbf.write(r, born=None)\nt.close()' " + file("PEOPLE.DBF"));
  ASSERT_NE(records().find("dbf|0|Bob|None|None|"), std::string::npos) << records();

  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  openPeople();
  key(VK_HOME, W16_MOD_CTRL);  // Ann, the first
  type("Amy");
  key(VK_NEXT, W16_MOD_CTRL);  // to Bob: Amy is saved
  std::string read = records();
  EXPECT_NE(read.find("dbf|0|Amy|"), std::string::npos) << read;
  key(VK_TAB);
  type("5");  // Bob's amount; his date stays blank
  key(VK_NEXT, W16_MOD_CTRL);
  read = records();
  EXPECT_NE(read.find("dbf|0|Bob|5.0|None|"), std::string::npos) << read;
  g_answers.buttons = {IDYES};
  g_answers.next_button = 0;
  key(VK_BACK, W16_MOD_CTRL);  // Cyd removed
  g_answers.buttons.clear();
  read = records();
  EXPECT_NE(read.find("dbf|1|Cyd|"), std::string::npos) << read;
}

// While each of the window's dialogs runs, the frame's help asks the module for that
// dialog's context; afterwards the module's own again.
TEST_F(DatabaseEndToEnd, HelpContextsWhileItsDialogsRun) {
  definePeople();
  startFrame();
  HWND window = openModule();
  ASSERT_NE(window, 0);
  std::vector<std::pair<std::string, LPARAM>> seen;
  auto ask = [&](const char* name) {
    g_answers.dialogs.push_back([&seen, name](HWND d) {
      seen.emplace_back(name, frame::call_module(0, 0, AM_HELPCONTEXT, HELPKIND_DIALOG, 0));
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
  };
  ask("Open");
  key('O', W16_MOD_CTRL);
  ask("Delete");
  key('D', W16_MOD_CTRL);
  key('N', W16_MOD_CTRL);
  ask("Load Definition");
  key('L', W16_MOD_CTRL | W16_MOD_SHIFT);
  g_answers.dialogs.push_back([](HWND) {
    w16_host_type("CITY");
    w16_host_key(VK_RETURN, 0);
  });
  g_answers.dialogs.push_back([](HWND) { w16_host_key(VK_RETURN, 0); });
  key('C', W16_MOD_CTRL | W16_MOD_SHIFT);
  ask("Save As");
  g_answers.buttons = {IDYES, IDNO};
  g_answers.next_button = 0;
  key('A', W16_MOD_ALT);  // Yes, then Cancel in Save As
  key('A', W16_MOD_ALT);  // No: the design goes
  g_answers.buttons.clear();
  openPeople();
  ask("Find Record");
  key('F', W16_MOD_CTRL);
  ask("Set Index");
  key('I', W16_MOD_CTRL);
  const std::vector<std::pair<std::string, LPARAM>> expected = {
      {"Open", 5011}, {"Delete", 5013}, {"Load Definition", 5042}, {"Save As", 5012}, {"Find Record", 5020},
      {"Set Index", 5031}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(frame::call_module(0, 0, AM_HELPCONTEXT, HELPKIND_DIALOG, 0), 5000);
}

