// Dialogs from other sources: a template in a global block, a dialog class of the
// application's own, a template font, and WM_ENTERIDLE while the modal loop waits.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"

#include <cstring>

namespace {

using namespace ctltest;

int init_calls = 0;
BOOL plain_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) ++init_calls;
  if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(hwnd, int(wParam));
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

std::vector<std::pair<WPARAM, HWND>> idles;
LRESULT idle_owner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE) {
    // The first time the loop waits, the user presses Esc.
    if (idles.empty()) w16_host_key(VK_ESCAPE, 0);
    idles.push_back({wParam, HWND(LOWORD(lParam))});
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND opened = 0;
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
  memcpy(GlobalLock(block), LockResource(loaded), size);
  GlobalUnlock(block);
  w16_host_on_modal(note_opened, nullptr);
  EXPECT_EQ(DialogBoxIndirect(fixture(), block, owner, plain_proc), IDCANCEL);
  EXPECT_EQ(init_calls, 1);
  ASSERT_FALSE(idles.empty()) << "the owner hears that the modal loop waits";
  EXPECT_EQ(idles[0].first, MSGF_DIALOGBOX);
  EXPECT_EQ(idles[0].second, opened);
  EXPECT_FALSE(IsWindow(opened));
  GlobalFree(block);
  FreeResource(loaded);
}

// The bytes of a resource, copied into a global block of `size` bytes (cut when smaller).
HGLOBAL copied_resource(HINSTANCE module, LPCSTR name, LPCSTR type, DWORD* full, DWORD size = 0) {
  HRSRC res = FindResource(module, name, type);
  if (!res) return 0;
  *full = SizeofResource(module, res);
  if (size == 0 || size > *full) size = *full;
  HGLOBAL loaded = LoadResource(module, res);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(block), LockResource(loaded), size);
  FreeResource(loaded);
  return block;
}

// Templates built in memory are read only within their bytes: a block cut short is
// refused instead of read past its end, and so is a template given a size too small.
TEST_F(DialogSources, TemplatesAreReadOnlyWithinTheirBytes) {
  DWORD full = 0;
  HGLOBAL whole = copied_resource(fixture(), MAKEINTRESOURCE(IDD_FORM), RT_DIALOG, &full);
  ASSERT_TRUE(whole);
  const void* bytes = GlobalLock(whole);
  HWND made = w16_create_dialog_indirect(fixture(), bytes, UINT(full), 0, plain_proc, 0);
  EXPECT_TRUE(made);
  DestroyWindow(made);
  for (DWORD cut : {DWORD(1), full / 2, full - 1}) {
    EXPECT_FALSE(w16_create_dialog_indirect(fixture(), bytes, UINT(cut), 0, plain_proc, 0)) << cut;
    HGLOBAL part = copied_resource(fixture(), MAKEINTRESOURCE(IDD_FORM), RT_DIALOG, &full, cut);
    EXPECT_FALSE(CreateDialogIndirect(fixture(), GlobalLock(part), 0, plain_proc)) << cut;
    GlobalUnlock(part);
    GlobalFree(part);
  }
  GlobalUnlock(whole);
  GlobalFree(whole);

  HGLOBAL menu = copied_resource(fixture(), MAKEINTRESOURCE(IDM_MAIN), RT_MENU, &full);
  ASSERT_TRUE(menu);
  const void* menu_bytes = GlobalLock(menu);
  HMENU m = w16_load_menu_indirect(menu_bytes, UINT(full));
  EXPECT_TRUE(m);
  DestroyMenu(m);
  EXPECT_FALSE(w16_load_menu_indirect(menu_bytes, UINT(full - 1)));
  GlobalUnlock(menu);
  GlobalFree(menu);
  menu = copied_resource(fixture(), MAKEINTRESOURCE(IDM_MAIN), RT_MENU, &full, full - 1);
  EXPECT_FALSE(LoadMenuIndirect(GlobalLock(menu)));
  GlobalUnlock(menu);
  GlobalFree(menu);
}

TEST_F(DialogSources, OwnClassAndTemplateFont) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefDlgProc;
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
  MapDialogRect(d, &r);
  TEXTMETRIC tm;
  HDC dc = GetDC(d);
  SelectObject(dc, font);
  GetTextMetrics(dc, &tm);
  ReleaseDC(d, dc);
  EXPECT_EQ(r.bottom, tm.tmHeight);
  RECT item;
  GetWindowRect(GetDlgItem(d, IDC_FIELD), &item);
  EXPECT_EQ(item.right - item.left, 20 * r.right);
}

}  // namespace
