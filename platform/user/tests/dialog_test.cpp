// Dialogs from the fixture's template: keyboard scripts (tab order, groups, the default
// button, mnemonics, Esc), a modal dialog answered through the host, a subclassed edit
// that keeps Tab and Enter, and the dialog item helpers.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"

namespace {

using namespace ctltest;

// Opens the fixture's form modeless or modal, feeds it keys through the host, and compares focus,
// button states and command ids with what a dialog should do. form_proc logs button commands in
// the globals here, and the tests clear that log before each key they examine. Modeless tests pump
// the queue themselves after each key. Modal ones register a callback that queues the keys once
// the dialog is open, because DialogBox and MessageBox do not return until they are answered.
std::vector<int> commands;
std::string typed_name, typed_city;

// Shared by the modeless and modal tests. BN_CLICKED is 0, so the IDOK and IDCANCEL commands that
// Enter and Esc produce pass the same check as real clicks.
BOOL form_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Buttons only: the edits' notifications are not commands.
      if (HIWORD(lParam) != BN_CLICKED) return TRUE;
      commands.push_back(int(wParam));
      if (wParam == IDOK || wParam == IDCANCEL) {
        // The texts are copied out before EndDialog, since a modal dialog's controls are gone by
        // the time DialogBox returns.
        char buf[64];
        GetDlgItemText(hwnd, IDC_NAME, buf, sizeof buf);
        typed_name = buf;
        GetDlgItemText(hwnd, IDC_CITY, buf, sizeof buf);
        typed_city = buf;
        EndDialog(hwnd, int(wParam));
      }
      return TRUE;
  }
  return FALSE;
}

class Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    commands.clear();
    parent = make_parent();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
    // template.
    ASSERT_GE(fixture(), 32) << "the CTLFIX fixture library is not in the program folder";
  }
  void TearDown() override { destroy_all(); }

  // The pump takes the dialog handle so that pending messages already go through IsDialogMessage.
  // The result is 0 if the template could not be made.
  HWND modeless() {
    HWND d = CreateDialog(fixture(), MAKEINTRESOURCE(IDD_FORM), parent, form_proc);
    ShowWindow(d, SW_SHOW);
    pump(d);
    return d;
  }
  HWND parent = 0;
};

int focus_id() { return GetDlgCtrlID(GetFocus()); }

struct Step {
  UINT vk;
  UINT mods;
  int focus;     // the control with the focus after the key
  int command;   // the last WM_COMMAND id, 0 for none
};

// The steps are one continuous script: each starts from the focus and checks the previous one
// left, so a row cannot be moved or removed alone. Shift+Tab from IDC_URGENT lands on IDC_BLUE,
// for example, only because the earlier VK_UP checked it.
TEST_F(Dialog, KeyboardScriptMovesFocusAndPressesButtons) {
  HWND d = modeless();
  ASSERT_TRUE(d);
  EXPECT_EQ(focus_id(), IDC_NAME) << "WM_INITDIALOG answered TRUE: the first tab stop";
  const UINT S = W16_MOD_SHIFT, A = W16_MOD_ALT;
  const Step steps[] = {
      {VK_TAB, 0, IDC_CITY, 0},
      {VK_TAB, 0, IDC_RED, 0},          // one tab stop for the radio group
      {VK_DOWN, 0, IDC_GREEN, IDC_GREEN},  // arrows move in the group and check
      {VK_DOWN, 0, IDC_BLUE, IDC_BLUE},
      {VK_DOWN, 0, IDC_RED, IDC_RED},   // the group wraps
      {VK_UP, 0, IDC_BLUE, IDC_BLUE},
      {VK_TAB, 0, IDC_URGENT, 0},
      {VK_TAB, S, IDC_BLUE, 0},         // back to the checked radio button
      {VK_TAB, 0, IDC_URGENT, 0},
      {VK_TAB, 0, IDOK, 0},
      {VK_TAB, 0, IDCANCEL, 0},
      {VK_TAB, 0, IDC_APPLY, 0},
      {VK_TAB, 0, IDC_NAME, 0},         // wraps to the first
      {VK_TAB, S, IDC_APPLY, 0},
      {VK_RETURN, 0, IDC_APPLY, IDC_APPLY},  // the focused push button is the default
      {'C', A, IDC_CITY, 0},            // a static's mnemonic gives the next control the focus
      {VK_RETURN, 0, IDC_CITY, IDOK},   // elsewhere the default button answers
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.vk << " mods " << s.mods);
    commands.clear();
    w16_host_key(s.vk, s.mods);
    pump(d);
    // The last step presses OK. EndDialog hides a modeless dialog without destroying it, so the
    // focus is no longer meaningful, but the button states can still be read after the loop.
    if (IsWindowVisible(d)) {
      EXPECT_EQ(focus_id(), s.focus);
    }
    EXPECT_EQ(commands.empty() ? 0 : commands.back(), s.command);
  }
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_BLUE), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_RED), 0u);
}

