// File Open, Save As and Delete File answered through the host's modal callback: each
// file dialog and each message box it raises in turn.
#include "testing/print_started_library.h"

#include <kvutil.h>
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the library's file and directory dialogs without a user and checks the names, flags and
// files that result. A test queues handlers and answers in a Script, then calls a dialog function;
// the host passes each modal window to on_modal, which runs the next handler or presses the next
// answer. Handlers act through SendMessage, so the dialog has reacted, and any box it raised has
// been answered, before the next statement. The fixture gives each test an empty current directory
// on drive Z.
constexpr char kFilter[] = "Database (*.kdf)\0*.KDF\0Text (*.txt)\0*.TXT\0All (*.*)\0*.*\0";

// The two indexes move on as windows appear. Once the handlers run out a file dialog is cancelled,
// and once the answers run out a box gets OK, so a window too many ends in a failed check instead
// of a hang.
struct Script {
  std::vector<std::function<void(HWND)>> dialogs;  // one for each file dialog in turn
  std::vector<UINT> answers;                       // one for each message box in turn
  std::vector<std::string> boxes;                  // the texts of the boxes shown
  size_t next_dialog = 0, next_answer = 0;
};

// Joins the STATIC children alone, which keeps the button captions out of the text.
std::string box_text(HWND box) {
  std::string out;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[512] = {};
    GetWindowText(c, text, sizeof text);
    char kind[16] = {};
    GetClassName(c, kind, sizeof kind);
    if (lstrcmpi(kind, "STATIC") == 0) out += text;
  }
  return out;
}

// Tells the two kinds of window apart by their controls: a window with none of the three ids below
// is taken for a message box.
int on_modal(HWND window, void* data) {
  auto& s = *static_cast<Script*>(data);
  // The file dialogs, Select Directory (its list 103) and the older Open (its edit 101).
  if (GetDlgItem(window, edt1) || GetDlgItem(window, 103) || GetDlgItem(window, 101)) {
    // The index moves on before the handler runs. The handler may raise a message box, which
    // re-enters this function while the dialog is still open.
    if (s.next_dialog < s.dialogs.size()) s.dialogs[s.next_dialog++](window);
    else SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    return 1;
  }
  char caption[128] = {};
  GetWindowText(window, caption, sizeof caption);
  // Recorded as "caption: text", the form the tests compare with.
  s.boxes.push_back(std::string(caption) + ": " + box_text(window));
  SendMessage(window, WM_COMMAND, s.next_answer < s.answers.size() ? s.answers[s.next_answer++] : IDOK, 0);
  return 1;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

void type_ok(HWND dialog, const char* name) {
  SetDlgItemText(dialog, edt1, name);
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

std::vector<std::string> files_listed(HWND dialog) {
  std::vector<std::string> out;
  const auto n = static_cast<int>(SendDlgItemMessage(dialog, lst1, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    SendDlgItemMessage(dialog, lst1, LB_GETTEXT, static_cast<WPARAM>(i), LPARAM(text));
    out.push_back(text);
  }
  return out;
}

class DocumentDialogs : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    // A short upper-case name, so that the DOS path is the host path.
    static int serial = 0;
    // At most seven characters, within the eight of a DOS name: process 123456 gives KD34560 to
    // its first test. The numbers wrap around, so a directory left under the same name is removed
    // first.
    host_ = "/tmp/KD" + std::to_string(getpid() % 10000) + std::to_string(serial++ % 10);
    fs::remove_all(host_);
    fs::create_directory(host_);
    dos_ = to_dos_path(host_);
    // DosSetDrive counts from 0 for A, so Z is 25. The current directory matters because the tests
    // type bare names.
    ASSERT_EQ(DosSetDrive('Z' - 'A'), 0u);
    ASSERT_EQ(DosChDir(dos_.c_str()), 0u);
    w16_host_on_modal(on_modal, &script_);
  }
  void TearDown() override {
    // Several tests register a Script that lives in their own body, so the callback must be
    // dropped before anything else can use it.
    w16_host_on_modal(nullptr, nullptr);
    // A test may leave read-only files behind; permissions are given back, the directory's own
    // first, so that everything can be listed and removed.
    fs::permissions(host_, fs::perms::owner_all, fs::perm_options::add);
    for (auto& entry : fs::directory_iterator(host_)) fs::permissions(entry.path(), fs::perms::owner_all);
    fs::remove_all(host_);
    StartedLibrary::TearDown();
  }
  void make(const char* name) { std::ofstream(fs::path(host_) / name) << "x"; }
  // The dialogs answer full paths in capitals, as DOS names them.
  std::string dos(const char* name) const { return upper(dos_ + "\\" + name); }

  std::string host_, dos_;
  Script script_;
  char file_[256] = {};
  // Filter types count from 1 here, while the combo box counts from 0.
  WORD index_ = 1;
};

TEST_F(DocumentDialogs, OpenGivesADotlessNameTheChosenTypesExtension) {
  make("PEOPLE.KDF");
  make("PEOPLE");
  // Both PEOPLE and PEOPLE.KDF exist, so the result shows that the extension is added even when
  // the bare name would match.
  script_.dialogs.push_back([](HWND d) { type_ok(d, "people"); });
  ASSERT_TRUE(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, nullptr, "Open Database"));
  EXPECT_EQ(std::string(file_), dos("PEOPLE.KDF"));
  EXPECT_EQ(index_, 1);
  EXPECT_TRUE(script_.boxes.empty());
}

