// TranslateAccelerator: WM_INITMENUPOPUP for the popup that holds the command, nothing for
// a greyed item, the command as it is when no menu holds it, WM_SYSCOMMAND for the system
// menu's commands.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"

namespace {

using namespace ctltest;

// Sends keys through the accelerator table and compares the messages the owner window gets with
// what the state of its menus calls for. accel_owner appends menu and command messages to seen;
// the test clears that list before a key, runs the message loop and then checks order, popup and
// command. The cases share one window and one menu, so menu state carries over from one to the
// next.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> seen;
// Makes accel_owner enable IDM_SAVE while handling WM_INITMENUPOPUP, which shows that the item's
// state is read after that message.
bool enable_in_init = false;

LRESULT accel_owner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_COMMAND:
      seen.push_back({msg, wParam, lParam});
      if (msg == WM_INITMENUPOPUP && enable_in_init)
        EnableMenuItem(HMENU(wParam), IDM_SAVE, MF_BYCOMMAND | MF_ENABLED);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are used by the system itself, so they are masked
      // off. SC_KEYMENU goes on to DefWindowProc unrecorded.
      if ((wParam & 0xFFF0) != SC_KEYMENU) {
        seen.push_back({msg, wParam, lParam});
        return 0;
      }
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Accelerators, MenuStateDecidesWhatIsSent) {
  start_screen();
  ASSERT_GE(fixture(), 32);
  WNDCLASS wc{};
  wc.lpfnWndProc = accel_owner;
  wc.lpszClassName = "AccelOwner";
  RegisterClass(&wc);
  HMENU bar = LoadMenu(fixture(), MAKEINTRESOURCE(IDM_MAIN));
  HWND frame = CreateWindow("AccelOwner", "Accel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300,
                            200, 0, bar, 0, nullptr);
  HACCEL table = LoadAccelerators(fixture(), MAKEINTRESOURCE(IDA_MAIN));
  ASSERT_TRUE(table);
  HMENU file = GetSubMenu(bar, 0), insert = GetSubMenu(GetSubMenu(bar, 1), 1);
  HMENU sys = GetSystemMenu(frame, FALSE);
  AppendMenu(sys, MF_STRING, 4064, "&Own");
  pump();
  struct Case {
    const char* what;
    UINT vk;
    UINT mods;
    bool enable;
    std::vector<UINT> msgs;
    HMENU popup;          // the WM_INITMENUPOPUP popup, 0 for none
    WPARAM command;       // WM_COMMAND / WM_SYSCOMMAND id, 0 for none
  };
  const Case cases[] = {
      {"an enabled item", 'N', W16_MOD_CTRL, false, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}, file, IDM_NEW},
      {"a greyed item sends nothing", 'S', W16_MOD_CTRL, false, {WM_INITMENU, WM_INITMENUPOPUP}, file, 0},
      {"enabled by WM_INITMENUPOPUP", 'S', W16_MOD_CTRL, true, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}, file, IDM_SAVE},
      {"an item in a nested popup", 'D', W16_MOD_CTRL, false, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}, insert, IDM_DATE},
      {"no menu holds the command", VK_F9, 0, false, {WM_COMMAND}, 0, IDM_NOMENU},
      {"no entry for the key", 'Q', W16_MOD_CTRL, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The enabling case skips this and relies on the item still being greyed from the case before
    // it.
    if (!c.enable) EnableMenuItem(bar, IDM_SAVE, MF_BYCOMMAND | MF_GRAYED);
    enable_in_init = c.enable;
    seen.clear();
    w16_host_key(c.vk, c.mods);
    MSG m;
    int translated = 0;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      if (TranslateAccelerator(frame, table, &m)) {
        ++translated;
        continue;
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    std::vector<UINT> msgs;
    for (const Seen& s : seen) msgs.push_back(s.msg);
    EXPECT_EQ(msgs, c.msgs);
    // A greyed item's key counts as translated too, so it does not go on to TranslateMessage as
    // typing.
    EXPECT_EQ(translated, c.msgs.empty() ? 0 : 1);
    for (const Seen& s : seen) {
      if (s.msg == WM_INITMENUPOPUP) {
        EXPECT_EQ(HMENU(s.wParam), c.popup);
      }
      if (s.msg == WM_COMMAND) {
        EXPECT_EQ(s.wParam, c.command);
        // The high word is 1 for an accelerator and 0 for a menu choice.
        EXPECT_EQ(HIWORD(s.lParam), 1) << "an accelerator's command";
      }
    }
  }
  // A command of the system menu arrives as WM_SYSCOMMAND, the suite's own number kept.
  seen.clear();
  MSG fake{frame, WM_KEYDOWN, VK_F9, 0, 0, {}};
  ModifyMenu(bar, IDM_NEW, MF_BYCOMMAND | MF_STRING, IDM_NEW, "&New");
  EXPECT_TRUE(DeleteMenu(bar, IDM_NEW, MF_BYCOMMAND));
  // F9 gave WM_COMMAND above while no menu held IDM_NOMENU; with that number in the system menu
  // the same key must give WM_SYSCOMMAND.
  ModifyMenu(sys, 4064, MF_BYCOMMAND | MF_STRING, IDM_NOMENU, "&Own");
  EXPECT_EQ(TranslateAccelerator(frame, table, &fake), 1);
  ASSERT_FALSE(seen.empty());
  // The last entry is checked because menu messages may come before it.
  EXPECT_EQ(seen.back().msg, WM_SYSCOMMAND);
  EXPECT_EQ(seen.back().wParam, IDM_NOMENU);
  destroy_all();
}

}  // namespace