TEST_F(Dialog, DefaultButtonFollowsTheFocus) {
  HWND d = modeless();
  HWND ok = GetDlgItem(d, IDOK), apply = GetDlgItem(d, IDC_APPLY);
  // A push button reports DLGC_DEFPUSHBUTTON only while it carries the default style, so this asks
  // the button itself rather than the dialog.
  auto is_default = [](HWND b) { return (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0; };
  EXPECT_TRUE(is_default(ok));
  EXPECT_EQ(LOWORD(SendMessage(d, DM_GETDEFID, 0, 0)), IDOK);
  EXPECT_EQ(HIWORD(SendMessage(d, DM_GETDEFID, 0, 0)), DC_HASDEFID);
  // A nonzero lParam means that wParam is the handle of the control to focus, not a direction.
  SendMessage(d, WM_NEXTDLGCTL, WPARAM(apply), TRUE);
  EXPECT_TRUE(is_default(apply));
  EXPECT_FALSE(is_default(ok));
  // An edit cannot be the default, so the mark returns to the button the dialog remembers, still
  // IDOK here.
  SendMessage(d, WM_NEXTDLGCTL, WPARAM(GetDlgItem(d, IDC_NAME)), TRUE);
  EXPECT_TRUE(is_default(ok));
  EXPECT_FALSE(is_default(apply));
  SendMessage(d, DM_SETDEFID, IDC_APPLY, 0);
  EXPECT_TRUE(is_default(apply));
  EXPECT_FALSE(is_default(ok));
  commands.clear();
  // The focus is still in the name edit, so Enter goes to the id set by DM_SETDEFID.
  w16_host_key(VK_RETURN, 0);
  pump(d);
  EXPECT_EQ(commands, std::vector<int>{IDC_APPLY});
}

// The order matters: Alt+U puts the focus on a check box and Alt+A leaves it there, which is why
// the plain G that follows acts as a mnemonic. In an edit it would be typed as text.
TEST_F(Dialog, MnemonicsAndEscape) {
  HWND d = modeless();
  struct Case { UINT vk; UINT mods; int focus; std::vector<int> commands; };
  const Case cases[] = {
      {'U', W16_MOD_ALT, IDC_URGENT, {IDC_URGENT}},     // a check box takes the focus and toggles
      {'A', W16_MOD_ALT, IDC_URGENT, {IDC_APPLY}},      // a push button acts, the focus stays
      {'g', 0, IDC_GREEN, {IDC_GREEN}},                 // a plain letter where no edit wants it
      {'N', W16_MOD_ALT, IDC_NAME, {}},
      {VK_ESCAPE, 0, IDC_NAME, {IDCANCEL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    commands.clear();
    // Virtual keys for letters are the capitals; the code of 'g', 0x67, is VK_NUMPAD7. The table's
    // lowercase letter is therefore turned into 'G'.
    w16_host_key(c.vk == 'g' ? 'G' : c.vk, c.mods);
    pump(d);
    EXPECT_EQ(commands, c.commands);
    if (IsWindow(d) && IsWindowVisible(d)) {
      EXPECT_EQ(focus_id(), c.focus);
    }
  }
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_URGENT), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_GREEN), 1u);
}

HWND seen_owner;
bool owner_enabled_while_open = true;
int filter_dialog_calls = 0;

// Runs while the modal dialog is open and queues the whole answer. Typing starts in the name
// field, Tab moves to the city, and Enter there presses the default OK button.
int answer_form(HWND dialog, void*) {
  owner_enabled_while_open = IsWindowEnabled(seen_owner);
  (void)dialog;
  w16_host_type("Ann");
  w16_host_key(VK_TAB, 0);
  w16_host_type("Paris");
  w16_host_key(VK_RETURN, 0);
  return 1;
}

