// Dialogs from other sources: a template in a global block, a dialog class of the
// application's own, a template font, and WM_ENTERIDLE while the modal loop waits.
#include "controls_support.h"

#include "ctlfix_ids.h"

#include <cstring>

namespace {

using namespace ctltest;

// Opens one modal dialog from a template copied into global memory and one modeless dialog with
// its own window class and font, then checks how they were set up. The callbacks leave their
// findings in globals: plain_proc counts WM_INITDIALOG, idle_owner records WM_ENTERIDLE, and
// note_opened keeps the dialog's handle. SetUp resets the count and the idle list before a test
// runs.
int init_calls = 0;
BOOL plain_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) ++init_calls;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hwnd, int(wParam));
    return TRUE;
  }
  // TRUE for WM_INITDIALOG leaves the focus to the dialog manager; FALSE elsewhere asks for
  // default handling.
  return msg == WM_INITDIALOG;
}

std::vector<std::pair<WPARAM, HWND>> idles;
LRESULT idle_owner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE) {
    // The first time the loop waits, the user presses Esc.
    if (idles.empty()) w16_host_key(VK_ESCAPE, 0);
    // Recorded after the check above, so a later WM_ENTERIDLE finds the list filled and presses
    // nothing.
    idles.push_back({wParam, HWND(LOWORD(lParam))});
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND opened = 0;
// Saves the handle while the dialog is up, since DialogBoxIndirect returns a result and not a
// window.
int note_opened(HWND dialog, void*) {
  opened = dialog;
  return 1;
}

class DialogSources : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    init_calls = 0;
    idles.clear();
    // Instance handles below 32 are load errors in 16-bit Windows; failing here keeps the test
    // body from running without its resources.
    ASSERT_GE(fixture(), 32);
  }
  void TearDown() override { destroy_all(); }
};

TEST_F(DialogSources, TemplateInAGlobalBlockAndEnterIdle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = idle_owner;
  wc.lpszClassName = "IdleOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindow("IdleOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0,
                            0, 0, nullptr);
  HRSRC res = FindResource(fixture(), MAKEINTRESOURCE(IDD_FORM), RT_DIALOG);
  ASSERT_TRUE(res);
  DWORD size = SizeofResource(fixture(), res);
  HGLOBAL loaded = LoadResource(fixture(), res);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  // A moveable block has an address only while locked. The dialog call takes the handle, so the
  // block is unlocked again first.
  memcpy(GlobalLock(block), LockResource(loaded), size);
  GlobalUnlock(block);
  w16_host_on_modal(note_opened, nullptr);
  // This blocks until idle_owner presses Esc, which reaches plain_proc as IDCANCEL and ends the
  // dialog with that value.
  EXPECT_EQ(DialogBoxIndirect(fixture(), block, owner, plain_proc), IDCANCEL);
  EXPECT_EQ(init_calls, 1);
  ASSERT_FALSE(idles.empty()) << "the owner hears that the modal loop waits";
  EXPECT_EQ(idles[0].first, MSGF_DIALOGBOX);
  EXPECT_EQ(idles[0].second, opened);
  EXPECT_FALSE(IsWindow(opened));
  GlobalFree(block);
  FreeResource(loaded);
}

TEST_F(DialogSources, OwnClassAndTemplateFont) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefDlgProc;
  // DefDlgProc keeps its dialog state in these extra window bytes, so a private dialog class has
  // to reserve them.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.lpszClassName = "KvOwnDialog";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  HWND parent = make_parent();
  HWND d = CreateDialog(fixture(), MAKEINTRESOURCE(IDD_FONTED), parent, plain_proc);
  ASSERT_TRUE(d);
  EXPECT_EQ(init_calls, 1) << "the class's DefDlgProc reaches the dialog procedure";
  char cls[32];
  GetClassName(d, cls, sizeof cls);
  EXPECT_STREQ(cls, "KvOwnDialog");
  HFONT font = HFONT(SendMessage(d, WM_GETFONT, 0, 0));
  EXPECT_TRUE(font);
  EXPECT_EQ(HFONT(SendMessage(GetDlgItem(d, IDC_FIELD), WM_GETFONT, 0, 0)), font);
  // Dialog units follow the template's font, not the fixed system units.
  RECT r{0, 0, 4, 8};
  // A base unit is 4 dialog units wide and 8 high, so r becomes exactly one base width by one base
  // height in pixels.
  MapDialogRect(d, &r);
  TEXTMETRIC tm;
  HDC dc = GetDC(d);
  // A new DC starts with the system font; without this the metrics would not be those of the
  // dialog's font.
  SelectObject(dc, font);
  GetTextMetrics(dc, &tm);
  ReleaseDC(d, dc);
  EXPECT_EQ(r.bottom, tm.tmHeight);
  RECT item;
  GetWindowRect(GetDlgItem(d, IDC_FIELD), &item);
  // 20 base widths are 80 dialog units. With a base width of 6 pixels, for instance, the field
  // would have to be 120 pixels wide.
  EXPECT_EQ(item.right - item.left, 20 * r.right);
}

}  // namespace