TEST_F(DocumentDialogs, OpenStartsWithTheNameAloneInTheCurrentDirectory) {
  make("A.KDF");
  std::string shown;
  std::strcpy(file_, dos("A.KDF").c_str());
  script_.dialogs.push_back([&](HWND d) {
    char text[128] = {};
    GetDlgItemText(d, edt1, text, sizeof text);
    shown = text;
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, nullptr, nullptr));
  EXPECT_EQ(shown, "A.KDF");
  EXPECT_EQ(std::string(file_), dos("A.KDF"));  // untouched by Cancel
}

TEST_F(DocumentDialogs, NewWindowInBothModes) {
  make("A.KDF");
  struct Case {
    WORD flags;
    bool check_then_confirm_without_file;
    BOOL result;
    WORD stored;
    const char* file;
  };
  // Bit 15 selects the mode and the lower bits give the starting state of the box. On return the
  // word holds the final state alone, 1 or 0.
  const Case cases[] = {
      // Bit 15: "New Window" alone ends the dialog with the name untouched.
      {0x8000, true, TRUE, 1, "KEPT"},
      // Without it, the box goes with a file; the state is stored with the name.
      {0x0001, false, TRUE, 1, "A.KDF"},
      {0x0000, false, TRUE, 0, "A.KDF"},
  };
  for (const Case& c : cases) {
    Script script;
    w16_host_on_modal(on_modal, &script);
    std::strcpy(file_, "KEPT");
    bool visible = false, checked_at_start = false;
    // Capturing by reference is sound because the handler runs inside the _FILEOPENDLG call below,
    // while these locals exist.
    script.dialogs.push_back([&](HWND d) {
      visible = IsWindowVisible(GetDlgItem(d, 105));
      checked_at_start = IsDlgButtonChecked(d, 105);
      if (c.check_then_confirm_without_file) {
        type_ok(d, "");  // nothing typed: the box alone
        // CheckDlgButton changes the mark without notifying the dialog, so the click is sent
        // separately.
        CheckDlgButton(d, 105, 1);
        SendMessage(d, WM_COMMAND, 105, MAKELPARAM(GetDlgItem(d, 105), BN_CLICKED));
        char text[64] = {};
        GetDlgItemText(d, edt1, text, sizeof text);
        EXPECT_STREQ(text, "");  // checking it clears the name
        SendMessage(d, WM_COMMAND, IDOK, 0);
      } else {
        type_ok(d, "a");
      }
    });
    // A copy, because the call writes the final state back and the table is const.
    WORD flags = c.flags;
    EXPECT_EQ(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, "New &Window", &flags, nullptr), c.result);
    EXPECT_TRUE(visible);
    EXPECT_EQ(checked_at_start, (c.flags & 0x7FFF) != 0);
    EXPECT_EQ(flags, c.stored) << c.flags;
    const std::string expected = std::string(c.file) == "KEPT" ? "KEPT" : dos(c.file);
    EXPECT_EQ(std::string(file_), expected) << c.flags;
  }
}

TEST_F(DocumentDialogs, NewWindowIsUncheckedByChoosingAFileInItsOwnMode) {
  make("A.KDF");
  // Own mode with the box checked at the start; choosing a file has to clear both, leaving 0.
  WORD flags = 0x8001;
  script_.dialogs.push_back([](HWND d) {
    // LB_SETCURSEL sends no notification either, so the selection change is reported to the dialog
    // by hand.
    SendDlgItemMessage(d, lst1, LB_SETCURSEL, 0, 0);
    SendMessage(d, WM_COMMAND, lst1, MAKELPARAM(GetDlgItem(d, lst1), LBN_SELCHANGE));
    EXPECT_FALSE(IsDlgButtonChecked(d, 105));
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, "New &Window", &flags, nullptr));
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(std::string(file_), dos("A.KDF"));
}