// Counts messages the dialog loop offers to the filter, and passes them on so that the hook does
// not swallow them.
LRESULT count_filter(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) ++filter_dialog_calls;
  return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(Dialog, ModalDialogIsAnsweredThroughTheHost) {
  seen_owner = parent;
  filter_dialog_calls = 0;
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, count_filter, 0, 0);
  w16_host_on_modal(answer_form, nullptr);
  // A child window given as owner stands for its top-level window.
  HWND child = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, HMENU(1), 0, nullptr);
  // The owner passed is the child, yet the callback looks at seen_owner, the parent, which must be
  // the window that is disabled.
  int r = DialogBox(fixture(), MAKEINTRESOURCE(IDD_FORM), child, form_proc);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(typed_name, "Ann");
  EXPECT_EQ(typed_city, "Paris");
  EXPECT_FALSE(owner_enabled_while_open);
  EXPECT_TRUE(IsWindowEnabled(parent));
  EXPECT_GT(filter_dialog_calls, 0);
}

WNDPROC edit_proc;
int eaten_tabs = 0, eaten_enters = 0;

// Adding DLGC_WANTALLKEYS to the edit's own answer makes IsDialogMessage leave Tab and Enter to
// this control.
LRESULT greedy_edit(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return CallWindowProc(edit_proc, hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;
  if (msg == WM_KEYDOWN && wParam == VK_TAB) return ++eaten_tabs, 0;
  if (msg == WM_KEYDOWN && wParam == VK_RETURN) return ++eaten_enters, 0;
  // TranslateMessage makes a WM_CHAR for each of these keys even though the key-down was eaten.
  // Without this line the tab and return characters would reach the edit's own procedure.
  if (msg == WM_CHAR && (wParam == '\t' || wParam == '\r')) return 0;
  return CallWindowProc(edit_proc, hwnd, msg, wParam, lParam);
}

TEST_F(Dialog, SubclassedEditKeepsTabAndEnter) {
  HWND d = modeless();
  HWND name = GetDlgItem(d, IDC_NAME);
  // The old procedure must be saved before it is replaced, because greedy_edit calls it for
  // everything it does not eat.
  edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(name, GWL_WNDPROC));
  SetWindowLongPtr(name, GWL_WNDPROC, LONG_PTR(greedy_edit));
  eaten_tabs = eaten_enters = 0;
  commands.clear();
  w16_host_key(VK_TAB, 0);
  w16_host_key(VK_RETURN, 0);
  w16_host_type("ok");
  pump(d);
  EXPECT_EQ(eaten_tabs, 1);
  EXPECT_EQ(eaten_enters, 1);
  EXPECT_EQ(focus_id(), IDC_NAME);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(text_of(name), "ok");
  // Without the subclass the same keys move on and press OK.
  SetWindowLongPtr(name, GWL_WNDPROC, LONG_PTR(edit_proc));
  w16_host_key(VK_TAB, 0);
  pump(d);
  EXPECT_EQ(focus_id(), IDC_CITY);
}

