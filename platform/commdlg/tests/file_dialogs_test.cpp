// The Open and Save As dialogs driven through the host's modal callback: the checks the
// flags ask for, wildcards, the caller's template and hook, and the errors.
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/kernel.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Creates an empty file, or empties one that is there. It returns void because ASSERT_NE leaves
// the function with a plain return; a failure here does not by itself stop the caller.
void make_file(const char* dos) {
  HFILE f = _lcreat(dos, 0);
  ASSERT_NE(HFILE_ERROR, f);
  _lclose(f);
}

// Every text of a window's children, joined.
std::string texts(HWND w) {
  std::string out;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char buf[512] = {};
    GetWindowText(c, buf, sizeof buf);
    out += buf;
    out += '|';
  }
  return out;
}

// If the control answers LB_GETCOUNT with LB_ERR, which is -1, the loop does not run and the
// result is empty.
std::vector<std::string> list_items(HWND dialog, int id) {
  std::vector<std::string> out;
  int n = int(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buf[64] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, WPARAM(i), LPARAM(buf));
    out.push_back(buf);
  }
  return out;
}

// The modal callback: the first call is the file dialog, later ones its message boxes.
std::function<void(HWND)> g_on_dialog;
std::function<UINT(HWND)> g_on_box;  // the button a message box is answered with
std::vector<std::string> g_boxes;
HWND g_dialog = 0;

// The script is still running when a message box opens, so this function is entered again from
// within g_on_dialog. Setting g_dialog first is what sends that inner call to the message box
// branch.
int on_modal(HWND w, void*) {
  if (!g_dialog) {
    g_dialog = w;
    g_on_dialog(w);
    return 1;
  }
  g_boxes.push_back(texts(w));
  // Without a g_on_box the box gets OK; tests that need Yes or No install one.
  SendMessage(w, WM_COMMAND, g_on_box ? g_on_box(w) : IDOK, 0);
  return 1;
}

// SendMessage returns after the dialog has handled the OK, including any message box it opened.
// Calls can therefore follow one another, each finding the dialog in the state the last one left,
// as long as it is still open.
void type_ok(HWND dialog, const char* name) {
  SetDlgItemText(dialog, edt1, name);
  SendMessage(dialog, WM_COMMAND, IDOK, 0);
}

// Builds a small tree with two files in the root and one in SUB. The listings the tests expect
// depend on these names, so a file added here can change them.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    g_dialog = 0;
    g_boxes.clear();
    g_on_box = nullptr;
    w16_host_on_modal(on_modal, nullptr);
    make_file("C:\\EXISTS.TXT");
    make_file("C:\\OTHER.DOC");
    DosMkDir("C:\\SUB");
    make_file("C:\\SUB\\INNER.TXT");
    ofn_.lStructSize = sizeof ofn_;
    // The filter is pairs of description and pattern, ended by an empty string: the written \0
    // closes the last pattern and the literal's own terminator closes the list. nFilterIndex
    // counts from 1, so 1 picks *.TXT.
    ofn_.lpstrFilter = "Text (*.TXT)\0*.TXT\0Documents\0*.DOC;*.TXT\0";
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof file_;
    ofn_.lpstrFileTitle = title_;
    ofn_.nMaxFileTitle = sizeof title_;
    ofn_.lpstrInitialDir = "C:\\";
  }
  void TearDown() override { w16_host_on_modal(nullptr, nullptr); }

  OPENFILENAME ofn_{};
  char file_[128] = {};
  char title_[32] = {};
};

