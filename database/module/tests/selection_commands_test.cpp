// Remove Records and Unremove Records: the records a formula selects are removed, as an
// independent reader of the table sees them, and restored again; none selected is said.
#include "selection_commands.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../tests/sample_database.h"
#include "module_state.h"
#include "record_selection_ids.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// The record numbers python3-dbf reads as deleted.
const char kDeleted[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
print(' '.join(str(i + 1) for i, r in enumerate(t) if dbf.is_deleted(r)))
t.close()
)";

// Gathers the command's standard output, joining lines longer than the buffer from their pieces.
// If the command can't be started the result is empty, which a caller sees as a mismatch.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// One scripted reply to a selection dialog: the formula to enter, the title the dialog must bear,
// and whether to leave by Cancel.
struct Answer {
  std::string formula;
  std::string title;
  bool cancel = false;
};
std::vector<Answer> g_answers;
std::vector<std::string> g_boxes;

// Runs for modal dialogs while the hook is set. One without a formula control, or one that comes
// when no reply is queued, counts as a message: its child texts are joined into g_boxes and it is
// closed with OK, so the test can't hang on it.
int answer(HWND dialog, void*) {
  HWND formula = GetDlgItem(dialog, IDC_SELECT_FORMULA);
  if (!formula || g_answers.empty()) {
    std::string texts;
    for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
      char text[300] = {};
      GetWindowText(item, text, sizeof text);
      texts += text;
    }
    g_boxes.push_back(texts);
    EndDialog(dialog, IDOK);
    return 1;
  }
  Answer a = g_answers.front();
  g_answers.erase(g_answers.begin());
  char title[80] = {};
  GetWindowText(dialog, title, sizeof title);
  EXPECT_EQ(title, a.title);
  SetWindowText(formula, a.formula.c_str());
  // Goes through the dialog's own command handling, unlike the EndDialog above, so that the
  // formula is read as it would be for a user.
  SendMessage(dialog, WM_COMMAND, a.cancel ? IDCANCEL : IDOK, 0);
  return 1;
}

struct SelectionCommands : SampleDatabase {
  fs::path dir;
  HINSTANCE module = 0;
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char folderName[] = "/tmp/kvremXXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    dir = folderName;
    path = "Z:" + dir.string() + "/PEOPLE.KDF";
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    SampleDatabase::SetUp();
    appendAll(kPeople);  // ages 40 30 40 25 50
    module = LoadLibrary("KVDBMN");
    // Handles below 32 are load errors in 16-bit Windows, so TearDown frees the module only from
    // 32 up.
    ASSERT_GE(module, 32);
    moduleState().module_instance = module;
    g_answers.clear();
    g_boxes.clear();
    w16_host_on_modal(answer, nullptr);
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    resetModuleState();
    if (module >= 32) FreeLibrary(module);
    SampleDatabase::TearDown();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // Flushes first, since the outside reader sees only what has reached the disk. Record numbers
  // start at 1 and the line break stays in the result, so no deleted record gives "\n".
  std::string deleted() {
    EXPECT_EQ(flushTable(&c), 0);
    std::string table;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf") table = entry.path().string();
    const fs::path script = dir / "deleted.py";
    std::ofstream(script) << kDeleted;
    return run("/usr/bin/python3 " + script.string() + " " + table);
  }
};

TEST_F(SelectionCommands, RemoveAndRestoreByFormula) {
  setCurrentIndex(&c, 1);
  g_answers.push_back({"AGE >= 40", "Remove Records"});
  EXPECT_TRUE(removeRecordsCommand(false));
  // Ages 40, 40 and 50 match, which are records 1, 3 and 5; records 2 and 4 stay active. The index
  // chosen beforehand must still be current.
  EXPECT_EQ(c.active, 2u);
  EXPECT_EQ(c.currentIndex, 1);
  EXPECT_EQ(deleted(), "1 3 5\n");

  // Restoring among the removed records only: the one aged 50.
  g_answers.push_back({"AGE > 45", "Unremove Records"});
  EXPECT_TRUE(removeRecordsCommand(true));
  // Of the removed ages 40, 40 and 50 only record 5 is above 45, so active goes from 2 to 3.
  EXPECT_EQ(deleted(), "1 3\n");
  EXPECT_EQ(c.active, 3u);

  // Nothing selected: said, and nothing changes; Cancel changes nothing either.
  g_answers.push_back({"AGE > 100", "Remove Records"});
  EXPECT_FALSE(removeRecordsCommand(false));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("No Records Meet Current Selection Criteria."), std::string::npos);
  g_answers.push_back({"", "Remove Records", true});
  EXPECT_FALSE(removeRecordsCommand(false));
  EXPECT_EQ(deleted(), "1 3\n");

  // No formula: every removed record comes back.
  g_answers.push_back({"", "Unremove Records"});
  EXPECT_TRUE(removeRecordsCommand(true));
  EXPECT_EQ(deleted(), "\n");
  EXPECT_EQ(c.active, 5u);
}

}  // namespace