// Values are 16 bits wide. Signed input covers -32768 to 32767 and unsigned input stops at 65535;
// anything beyond fails with 0. -5 comes back as 0xFFFB, the low word of the negative number.
TEST_F(Dialog, GetDlgItemIntFollowsWindows3) {
  HWND d = modeless();
  struct Case { const char* text; BOOL is_signed; UINT value; BOOL ok; };
  const Case cases[] = {
      {"123", FALSE, 123, TRUE},     {"  42  ", FALSE, 42, TRUE},
      {"-5", TRUE, UINT(-5) & 0xFFFF, TRUE}, {"-5", FALSE, 0, FALSE},
      {"12a", FALSE, 0, FALSE},      {"", FALSE, 0, FALSE},
      {"65535", FALSE, 65535, TRUE}, {"65536", FALSE, 0, FALSE},
      {"32767", TRUE, 32767, TRUE},  {"32768", TRUE, 0, FALSE},
      {"-32768", TRUE, 0x8000, TRUE}, {"+7", FALSE, 0, FALSE},
  };
  for (const Case& c : cases) {
    SetDlgItemText(d, IDC_NAME, c.text);
    // 2 is neither TRUE nor FALSE, so the comparison also proves that the call wrote the flag.
    BOOL ok = 2;
    UINT v = GetDlgItemInt(d, IDC_NAME, &ok, c.is_signed);
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  SetDlgItemInt(d, IDC_NAME, UINT(-1), TRUE);
  EXPECT_EQ(text_of(GetDlgItem(d, IDC_NAME)), "-1");
  SetDlgItemInt(d, IDC_NAME, 65535, FALSE);
  EXPECT_EQ(text_of(GetDlgItem(d, IDC_NAME)), "65535");
}

TEST_F(Dialog, DialogUnitsUseTheFixedBaseUnits) {
  EXPECT_EQ(GetDialogBaseUnits(), DWORD(MAKELONG(8, 16)));
  HWND d = modeless();
  // Horizontal units scale by 8/4 and vertical ones by 16/8, so 4, 8, 40, 16 become 8, 16, 80, 32.
  RECT r{4, 8, 40, 16};
  MapDialogRect(d, &r);
  EXPECT_EQ(r.left, 8);
  EXPECT_EQ(r.top, 16);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 32);
  RECT item;
  GetWindowRect(GetDlgItem(d, IDC_APPLY), &item);
  EXPECT_EQ(item.right - item.left, 80);
  EXPECT_EQ(item.bottom - item.top, 28);
}

struct BoxCase {
  UINT type;
  std::vector<std::pair<UINT, UINT>> keys;
  int want;
};

// Points at the case being run. It must be set before MessageBox, since answer_box reads its keys
// while the box is open.
const BoxCase* box_case;
std::string box_caption;
bool box_owner_enabled;

int answer_box(HWND box, void*) {
  char buf[64];
  GetWindowText(box, buf, sizeof buf);
  box_caption = buf;
  box_owner_enabled = IsWindowEnabled(seen_owner);
  for (auto [vk, mods] : box_case->keys) w16_host_key(vk, mods);
  return 1;
}

// Esc followed by Alt+Y on a Yes/No box must give IDYES; had Esc answered the box, the second key
// would have come too late. For Retry/Cancel, Tab moves from the first button to Cancel before
// Enter.
TEST_F(Dialog, MessageBoxButtonsAnswerAsWindows) {
  const BoxCase cases[] = {
      {MB_OK, {{VK_RETURN, 0}}, IDOK},
      {MB_OK, {{VK_ESCAPE, 0}}, IDOK},
      {MB_OKCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL},
      {MB_YESNO, {{'N', 0}}, IDNO},
      {MB_YESNO, {{VK_ESCAPE, 0}, {'Y', W16_MOD_ALT}}, IDYES},  // no Cancel: Esc does nothing
      {MB_YESNOCANCEL, {{VK_RETURN, 0}}, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, {{'I', 0}}, IDIGNORE},
      {MB_RETRYCANCEL | MB_ICONQUESTION, {{VK_TAB, 0}, {VK_RETURN, 0}}, IDCANCEL},
  };
  seen_owner = parent;
  w16_host_on_modal(answer_box, nullptr);
  for (const BoxCase& c : cases) {
    box_case = &c;
    EXPECT_EQ(MessageBox(parent, "Question?", "Title", c.type), c.want) << c.type;
    EXPECT_EQ(box_caption, "Title");
    EXPECT_FALSE(box_owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(parent));
  }
}

TEST_F(Dialog, MessageBoxWithoutOwnerOrCaption) {
  const BoxCase c{MB_OK | MB_TASKMODAL, {{VK_RETURN, 0}}, IDOK};
  box_case = &c;
  // No owner is passed, so the parent can only be found disabled because of MB_TASKMODAL.
  seen_owner = parent;
  w16_host_on_modal(answer_box, nullptr);
  EXPECT_EQ(MessageBox(0, "Lost", nullptr, c.type), IDOK);
  EXPECT_EQ(box_caption, "Error");
  EXPECT_FALSE(box_owner_enabled) << "a task-modal box stops the task's windows";
  EXPECT_TRUE(IsWindowEnabled(parent));
}

}  // namespace