TEST_F(FileDialogs, OpenWithFileMustExistRefusesAMissingFile) {
  ofn_.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  g_on_dialog = [](HWND d) {
    type_ok(d, "MISSING.TXT");
    type_ok(d, "exists.txt");
  };
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_NE(std::string::npos, g_boxes[0].find("C:\\MISSING.TXT\nFile not found.\nPlease verify the correct filename was given."))
      << g_boxes[0];
  EXPECT_STREQ("C:\\EXISTS.TXT", file_);
  EXPECT_STREQ("EXISTS.TXT", title_);
  // In C:\EXISTS.TXT the name starts after the three characters "C:\" and the extension after the
  // dot at offset 9, giving 3 and 10.
  EXPECT_EQ(3, ofn_.nFileOffset);
  EXPECT_EQ(10, ofn_.nFileExtension);
  EXPECT_EQ(0u, CommDlgExtendedError());
}

// A pattern or a folder typed with OK must relist and keep the dialog open; the plain file name at
// the end closes it. The file is found in SUB because the dialog has moved there.
TEST_F(FileDialogs, WildcardsAndFoldersRelist) {
  ofn_.Flags = OFN_HIDEREADONLY;
  std::vector<std::string> txt, both, inner;
  g_on_dialog = [&](HWND d) {
    txt = list_items(d, lst1);
    type_ok(d, "*.DOC;*.TXT");
    both = list_items(d, lst1);
    type_ok(d, "SUB");
    inner = list_items(d, lst1);
    type_ok(d, "inner.txt");
  };
  ASSERT_TRUE(GetOpenFileName(&ofn_));
  EXPECT_EQ((std::vector<std::string>{"EXISTS.TXT"}), txt);
  EXPECT_EQ((std::vector<std::string>{"EXISTS.TXT", "OTHER.DOC"}), both);
  EXPECT_EQ((std::vector<std::string>{"INNER.TXT"}), inner);
  EXPECT_STREQ("C:\\SUB\\INNER.TXT", file_);
  // "C:\SUB\" is seven characters long, so the name begins at offset 7.
  EXPECT_EQ(7, ofn_.nFileOffset);
}

TEST_F(FileDialogs, SaveAsksBeforeReplacing) {
  ofn_.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  ofn_.lpstrDefExt = "txt";
  int asked = 0;
  // Answers No to the first box and Yes to later ones, so the same name typed twice shows both
  // outcomes and asked ends at 2.
  g_on_box = [&](HWND) -> UINT { return ++asked == 1 ? IDNO : IDYES; };
  g_on_dialog = [](HWND d) {
    type_ok(d, "exists");  // the default extension makes it EXISTS.TXT: No keeps the dialog
    type_ok(d, "exists");  // Yes
  };
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  EXPECT_EQ(2, asked);
  ASSERT_FALSE(g_boxes.empty());
  EXPECT_NE(std::string::npos, g_boxes[0].find("already exists")) << g_boxes[0];
  EXPECT_STREQ("C:\\EXISTS.TXT", file_);

  // A new name is not asked about; a missing folder is refused.
  g_dialog = 0;
  // Clearing the record as well lets the count of one box below prove that NEW.TXT raised no
  // question: the single box belongs to the missing folder.
  g_boxes.clear();
  g_on_dialog = [](HWND d) {
    type_ok(d, "NOWHERE\\NEW.TXT");
    type_ok(d, "NEW.TXT");
  };
  ASSERT_TRUE(GetSaveFileName(&ofn_));
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_NE(std::string::npos, g_boxes[0].find("Path does not exist")) << g_boxes[0];
  EXPECT_STREQ("C:\\NEW.TXT", file_);
}

// Registered message numbers are known only at run time, so the test stores them here and the hook
// compares them with if rather than switch.
UINT g_ok_msg = 0, g_sel_msg = 0;
int g_refusals = 0, g_selections = 0;
LPARAM g_init_data = 0;

// At WM_INITDIALOG lParam points to the caller's OPENFILENAME, which is how lCustData reaches the
// hook. For other messages a result of 1 keeps the dialog from acting, and 0 lets it go on.
UINT hook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_init_data = reinterpret_cast<OPENFILENAME*>(lParam)->lCustData;
    return TRUE;
  }
  // The message is compared first, so the counter moves only for the file-OK message. It would
  // reach 2 if a second OK came through.
  if (msg == g_ok_msg && g_refusals++ == 0) return 1;  // refuse the first name
  if (msg == g_sel_msg) ++g_selections;
  if (msg == WM_COMMAND && wParam == 2000) {
    EndDialog(dialog, IDCANCEL);
    return 1;
  }
  return 0;
}