TEST_F(DocumentDialogs, NoNewWindowBoxWithoutACaption) {
  // Starts as true, so the check after the call fails if the handler did not run.
  bool visible = true;
  script_.dialogs.push_back([&](HWND d) {
    visible = IsWindowVisible(GetDlgItem(d, 105));
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, nullptr, nullptr));
  EXPECT_FALSE(visible);
}

TEST_F(DocumentDialogs, SaveAsNamesAndTheirChecks) {
  struct Case {
    const char* name;
    std::vector<const char*> typed;  // one name for each round of the dialog
    std::vector<UINT> answers;
    BOOL result;
    const char* saved;
    std::vector<const char*> boxes;  // the start of each box's text
  };
  // The saved names pass through dos(), which puts them in capitals, so their case in this table
  // does not matter. A refused name or an answer of No brings the dialog back, which is why those
  // cases type a second name.
  const Case cases[] = {
      {"a name ending in a dot has no extension", {"plain."}, {}, TRUE, "plain", {}},
      {"a bare name gets the type's extension", {"new"}, {}, TRUE, "NEW.KDF", {}},
      {"a typed extension stays", {"notes.txt"}, {}, TRUE, "notes.txt", {}},
      {"an existing file under an added extension asks, No asks again",
       {"old", "fresh"},
       {IDNO},
       TRUE,
       "FRESH.KDF",
       {"Save As: "}},
      {"a read-only file cannot be overwritten",
       {"locked", "free"},
       {},
       TRUE,
       "FREE.KDF",
       {"Save As: Can not overwrite file"}},
      {"a place that cannot be written is refused",
       {"a<b", "ok"},
       {},
       TRUE,
       "OK.KDF",
       {"Save As: Can not create file"}},
  };
  make("OLD.KDF");
  make("LOCKED.KDF");
  fs::permissions(fs::path(host_) / "LOCKED.KDF", fs::perms::owner_read);
  for (const Case& c : cases) {
    Script script;
    // The name is captured by value because the loop variable is gone by the time the handler
    // runs.
    for (const char* name : c.typed) script.dialogs.push_back([name](HWND d) { type_ok(d, name); });
    script.answers = c.answers;
    w16_host_on_modal(on_modal, &script);
    file_[0] = 0;
    WORD index = 1;
    EXPECT_EQ(_FILESAVEASDLG(0, kFilter, file_, sizeof file_, &index, nullptr, nullptr, 0), c.result) << c.name;
    EXPECT_EQ(std::string(file_), dos(c.saved)) << c.name;
    ASSERT_EQ(script.boxes.size(), c.boxes.size()) << c.name;
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    for (size_t i = 0; i < c.boxes.size(); ++i)
      EXPECT_EQ(script.boxes[i].rfind(c.boxes[i], 0), 0u) << c.name << ": " << script.boxes[i];
    // Each typed name must have been used: fewer rounds would mean that a name expected to be
    // refused was accepted.
    EXPECT_EQ(script.next_dialog, c.typed.size()) << c.name;
  }
  // The replace question names the file in capitals.
  Script script;
  script.dialogs.push_back([](HWND d) { type_ok(d, "old"); });
  script.answers = {IDYES};
  w16_host_on_modal(on_modal, &script);
  ASSERT_TRUE(_FILESAVEASDLG(0, kFilter, file_, sizeof file_, &index_, "Save Database", nullptr, 0));
  ASSERT_EQ(script.boxes.size(), 1u);
  EXPECT_NE(script.boxes[0].find(dos("OLD.KDF")), std::string::npos) << script.boxes[0];
  EXPECT_NE(script.boxes[0].find("This file already exists."), std::string::npos) << script.boxes[0];
  EXPECT_EQ(script.boxes[0].rfind("Save Database", 0), 0u);
}

