// Menus: the calls that change and query them, one popup in two bars, and the menu loop
// driven by keys and by clicks, with its messages and the WH_MSGFILTER hook.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"
#include "user/menu_data.h"

namespace {

using namespace ctltest;

// One message as menu_owner received it. The parameters are kept raw, so each test picks out the
// words it needs, such as the popup handle in wParam or the position in the low word of lParam.
struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// Filled in order of arrival and shared by the tests. It has to be cleared before each action
// whose messages are counted.
std::vector<Seen> seen;

// Records the menu messages and still hands them to DefWindowProc, so the default menu handling
// runs as it would without the recording.
LRESULT menu_owner(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_MENUCHAR:
      seen.push_back({msg, wParam, lParam});
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<Seen> only(UINT msg) {
  std::vector<Seen> out;
  for (const Seen& s : seen)
    if (s.msg == msg) out.push_back(s);
  return out;
}

std::vector<WPARAM> commands() {
  std::vector<WPARAM> out;
  for (const Seen& s : only(WM_COMMAND)) out.push_back(s.wParam);
  return out;
}

// What the hook saw, kept apart from seen so that the two counts can be compared.
std::vector<std::pair<UINT, HMENU>> filtered;

// For WH_MSGFILTER, lParam points to the MSG. The result of CallNextHookEx is returned because a
// nonzero value would keep the message from the menu.
LRESULT menu_filter(int code, WPARAM wParam, LPARAM lParam) {
  auto* m = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_MENU && m->message == WM_MENUSELECT) filtered.push_back({m->message, HMENU(HIWORD(m->lParam))});
  return CallNextHookEx(0, code, wParam, lParam);
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    seen.clear();
    filtered.clear();
    ASSERT_GE(fixture(), 32);
    WNDCLASS wc{};
    wc.lpfnWndProc = menu_owner;
    wc.lpszClassName = "MenuOwner";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    bar = LoadMenu(fixture(), MAKEINTRESOURCE(IDM_MAIN));
    ASSERT_TRUE(bar);
    frame = CreateWindow("MenuOwner", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                         0, bar, 0, nullptr);
    pump();
    // Drops whatever creating and showing the frame sent, so a test starts from an empty record.
    seen.clear();
  }
  void TearDown() override { destroy_all(); }

  // Gives the middle of a bar item in screen coordinates. The item's rc counts from the window's
  // corner, not the client area's, hence the offset from GetWindowRect. The index must be that of
  // an existing item.
  POINT bar_item_point(int index) {
    w16::user::Menu* m = w16::user::find_menu(bar);
    RECT wr;
    GetWindowRect(frame, &wr);
    const RECT& r = m->items[size_t(index)].rc;
    return POINT{int16_t(wr.left + (r.left + r.right) / 2), int16_t(wr.top + (r.top + r.bottom) / 2)};
  }
  HMENU bar = 0;
  HWND frame = 0;
};