TEST_F(FileDialogs, CallersTemplateAndHook) {
  HINSTANCE lib = LoadLibrary("CDTEST.DLL");
  // LoadLibrary reports failure with values below 32.
  ASSERT_GE(lib, 32);
  g_ok_msg = RegisterWindowMessage(FILEOKSTRING);
  g_sel_msg = RegisterWindowMessage(LBSELCHSTRING);
  ofn_.hInstance = lib;
  ofn_.lpTemplateName = "FILEOPEN";
  ofn_.lpfnHook = hook;
  ofn_.lCustData = 4711;
  ofn_.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
  g_refusals = g_selections = 0;
  std::string caption;
  g_on_dialog = [&](HWND d) {
    char buf[64] = {};
    GetWindowText(d, buf, sizeof buf);
    caption = buf;
    SendDlgItemMessage(d, lst1, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL sends no notification, so the script sends LBN_SELCHANGE itself, with the
    // control's handle in the low word and the code in the high word.
    SendMessage(d, WM_COMMAND, lst1, MAKELPARAM(GetDlgItem(d, lst1), LBN_SELCHANGE));
    char name[64] = {};
    GetDlgItemText(d, edt1, name, sizeof name);
    EXPECT_STREQ("EXISTS.TXT", name) << "a selection puts its name in the edit";
    SendMessage(d, WM_COMMAND, IDOK, 0);  // refused by the hook: the dialog stays
    EXPECT_NE(0, IsWindow(d));
    SendMessage(d, WM_COMMAND, 2000, 0);  // the hook ends it
  };
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(0u, CommDlgExtendedError());
  EXPECT_EQ("Open Document", caption);
  EXPECT_EQ(4711, g_init_data);
  EXPECT_EQ(1, g_refusals);
  EXPECT_EQ(1, g_selections);

  // A template the instance does not hold.
  g_dialog = 0;
  ofn_.lpTemplateName = "NOSUCH";
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(DWORD(CDERR_FINDRESFAILURE), CommDlgExtendedError());
  // Freed after the last call, because ofn_.hInstance names this library as the source of the
  // template.
  FreeLibrary(lib);
}

TEST_F(FileDialogs, BadRecordsAndSmallBuffers) {
  struct Case {
    DWORD size, flags;
    DWORD error;
  } cases[] = {
      {sizeof(OPENFILENAME) - 4, 0, CDERR_STRUCTSIZE},
      {sizeof(OPENFILENAME), OFN_ENABLEHOOK, CDERR_NOHOOK},
      {sizeof(OPENFILENAME), OFN_ENABLETEMPLATE, CDERR_NOHINSTANCE},
  };
  for (const Case& c : cases) {
    // The copy has a null hook and a zero instance, which the second and third cases rely on to
    // fail.
    OPENFILENAME o = ofn_;
    o.lStructSize = c.size;
    o.Flags = c.flags;
    EXPECT_FALSE(GetOpenFileName(&o));
    EXPECT_EQ(c.error, CommDlgExtendedError());
  }
  char small[6] = {};
  ofn_.lpstrFile = small;
  ofn_.nMaxFile = sizeof small;
  g_on_dialog = [](HWND d) { type_ok(d, "EXISTS.TXT"); };
  EXPECT_FALSE(GetOpenFileName(&ofn_));
  EXPECT_EQ(DWORD(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
  WORD need;
  // When the buffer is too small its first two bytes receive the size needed: 13 characters of
  // C:\EXISTS.TXT and the terminator make 14. memcpy reads them without assuming alignment.
  std::memcpy(&need, small, 2);
  EXPECT_EQ(14, need);
}

}  // namespace