TEST_F(DocumentDialogs, SaveAsSelectionAndTypeChange) {
  WORD selection = 0;
  std::string after_type;
  script_.dialogs.push_back([&](HWND d) {
    EXPECT_TRUE(IsDlgButtonChecked(d, 1201));
    SetDlgItemText(d, edt1, "report.kdf");
    // Entry 1 of the combo box is the second type, so index_ comes back as 2. The change is
    // reported by hand, and the name is read after the pump.
    SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
    w16_host_pump();
    char text[64] = {};
    GetDlgItemText(d, edt1, text, sizeof text);
    after_type = text;
    // Moves the mark from 1201 to 1202; the click sent next tells the dialog, and the selection
    // then comes back as 1 instead of 0.
    CheckRadioButton(d, 1201, 1202, 1202);
    SendMessage(d, WM_COMMAND, 1202, MAKELPARAM(GetDlgItem(d, 1202), BN_CLICKED));
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(_FILESAVEASDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, &selection, 0));
  // Changing the type swaps the extension and leaves the typed name's case alone; capitals appear
  // in the answered path.
  EXPECT_EQ(after_type, "report.TXT");
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(index_, 2);
  EXPECT_EQ(std::string(file_), dos("report.TXT"));
}

TEST_F(DocumentDialogs, TheProgramDirectoryTypeSavesThereAndGreysTheDirectories) {
  bool directories_enabled = true;
  bool enabled_again = false;
  script_.dialogs.push_back([&](HWND d) {
    SetDlgItemText(d, edt1, "mine");
    SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
    w16_host_pump();
    directories_enabled = IsWindowEnabled(GetDlgItem(d, lst2));
    // Another type and back again: the remembered directory and the controls return.
    SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 0, 0);
    SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
    w16_host_pump();
    enabled_again = IsWindowEnabled(GetDlgItem(d, lst2));
    SendDlgItemMessage(d, cmb1, CB_SETCURSEL, 1, 0);
    SendMessage(d, WM_COMMAND, cmb1, MAKELPARAM(GetDlgItem(d, cmb1), CBN_SELCHANGE));
    w16_host_pump();
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  // The final 2 is the number, counted from 1, of the type tied to the program directory: the
  // *.TXT entry that the handler picks as entry 1. The other Save As tests pass 0 and stay in the
  // current directory.
  ASSERT_TRUE(_FILESAVEASDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, nullptr, 2));
  EXPECT_FALSE(directories_enabled);
  EXPECT_TRUE(enabled_again);
  std::string program = to_dos_path(program_) + "\\MINE.TXT";
  EXPECT_EQ(upper(file_), upper(program));
}

// Globals, because owner_check is a plain function without a data argument. The test resets them
// for each case.
int g_asked = 0;
int g_removed_by_owner = 0;
int g_answer = 4;
// Called once to ask and, if the answer has bit 0x08, again to do the deletion. Any question other
// than KV_DELETE_ASK is counted as that second call.
int owner_check(HWND, LPCSTR path, WORD question) {
  if (question == KV_DELETE_ASK) {
    ++g_asked;
    return g_answer;
  }
  ++g_removed_by_owner;
  OFSTRUCT of{};
  // With OF_DELETE, OpenFile removes the file instead of leaving it open.
  OpenFile(path, &of, OF_DELETE);
  return 0;
}

TEST_F(DocumentDialogs, DeleteAsksTheOwnerConfirmsAndStaysOpen) {
  struct Case {
    int owner_answer;
    UINT confirm;
    bool deleted;
    int removed_by_owner;
    size_t boxes;
  };
  const Case cases[] = {
      {0, IDYES, false, 0, 0},   // refused by the owner: no question, nothing changes
      {4, IDNO, false, 0, 1},    // the user says No
      {4, IDYES, true, 0, 1},    // deleted here
      {12, IDYES, true, 1, 1},   // bit 0x08: the owner deletes it
  };
  for (const Case& c : cases) {
    // Made anew for each case, since an earlier one may have deleted it.
    make("GONE.KDF");
    make("STAYS.KDF");
    Script script;
    script.answers = {c.confirm};
    std::vector<std::string> before, after;
    std::string name_after;
    script.dialogs.push_back([&](HWND d) {
      before = files_listed(d);
      type_ok(d, "gone.kdf");
      // Listed again in the same dialog: deleting does not close it, and the list has to reflect
      // the result at once.
      after = files_listed(d);
      char text[64] = {};
      GetDlgItemText(d, edt1, text, sizeof text);
      name_after = text;
      SendMessage(d, WM_COMMAND, IDCANCEL, 0);  // Done
    });
    w16_host_on_modal(on_modal, &script);
    g_asked = g_removed_by_owner = 0;
    g_answer = c.owner_answer;
    // The dialog is left by Cancel, so the result is FALSE even when a file was deleted.
    EXPECT_FALSE(_FILEDELETEDLG(0, "Delete Database", kFilter, owner_check));
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(g_removed_by_owner, c.removed_by_owner);
    EXPECT_EQ(fs::exists(fs::path(host_) / "GONE.KDF"), !c.deleted) << c.owner_answer;
    ASSERT_EQ(script.boxes.size(), c.boxes);
    if (c.boxes) {
      // The question shows the directory in capitals but the name as it was typed.
      EXPECT_EQ(script.boxes[0], "Delete Database: Do you really want to delete \n" + upper(dos_) + "\\gone.kdf?");
    }
    EXPECT_EQ(before, (std::vector<std::string>{"GONE.KDF", "STAYS.KDF"}));
    EXPECT_EQ(after, c.deleted ? std::vector<std::string>{"STAYS.KDF"} : before);
    // The name field is emptied after a deletion and keeps its text after a refusal or a No.
    EXPECT_EQ(name_after, c.deleted ? "" : "gone.kdf");
  }
}

}  // namespace