TEST_F(Menus, LoadedMenuKeepsItsStructure) {
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_TRUE(file);
  EXPECT_EQ(GetMenuItemCount(file), 5);
  EXPECT_EQ(GetMenuItemID(file, 1), IDM_OPEN);
  EXPECT_EQ(GetMenuItemID(file, 3), 0u) << "a separator";
  EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFu) << "a popup";
  EXPECT_EQ(GetMenuState(file, IDM_SAVE, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));
  // For a popup the state holds the item count above the flags, so the shift leaves the same 5
  // that GetMenuItemCount gave for the File popup.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 5u) << "a popup's count in the high byte";
  char text[32];
  // The item sits in a popup nested under Edit, so finding it from the bar shows that a search by
  // command goes down through the levels.
  GetMenuString(bar, IDM_DATE, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "&Date\tCtrl+D");
  // The return value is the state before the call: Save was grey, so enabling it answers
  // MF_GRAYED. An id that is nowhere in the menu gives -1.
  EXPECT_EQ(EnableMenuItem(bar, IDM_SAVE, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 9999, MF_ENABLED), BOOL(-1));
  EXPECT_EQ(CheckMenuItem(bar, IDM_OPEN, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(bar, IDM_OPEN, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
}

TEST_F(Menus, OnePopupInTwoBarsAndRemoveMenuKeepsIt) {
  HMENU shared = GetSubMenu(bar, 2);
  HMENU other = CreateMenu();
  AppendMenu(other, MF_POPUP, shared, "&Window");
  EXPECT_EQ(GetSubMenu(other, 0), shared);
  EXPECT_TRUE(RemoveMenu(other, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(shared)) << "RemoveMenu never destroys";
  EXPECT_EQ(GetSubMenu(bar, 2), shared);
  // Attached again so that destroying the other bar has a popup to take along. The handle is then
  // dead for the first bar too, and the steps after that use only its item 0.
  AppendMenu(other, MF_POPUP, shared, "&Window");
  DestroyMenu(other);  // takes its popups with it, as Windows does
  EXPECT_FALSE(IsMenu(shared));
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(file)) << "DeleteMenu destroys the popup";
}

TEST_F(Menus, SystemMenuHasTheLayersItemsAndKeepsAddedOnes) {
  HMENU sys = GetSystemMenu(frame, FALSE);
  ASSERT_TRUE(sys);
  for (UINT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
    EXPECT_NE(GetMenuState(sys, id, MF_BYCOMMAND), 0xFFFFu) << id;
  AppendMenu(sys, MF_STRING, 4064, "&Own item");
  // Asking again must return the same handle, not a fresh copy, or the added item would be lost.
  EXPECT_EQ(GetSystemMenu(frame, FALSE), sys);
  EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), 4064u);
}

TEST_F(Menus, KeysOpenMoveAndChoose) {
  HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, menu_filter, 0, 0);
  HMENU file = GetSubMenu(bar, 0), edit = GetSubMenu(bar, 1);
  struct Case {
    const char* what;
    std::vector<std::pair<UINT, UINT>> keys;
    std::vector<WPARAM> commands;
    std::vector<HMENU> popups;  // WM_INITMENUPOPUP in order
  };
  const UINT A = W16_MOD_ALT;
  // Alt with a letter opens that popup on its first item, so one Down reaches position 1,
  // IDM_OPEN. After Alt alone only the bar is active: Right moves to Edit and Down opens it, which
  // is why File is missing from that case's popups.
  const Case cases[] = {
      {"Alt+F, Down, Enter", {{'F', A}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {IDM_OPEN}, {file}},
      {"a mnemonic inside the popup", {{'F', A}, {'N', 0}}, {IDM_NEW}, {file}},
      {"a greyed item gives nothing", {{'F', A}, {'S', 0}}, {}, {file}},
      {"Esc twice leaves", {{'F', A}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, {}, {file}},
      {"Right moves to the next popup", {{'F', A}, {VK_RIGHT, 0}, {'U', 0}}, {IDM_UNDO}, {file, edit}},
      {"Alt alone, then the arrows", {{VK_MENU, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {IDM_UNDO}, {edit}},
      {"a nested popup", {{'E', A}, {'I', 0}, {'D', 0}}, {IDM_DATE}, {edit, GetSubMenu(edit, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    filtered.clear();
    SetFocus(frame);
    // The whole sequence is queued before the pump, because the menu loop takes its later keys
    // from the queue itself.
    for (auto [vk, mods] : c.keys) w16_host_key(vk, mods);
    pump();
    EXPECT_EQ(commands(), c.commands);
    std::vector<HMENU> popups;
    for (const Seen& s : only(WM_INITMENUPOPUP)) popups.push_back(HMENU(s.wParam));
    EXPECT_EQ(popups, c.popups);
    ASSERT_FALSE(only(WM_INITMENU).empty());
    EXPECT_EQ(HMENU(only(WM_INITMENU)[0].wParam), bar);
    // Every WM_MENUSELECT went through the hook, and the last one closes the menu.
    EXPECT_EQ(filtered.size(), only(WM_MENUSELECT).size());
    ASSERT_FALSE(only(WM_MENUSELECT).empty());
    // A low word of 0xFFFF is how WM_MENUSELECT reports that the menu has closed.
    EXPECT_EQ(LOWORD(only(WM_MENUSELECT).back().lParam), 0xFFFF);
  }
  // WM_INITMENUPOPUP carries the popup's place in the bar.
  seen.clear();
  w16_host_key('W', A);
  w16_host_key(VK_ESCAPE, 0);
  w16_host_key(VK_ESCAPE, 0);
  pump();
  ASSERT_EQ(only(WM_INITMENUPOPUP).size(), 1u);
  // Window is the third item of the bar, so its position is 2. The high word is zero because it is
  // not a system menu.
  EXPECT_EQ(LOWORD(only(WM_INITMENUPOPUP)[0].lParam), 2);
  EXPECT_EQ(HIWORD(only(WM_INITMENUPOPUP)[0].lParam), 0);
  UnhookWindowsHookEx(hook);
}

POINT popup_target;
bool popup_clicked;

// Makes the second click while the menu loop is waiting inside the pump. The flag is set before
// the click, so a further idle call does nothing until a test resets it.
int click_popup_item(void*) {
  if (popup_clicked) return 0;
  popup_clicked = true;
  w16_host_click(popup_target.x, popup_target.y, 1);
  return 1;
}

TEST_F(Menus, ClicksOpenAndChoose) {
  HMENU file = GetSubMenu(bar, 0);
  POINT at = bar_item_point(0);
  // The popup opens under the bar item; its second item is "Open".
  w16::user::Menu* m = w16::user::find_menu(bar);
  RECT wr;
  GetWindowRect(frame, &wr);
  // Works out the item rectangles ahead of time, since the target must be known before the popup
  // is on screen.
  w16::user::layout_popup(frame, file);
  const RECT& item = w16::user::find_menu(file)->items[1].rc;
  // The popup's corner lies at the bar item's left and bottom. With the window at 10,10, a bar
  // item with left 4 and bottom 42, and a popup item spanning 0 to 100 by 20 to 40, the target is
  // 10+4+50 = 64 across and 10+42+30 = 82 down.
  popup_target = POINT{int16_t(wr.left + m->items[0].rc.left + (item.left + item.right) / 2),
                       int16_t(wr.top + m->items[0].rc.bottom + (item.top + item.bottom) / 2)};
  popup_clicked = false;
  w16_host_on_idle(click_popup_item, nullptr);
  w16_host_click(at.x, at.y, 1);
  pump();
  EXPECT_TRUE(popup_clicked);
  EXPECT_EQ(commands(), std::vector<WPARAM>{IDM_OPEN});
  ASSERT_EQ(only(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(HMENU(only(WM_INITMENUPOPUP)[0].wParam), file);
  // A click outside the menu closes it without a command.
  seen.clear();
  // The frame is 400 by 300, so this point is still inside it but away from the menu. The idle
  // callback is still registered and only needs its flag reset.
  popup_target = POINT{int16_t(wr.left + 300), int16_t(wr.top + 250)};
  popup_clicked = false;
  w16_host_click(at.x, at.y, 1);
  pump();
  EXPECT_TRUE(commands().empty());
}

TEST_F(Menus, TrackPopupMenuSendsTheChoiceToItsOwner) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 11, "&One");
  AppendMenu(popup, MF_STRING | MF_GRAYED, 12, "&Two");
  AppendMenu(popup, MF_STRING, 13, "T&hree");
  // The popup opens with nothing selected, so the number of Downs is the number of the item
  // reached. Two Downs stop on the grey item, which is selected like the others but sends no
  // command.
  struct Case { int downs; std::vector<WPARAM> want; };
  const Case cases[] = {
      {1, {11}},
      {2, {}},    // Enter on a greyed item closes without a command
      {3, {13}},
  };
  for (const Case& c : cases) {
    seen.clear();
    for (int i = 0; i < c.downs; ++i) w16_host_key(VK_DOWN, 0);
    w16_host_key(VK_RETURN, 0);
    // The keys wait in the queue; the popup's loop takes them.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 100, 100, 0, frame, nullptr));
    pump();
    EXPECT_EQ(commands(), c.want) << c.downs;
    ASSERT_FALSE(only(WM_INITMENU).empty());
    // A tracked popup has no bar above it, so WM_INITMENU names the popup itself.
    EXPECT_EQ(HMENU(only(WM_INITMENU)[0].wParam), popup);
  }
}

}  // namespace