namespace {

std::vector<std::string> list_items(HWND dialog, int id) {
  std::vector<std::string> out;
  const auto n = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), LPARAM(text));
    out.push_back(upper(text));  // the lists show names in lower case, as DOS lists them
  }
  return out;
}

// A double click on a list item, as the list box tells its dialog.
void double_click(HWND dialog, int id, const char* item) {
  // -1 searches the list from the top, and the search ignores case, so "[sub]" finds the folder
  // however it is shown.
  const auto at = SendDlgItemMessage(dialog, id, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(item));
  // A fatal failure leaves this helper alone; the calling handler carries on and must still end
  // its dialog.
  ASSERT_GE(at, 0) << item;
  SendDlgItemMessage(dialog, id, LB_SETCURSEL, WPARAM(at), 0);
  SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELPARAM(GetDlgItem(dialog, id), LBN_SELCHANGE));
  SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELPARAM(GetDlgItem(dialog, id), LBN_DBLCLK));
}

// The older Open dialog's name edit is 101.
void type_old(HWND dialog, const char* name) {
  SetDlgItemText(dialog, 101, name);
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

std::string item_text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

// A folder typed into Open, with or without its closing backslash, is entered and listed:
// the dialog stays open and takes the file chosen there.
TEST_F(DocumentDialogs, OpenEntersAFolderTypedWithItsBackslash) {
  fs::create_directory(fs::path(host_) / "SUB");
  std::ofstream(fs::path(host_) / "SUB" / "IN.KDF") << "x";
  for (const std::string& typed : {std::string("SUB\\"), dos_ + "\\SUB\\", std::string("SUB")}) {
    SCOPED_TRACE(typed);
    // Assigning keeps the object's address, so the callback registered in SetUp still points to
    // the right script.
    script_ = Script{};
    std::vector<std::string> listed;
    script_.dialogs.push_back([&](HWND d) {
      type_ok(d, typed.c_str());
      listed = files_listed(d);
      // Goes on only if the folder's single file is listed; otherwise Cancel makes the test fail
      // rather than wait.
      if (listed.size() == 1) type_ok(d, "in");
      else SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    file_[0] = 0;
    ASSERT_TRUE(_FILEOPENDLG(0, kFilter, file_, sizeof file_, &index_, nullptr, nullptr, nullptr));
    EXPECT_EQ(listed, std::vector<std::string>{"IN.KDF"});
    EXPECT_EQ(upper(file_), upper(dos_ + "\\SUB\\IN.KDF"));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(script_.boxes.empty()) << script_.boxes.front();
    // The next round may type the relative name SUB, which has to be found from the test directory
    // again.
    ASSERT_EQ(DosChDir(dos_.c_str()), 0u);
  }
}

// Select Directory lists the folders of the path it is given, enters one by a double click
// and answers it with its drive and a final backslash; Cancel answers nothing.
TEST_F(DocumentDialogs, SelectDirectoryEntersAFolderAndAnswersIt) {
  fs::create_directory(fs::path(host_) / "SUB");
  make("A.KDF");
  OFSTRUCT of{};
  std::strcpy(of.szPathName, dos("*.*").c_str());
  char directory[128] = {};
  std::vector<std::string> before;
  std::string shown;
  script_.dialogs.push_back([&](HWND d) {
    before = list_items(d, 103);
    double_click(d, 103, "[sub]");
    shown = item_text(d, 104);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(_SELECTDIRDLG(0, "*.*", directory, &of));
  EXPECT_NE(std::find(before.begin(), before.end(), "[SUB]"), before.end());
  EXPECT_EQ(std::find(before.begin(), before.end(), "A.KDF"), before.end()) << "folders and drives only";
  // The dialog shows the folder without a final backslash; the answer carries one.
  EXPECT_EQ(upper(shown), upper(dos_ + "\\SUB"));
  EXPECT_EQ(upper(directory), upper(dos_ + "\\SUB\\"));

  // The index already stands at 1 after the first call, so this appended handler serves the second
  // one.
  script_.dialogs.push_back([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
  char untouched[128] = "kept";
  EXPECT_FALSE(_SELECTDIRDLG(0, "*.*", untouched, &of));
  EXPECT_STREQ(untouched, "kept");
}

// Without a path in the OFSTRUCT, Select Directory starts in the folder the result buffer
// holds (a terminal's download folder, say), with or without its closing backslash.
TEST_F(DocumentDialogs, SelectDirectoryStartsInTheFolderItHolds) {
  fs::create_directories(fs::path(host_) / "SUB" / "INNER");
  for (const std::string& held : {dos_ + "\\SUB", dos_ + "\\SUB\\"}) {
    SCOPED_TRACE(held);
    script_ = Script{};
    // Zeroed, so szPathName is empty and the result buffer supplies the starting folder.
    OFSTRUCT of{};
    char directory[128] = {};
    std::strcpy(directory, held.c_str());
    std::string shown;
    std::vector<std::string> listed;
    script_.dialogs.push_back([&](HWND d) {
      shown = item_text(d, 104);
      listed = list_items(d, 103);
      SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(_SELECTDIRDLG(0, "*.*", directory, &of));
    EXPECT_EQ(upper(shown), upper(dos_ + "\\SUB"));
    // INNER exists just inside SUB, so finding it shows that the held folder was really listed.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "[INNER]"), listed.end());
    EXPECT_EQ(upper(directory), upper(dos_ + "\\SUB\\"));
    ASSERT_EQ(DosChDir(dos_.c_str()), 0u);
  }
}

// The older Open dialog: a name without its extension finds the file with the default
// one; a name of nothing beeps and stays; a pattern lists again; a folder is entered by
// a double click and its files listed.
TEST_F(DocumentDialogs, OlderOpenFindsListsAndEnters) {
  make("B.KDF");
  make("C.TXT");
  fs::create_directory(fs::path(host_) / "SUB");
  std::ofstream(fs::path(host_) / "SUB" / "D.KDF") << "x";
  OFSTRUCT of{};
  // Room for a DOS name: eight characters, a dot, three more and a NUL.
  char name[13] = {};
  std::vector<std::string> listed, texts, inside;
  unsigned beeps = 0;
  script_.dialogs.push_back([&](HWND d) {
    listed = list_items(d, 100);
    const unsigned before = w16_host_beep_count();
    type_old(d, "NOSUCH");
    // Taken as a difference, since the host's count may already include earlier beeps.
    beeps = w16_host_beep_count() - before;
    type_old(d, "*.TXT");
    texts = list_items(d, 100);
    double_click(d, 100, "[sub]");
    // The pattern has to be typed again, because *.TXT was the last one and the folder holds
    // D.KDF.
    type_old(d, "*.KDF");
    inside = list_items(d, 100);
    // The default extension turns D into D.KDF, searched for in the folder just entered.
    type_old(d, "D");
    if (!name[0]) SendMessage(d, WM_COMMAND, IDCANCEL, 0);  // a failure above must not hang the test
  });
  ASSERT_TRUE(_DOFILEOPENDLG(0, "*.KDF", ".KDF", DDL_DIRECTORY | DDL_DRIVES, name, &of));
  EXPECT_NE(std::find(listed.begin(), listed.end(), "B.KDF"), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "C.TXT"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "[SUB]"), listed.end());
  EXPECT_EQ(beeps, 1u);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "C.TXT"), texts.end());
  EXPECT_NE(std::find(inside.begin(), inside.end(), "D.KDF"), inside.end());
  EXPECT_EQ(upper(name), "D.KDF");
  EXPECT_EQ(upper(of.szPathName), upper(dos_ + "\\SUB\\D.KDF"));

  script_.dialogs.push_back([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(_DOFILEOPENDLG(0, "*.KDF", ".KDF", DDL_DIRECTORY, name, &of));
}
