// MDI: children made through the client, maximise and restore with the boxes in the
// frame's bar and the joined title, tile, cascade, the window list, WM_MDIACTIVATE.
#include "user/tests/controls_support.h"

#include "ctlfix_ids.h"

namespace {

using namespace ctltest;

HWND the_client = 0;

// The frame of a program built as the suite is: a child answers its activation by handing
// the frame a strip, and the frame gives the strip the focus, then the child it last heard
// of as active (a stub icon never tells it).
constexpr UINT kShowStrip = WM_USER + 50;
HWND the_strip = 0;
HWND reported_active = 0;
int strip_requests = 0;

LRESULT frame_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowStrip) {
    ++strip_requests;
    SetFocus(the_strip);
    if (reported_active) SetFocus(reported_active);
    return 0;
  }
  return DefFrameProc(hwnd, the_client, msg, wParam, lParam);
}

// The focus and activation messages of the children, in order: "name message [wParam]".
std::vector<std::string> focus_order;
std::vector<std::pair<HWND, std::string>> child_names;

std::string name_of(HWND h) {
  for (auto& [w, n] : child_names)
    if (w == h) return n;
  return "?";
}

void note_focus_message(HWND hwnd, UINT msg, WPARAM wParam) {
  const char* what = msg == WM_NCACTIVATE   ? "WM_NCACTIVATE"
                     : msg == WM_MDIACTIVATE ? "WM_MDIACTIVATE"
                     : msg == WM_SETFOCUS    ? "WM_SETFOCUS"
                     : msg == WM_KILLFOCUS   ? "WM_KILLFOCUS"
                                             : nullptr;
  if (!what || focus_order.size() > 400) return;
  std::string line = name_of(hwnd) + " " + what;
  if (msg == WM_NCACTIVATE || msg == WM_MDIACTIVATE) line += wParam ? " 1" : " 0";
  focus_order.push_back(line);
}

// Past this many strips the activation is taken to be looping: the children stop asking,
// so a fault fails the test instead of overflowing the stack.
constexpr int kLooping = 100;

LRESULT module_child_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  note_focus_message(hwnd, msg, wParam);
  if (msg == WM_MDIACTIVATE && wParam && strip_requests < kLooping) {
    reported_active = hwnd;
    SendMessage(GetParent(the_client), kShowStrip, 0, 0);
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

LRESULT stub_child_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  note_focus_message(hwnd, msg, wParam);
  if (msg == WM_MDIACTIVATE && wParam && strip_requests < kLooping)
    SendMessage(GetParent(the_client), kShowStrip, 0, 0);
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

struct Activation {
  HWND child;
  WPARAM active;
  HWND activated;
  HWND deactivated;
};
std::vector<Activation> activations;
bool refuse_open = false;

// The windows whose system menu opened (WM_INITMENUPOPUP for a system menu).
std::vector<HWND> system_popups;

LRESULT child_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  note_focus_message(hwnd, msg, wParam);
  if (msg == WM_INITMENUPOPUP && HIWORD(lParam)) system_popups.push_back(hwnd);
  if (msg == WM_MDIACTIVATE)
    activations.push_back({hwnd, wParam, HWND(LOWORD(lParam)), HWND(HIWORD(lParam))});
  if (msg == WM_QUERYOPEN && refuse_open) return FALSE;
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

// A document as a program's is: an edit with a scroll bar filling the client area, given
// the focus with the child.
LRESULT edit_doc_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | ES_AUTOVSCROLL,
                   0, 0, 10, 10, hwnd, HMENU(1), 0, nullptr);
      return 0;
    case WM_SIZE:
      MoveWindow(GetDlgItem(hwnd, 1), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      break;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(hwnd, 1));
      return 0;
  }
  return DefMDIChildProc(hwnd, msg, wParam, lParam);
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    activations.clear();
    refuse_open = false;
    ASSERT_GE(fixture(), 32);
    WNDCLASS wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = "MdiFrame";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    wc.lpfnWndProc = child_proc;
    wc.lpszClassName = "MdiDoc";
    RegisterClass(&wc);
    wc.lpfnWndProc = module_child_proc;
    wc.lpszClassName = "MdiModuleDoc";
    RegisterClass(&wc);
    wc.lpfnWndProc = stub_child_proc;
    wc.lpszClassName = "MdiStubDoc";
    RegisterClass(&wc);
    wc.lpfnWndProc = edit_doc_proc;
    wc.lpszClassName = "MdiEditDoc";
    RegisterClass(&wc);
    focus_order.clear();
    child_names.clear();
    the_strip = 0;
    reported_active = 0;
    strip_requests = 0;
    bar = LoadMenu(fixture(), MAKEINTRESOURCE(IDM_MAIN));
    window_menu = GetSubMenu(bar, 2);
    the_client = 0;
    frame = CreateWindow("MdiFrame", "Suite", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                         0, 0, 600, 400, 0, bar, 0, nullptr);
    CLIENTCREATESTRUCT ccs{window_menu, 500};
    RECT rc;
    GetClientRect(frame, &rc);
    client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                          rc.right, rc.bottom, frame, HMENU(1), 0, &ccs);
    the_client = client;
    pump();
  }
  void TearDown() override { destroy_all(); }

  HWND make_child(const char* title, const char* cls = "MdiDoc", DWORD style = 0) {
    MDICREATESTRUCT mcs{cls, title, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, LONG(style), 0};
    HWND h = HWND(SendMessage(client, WM_MDICREATE, 0, LPARAM(&mcs)));
    child_names.push_back({h, title});
    pump();
    return h;
  }
  HWND active_child() { return HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))); }
  std::vector<std::string> window_list() {
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(window_menu); ++i) {
      char text[64] = "";
      GetMenuString(window_menu, UINT(i), text, sizeof text, MF_BYPOSITION);
      out.push_back(text);
    }
    return out;
  }
  RECT rect_in_client(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  HMENU bar = 0, window_menu = 0;
  HWND frame = 0, client = 0;
};

TEST_F(Mdi, WindowListFollowsTheChildren) {
  HWND a = make_child("Alpha");
  HWND b = make_child("Beta");
  HWND c = make_child("Gamma");
  std::vector<std::string> want = {"&Tile", "&Cascade", "", "&1 Alpha", "&2 Beta", "&3 Gamma"};
  EXPECT_EQ(window_list(), want);
  EXPECT_EQ(GetDlgCtrlID(a), 500);
  EXPECT_EQ(GetDlgCtrlID(c), 502);
  EXPECT_EQ(GetMenuState(window_menu, 502, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED)) << "the active child";
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), c);
  // Choosing an entry activates its child.
  SendMessage(frame, WM_COMMAND, 500, 0);
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), a);
  // A destroyed child leaves the list, and the others are numbered again.
  SendMessage(client, WM_MDIDESTROY, WPARAM(b), 0);
  want = {"&Tile", "&Cascade", "", "&1 Alpha", "&2 Gamma"};
  EXPECT_EQ(window_list(), want);
  EXPECT_EQ(GetDlgCtrlID(c), 501);
  SetWindowText(c, "Delta");
  EXPECT_EQ(window_list().back(), "&2 Delta");
}

TEST_F(Mdi, ActivationCarriesWindows3Parameters) {
  HWND a = make_child("A");
  HWND b = make_child("B");
  activations.clear();
  SendMessage(client, WM_MDIACTIVATE, WPARAM(a), 0);
  ASSERT_EQ(activations.size(), 2u);
  EXPECT_EQ(activations[0].child, b);
  EXPECT_EQ(activations[0].active, FALSE);
  EXPECT_EQ(activations[1].child, a);
  EXPECT_EQ(activations[1].active, TRUE);
  for (const Activation& x : activations) {
    EXPECT_EQ(x.activated, a);
    EXPECT_EQ(x.deactivated, b);
  }
  // Ctrl+F6 goes to the next child.
  activations.clear();
  MSG m{a, WM_KEYDOWN, VK_F6, 0, 0, {}};
  w16_host_key_event(VK_CONTROL, 1);
  pump();
  EXPECT_TRUE(TranslateMDISysAccel(client, &m));
  w16_host_key_event(VK_CONTROL, 0);
  pump();
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), b);
}

// A document brought to the top (as a server shows the document a container asked for)
// becomes the active one; moving or sizing one that asks not to be activated leaves the
// active one alone.
TEST_F(Mdi, ADocumentBroughtToTheTopBecomesActive) {
  HWND a = make_child("A");
  HWND b = make_child("B");
  ASSERT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), b);
  MoveWindow(a, 5, 5, 120, 90, TRUE);
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), b);
  activations.clear();
  BringWindowToTop(a);
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), a);
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(activations.back().child, a);
  EXPECT_EQ(activations.back().active, TRUE);
}

TEST_F(Mdi, TheNewChildHasTheFocusBeforeItHearsItIsActive) {
  HWND a = make_child("A");
  make_child("B");
  focus_order.clear();
  SendMessage(client, WM_MDIACTIVATE, WPARAM(a), 0);
  std::vector<std::string> want = {"B WM_NCACTIVATE 0", "B WM_MDIACTIVATE 0", "A WM_NCACTIVATE 1",
                                   "B WM_KILLFOCUS",    "A WM_SETFOCUS",      "A WM_MDIACTIVATE 1"};
  EXPECT_EQ(focus_order, want);
  // Activating the active child again, or focusing the window that has the focus, says
  // nothing.
  focus_order.clear();
  SendMessage(client, WM_MDIACTIVATE, WPARAM(a), 0);
  SetFocus(a);
  EXPECT_EQ(focus_order, std::vector<std::string>{});
}

TEST_F(Mdi, ChildrenThatHandTheFrameAStripDoNotActivateEachOtherForEver) {
  the_strip = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, 0, 0, nullptr);
  // The module's window made an icon, then the icon of a module that has no window yet: the
  // frame still believes the module's window is active when the stub's strip goes up.
  HWND module = make_child("Database", "MdiModuleDoc");
  ShowWindow(module, SW_MINIMIZE);
  HWND stub = make_child("Charts", "MdiStubDoc", WS_MINIMIZE);
  SendMessage(client, WM_MDIACTIVATE, WPARAM(module), 0);
  pump();
  ASSERT_EQ(active_child(), module);
  auto settled = [&](const char* how) {
    EXPECT_LT(strip_requests, 10) << how;
    HWND active = active_child();
    EXPECT_TRUE(active == module || active == stub) << how;
    EXPECT_EQ(GetFocus(), active) << how << ": the focus follows the active child";
    EXPECT_EQ(reported_active == active || active == stub, true) << how;
  };
  strip_requests = 0;
  SendMessage(client, WM_MDIACTIVATE, WPARAM(stub), 0);
  pump();
  settled("the Window menu");
  SendMessage(client, WM_MDIACTIVATE, WPARAM(module), 0);
  strip_requests = 0;
  RECT r;
  GetWindowRect(stub, &r);
  w16_host_click(r.left + 5, r.top + 5, 1);
  pump();
  w16_host_key(VK_ESCAPE, 0);  // the click drops the icon's control menu
  pump();
  settled("a click on the icon");

  // Two module windows taking turns, each answering with its strip.
  HWND other = make_child("Second", "MdiModuleDoc");
  for (int round = 0; round < 6; ++round) {
    strip_requests = 0;
    HWND want = round % 2 ? other : module;
    SendMessage(client, WM_MDIACTIVATE, WPARAM(want), 0);
    pump();
    EXPECT_LT(strip_requests, 10);
    EXPECT_EQ(active_child(), want);
    EXPECT_EQ(GetFocus(), want);
  }
}

TEST_F(Mdi, MaximiseAddsTheBoxesAndJoinsTheTitle) {
  HWND a = make_child("Report");
  make_child("Other");
  SendMessage(client, WM_MDIACTIVATE, WPARAM(a), 0);
  int plain = GetMenuItemCount(bar);
  HMENU file = GetSubMenu(bar, 0);
  SendMessage(client, WM_MDIMAXIMIZE, WPARAM(a), 0);
  pump();
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_EQ(HIWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), 1);
  EXPECT_EQ(GetMenuItemCount(bar), plain + 2);
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(a, FALSE)) << "the child's system menu is popup 0";
  EXPECT_EQ(GetSubMenu(bar, 1), file) << "the others move up by one";
  EXPECT_EQ(GetMenuItemID(bar, GetMenuItemCount(bar) - 1), UINT(SC_RESTORE));
  EXPECT_EQ(text_of(frame), "Suite - [Report]");
  // The child's client area fills the MDI client.
  RECT cc, mc;
  GetClientRect(a, &cc);
  GetClientRect(client, &mc);
  EXPECT_EQ(cc.right, mc.right);
  EXPECT_EQ(cc.bottom, mc.bottom);
  // The restore box sends SC_RESTORE to the child through the frame.
  SendMessage(frame, WM_COMMAND, SC_RESTORE, 0);
  pump();
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar), plain);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(text_of(frame), "Suite");
  EXPECT_TRUE(IsMenu(GetSystemMenu(a, FALSE))) << "taking the box out keeps the menu";
}

TEST_F(Mdi, MinimisedChildRespectsQueryOpen) {
  HWND a = make_child("Icon");
  ShowWindow(a, SW_MINIMIZE);
  pump();
  EXPECT_TRUE(IsIconic(a));
  RECT r = rect_in_client(a), mc;
  GetClientRect(client, &mc);
  EXPECT_GT(r.top, mc.bottom / 2) << "icons sit at the bottom of the client area";
  refuse_open = true;
  SendMessage(client, WM_MDIRESTORE, WPARAM(a), 0);
  EXPECT_TRUE(IsIconic(a));
  refuse_open = false;
  SendMessage(client, WM_MDIRESTORE, WPARAM(a), 0);
  EXPECT_FALSE(IsIconic(a));
}

TEST_F(Mdi, EnterOnTheFocusedIconOpensItAndQueryOpenStillDecides) {
  HWND a = make_child("Icon");
  ShowWindow(a, SW_MINIMIZE);
  pump();
  SetFocus(a);
  ASSERT_EQ(GetFocus(), a);
  refuse_open = true;
  w16_host_key(VK_RETURN, 0);
  pump();
  EXPECT_TRUE(IsIconic(a));
  refuse_open = false;
  w16_host_key(VK_RETURN, 0);
  pump();
  EXPECT_FALSE(IsIconic(a));
  // Enter in an open child is the child's own key.
  w16_host_key(VK_RETURN, 0);
  pump();
  EXPECT_FALSE(IsIconic(a));
  EXPECT_FALSE(IsZoomed(a));
}

TEST_F(Mdi, ScrollBarsInTheClientsStyleLeaveItsWholeAreaToTheChildren) {
  RECT rc;
  GetClientRect(frame, &rc);
  CLIENTCREATESTRUCT ccs{window_menu, 600};
  HWND scrolled = CreateWindow("MDICLIENT", nullptr,
                               WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                               rc.right, rc.bottom, frame, HMENU(2), 0, &ccs);
  ASSERT_NE(scrolled, 0);
  RECT inside;
  GetClientRect(scrolled, &inside);
  EXPECT_EQ(inside.right, rc.right);
  EXPECT_EQ(inside.bottom, rc.bottom);
  DestroyWindow(scrolled);
}

// Pixels of `colour` in a rectangle of the screen.
int count_pixels(RECT r, DWORD colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += w16_host_pixel(x, y) == colour;
  return n;
}

TEST_F(Mdi, AnIconShowsItsPictureAndItsTitleBelow) {
  HWND a = make_child("Icon");
  ShowWindow(a, SW_MINIMIZE);
  pump();
  ASSERT_TRUE(IsIconic(a));
  RECT icon;
  GetWindowRect(a, &icon);
  RECT inside;
  GetClientRect(a, &inside);
  EXPECT_TRUE(IsRectEmpty(&inside)) << "no client area paints over the picture";
  DWORD caption = GetSysColor(COLOR_ACTIVECAPTION);
  EXPECT_EQ(count_pixels(icon, caption), 0) << "an icon is not a small window with a caption";
  // Focus coming and going keeps the picture.
  HWND b = make_child("Other");
  SetFocus(a);
  pump();
  SetFocus(b);
  pump();
  EXPECT_EQ(count_pixels(icon, caption), 0) << "focus repainted the icon as a window";
  RECT below{int16_t(icon.left - 20), icon.bottom, int16_t(icon.right + 20), int16_t(icon.bottom + 20)};
  DWORD text = GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_GT(count_pixels(below, text), 0) << "the title sits under the icon";
  // Opened again, the title goes with the icon.
  ShowWindow(a, SW_RESTORE);
  pump();
  RECT now;
  GetWindowRect(a, &now);
  RECT free_below = below;
  if (now.bottom > below.top && now.top < below.bottom) free_below.top = free_below.bottom;  // covered
  EXPECT_EQ(count_pixels(free_below, text), 0);
}

TEST_F(Mdi, TileAndCascadeArrangeTheChildren) {
  HWND a = make_child("A");
  HWND b = make_child("B");
  RECT mc;
  GetClientRect(client, &mc);
  SendMessage(client, WM_MDITILE, MDITILE_VERTICAL, 0);
  RECT ra = rect_in_client(a), rb = rect_in_client(b);
  // Two windows side by side, sharing the width, each as tall as the area.
  EXPECT_EQ(ra.top, 0);
  EXPECT_EQ(rb.top, 0);
  EXPECT_EQ(ra.bottom - ra.top, mc.bottom);
  EXPECT_EQ((ra.right - ra.left) + (rb.right - rb.left), mc.right);
  EXPECT_TRUE(ra.right <= rb.left || rb.right <= ra.left);
  SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  ra = rect_in_client(a);
  rb = rect_in_client(b);
  EXPECT_EQ(ra.right - ra.left, mc.right);
  EXPECT_EQ((ra.bottom - ra.top) + (rb.bottom - rb.top), mc.bottom);
  SendMessage(client, WM_MDICASCADE, 0, 0);
  ra = rect_in_client(a);
  rb = rect_in_client(b);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // The active child (B) in front, one step down and right from the other.
  EXPECT_EQ(rb.left - ra.left, step);
  EXPECT_EQ(rb.top - ra.top, step);
  EXPECT_EQ(GetWindow(client, GW_CHILD), b);
}

TEST_F(Mdi, CloseThroughTheChildsSystemCommand) {
  HWND a = make_child("A");
  HWND b = make_child("B");
  SendMessage(b, WM_SYSCOMMAND, SC_CLOSE, 0);
  pump();
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), a);
  std::vector<std::string> want = {"&Tile", "&Cascade", "", "&1 A"};
  EXPECT_EQ(window_list(), want);
}

}  // namespace

namespace {

TEST_F(Mdi, AltMinusOpensTheActiveChildsSystemMenu) {
  struct Case { bool maximized; };
  for (Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.maximized);
    HWND keep = make_child("Keep");
    HWND doc = make_child("Doc");
    if (c.maximized) SendMessage(client, WM_MDIMAXIMIZE, WPARAM(doc), 0);
    pump();
    SetFocus(doc);
    // Alt+- then "C" for Close.
    w16_host_key(VK_OEM_MINUS, W16_MOD_ALT);
    w16_host_key('C', 0);
    pump();
    EXPECT_FALSE(IsWindow(doc));
    EXPECT_TRUE(IsWindow(keep));
    EXPECT_EQ(HWND(LOWORD(SendMessage(client, WM_MDIGETACTIVE, 0, 0))), keep);
    SendMessage(client, WM_MDIDESTROY, WPARAM(keep), 0);
    pump();
  }
  EXPECT_EQ(text_of(frame), "Suite");
}

TEST_F(Mdi, NewChildOfAMaximisedOneIsMaximisedToo) {
  HWND a = make_child("A");
  SendMessage(client, WM_MDIMAXIMIZE, WPARAM(a), 0);
  HWND b = make_child("B");
  EXPECT_TRUE(IsZoomed(b));
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(text_of(frame), "Suite - [B]");
  EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(b, FALSE));
  EXPECT_EQ(GetMenuItemCount(bar), 5) << "one pair of boxes";
}

}  // namespace

// Where a window's client area lies on the screen.
RECT client_on_screen(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  MapWindowPoints(h, 0, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT caption_on_screen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  int frame = GetSystemMetrics(SM_CYFRAME);
  return {int16_t(r.left + frame + 20), int16_t(r.top + frame), int16_t(r.right - frame - 40),
          int16_t(r.top + frame + GetSystemMetrics(SM_CYCAPTION) - 2)};
}

TEST_F(Mdi, ChildrenOfTheLowerDocumentsStayBehindTheTopOne) {
  HWND docs[3];
  for (int i = 0; i < 3; ++i) docs[i] = make_child(("Document " + std::to_string(i + 1)).c_str(), "MdiEditDoc");
  pump();
  DWORD white = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  DWORD active = GetSysColor(COLOR_ACTIVECAPTION);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    HWND top = active_child();
    ASSERT_TRUE(top);
    EXPECT_EQ(GetWindow(client, GW_CHILD), top) << "the active child is the top one";
    HWND top_edit = GetDlgItem(top, 1);
    RECT inside = client_on_screen(top_edit);
    // The top edit's text area is all its own: no scroll bar or frame of a lower document.
    RECT text_area = inside;
    text_area.right = int16_t(text_area.right - GetSystemMetrics(SM_CXVSCROLL) - 1);
    int pixels = (text_area.right - text_area.left) * (text_area.bottom - text_area.top);
    EXPECT_EQ(count_pixels(text_area, white) + count_pixels(text_area, text), pixels);
    // Exactly one caption is drawn active, and the focus is in that child.
    for (HWND d : docs)
      EXPECT_EQ(count_pixels(caption_on_screen(d), active) > 0, d == top) << GetDlgCtrlID(d);
    EXPECT_EQ(GetFocus(), top_edit);
  };
  check("three documents made");
  // Typing shows in the top document.
  RECT inside = client_on_screen(GetDlgItem(docs[2], 1));
  int before = count_pixels(inside, text);
  w16_host_type("Typed text");
  pump();
  EXPECT_GT(count_pixels(inside, text), before) << "the typed text is drawn";
  SendMessage(client, WM_MDICASCADE, 0, 0);
  pump();
  check("cascaded");
  SendMessage(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  pump();
  check("tiled");
  // Tiled, every document shows whole: each edit's text area holds only its own pixels.
  for (HWND d : docs) {
    RECT r = client_on_screen(GetDlgItem(d, 1));
    r.right = int16_t(r.right - GetSystemMetrics(SM_CXVSCROLL) - 1);
    int all = (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(count_pixels(r, white) + count_pixels(r, text), all) << GetDlgCtrlID(d);
  }
  SendMessage(client, WM_MDIACTIVATE, WPARAM(docs[0]), 0);
  pump();
  check("the first activated");
  SendMessage(client, WM_MDICASCADE, 0, 0);
  pump();
  check("cascaded again");
}

// Documents that hand the focus on to a control of their own, as the suite's modules do,
// still become the active document when pressed on, in the client area or on the caption.
TEST_F(Mdi, APressInAnotherDocumentActivatesIt) {
  HWND a = make_child("Alpha", "MdiEditDoc");
  HWND b = make_child("Beta", "MdiEditDoc");
  MoveWindow(a, 0, 0, 250, 200, TRUE);
  MoveWindow(b, 260, 0, 250, 200, TRUE);
  pump();
  ASSERT_EQ(active_child(), b);
  RECT r;
  GetWindowRect(a, &r);
  w16_host_click(r.left + 60, r.top + 100, 1);
  pump();
  EXPECT_EQ(active_child(), a) << "a press in its client area";
  EXPECT_EQ(GetFocus(), GetDlgItem(a, 1));
  GetWindowRect(b, &r);
  w16_host_click(r.left + 60, r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2, 1);
  pump();
  EXPECT_EQ(active_child(), b) << "a press on its caption";
  EXPECT_EQ(GetFocus(), GetDlgItem(b, 1));
  // A press in the active document changes nothing.
  w16_host_click(r.left + 60, r.top + 100, 1);
  pump();
  EXPECT_EQ(active_child(), b);
}

TEST_F(Mdi, AClickOnAnIconSelectsItAndDropsItsControlMenu) {
  HWND a = make_child("Alpha");
  HWND b = make_child("Beta");
  ShowWindow(a, SW_MINIMIZE);
  SendMessage(client, WM_MDIACTIVATE, WPARAM(b), 0);
  pump();
  ASSERT_TRUE(IsIconic(a));
  RECT icon;
  GetWindowRect(a, &icon);
  system_popups.clear();
  w16_host_click(icon.left + 10, icon.top + 10, 1);
  w16_host_key(VK_ESCAPE, 0);
  w16_host_key(VK_ESCAPE, 0);
  pump();
  EXPECT_EQ(active_child(), a) << "the click selects the icon";
  RECT title{int16_t(icon.left - 20), icon.bottom, int16_t(icon.right + 20), int16_t(icon.bottom + 20)};
  EXPECT_GT(count_pixels(title, GetSysColor(COLOR_ACTIVECAPTION)), 0) << "its title drawn selected";
  EXPECT_EQ(system_popups, std::vector<HWND>{a}) << "and drops its control menu";
  EXPECT_TRUE(IsIconic(a));
  // A double click still opens it (the first click's menu goes again).
  SendMessage(client, WM_MDIACTIVATE, WPARAM(b), 0);
  pump();
  w16_host_double_click(icon.left + 10, icon.top + 10, 1);
  pump();
  EXPECT_FALSE(IsIconic(a));
  EXPECT_EQ(active_child(), a);
  // Dragging an icon moves it and drops no menu.
  ShowWindow(a, SW_MINIMIZE);
  pump();
  GetWindowRect(a, &icon);
  system_popups.clear();
  w16_host_drag(icon.left + 10, icon.top + 10, icon.left + 110, icon.top - 60, 1);
  pump();
  RECT moved;
  GetWindowRect(a, &moved);
  EXPECT_NE(moved.left, icon.left);
  EXPECT_TRUE(system_popups.empty());
}

TEST_F(Mdi, TheFrameAsAnIconShowsItsPictureAndOpensAsItWas) {
  // A plain white picture, so what else is drawn into the icon shows.
  std::vector<BYTE> and_bits(32 * 4, 0), xor_bits(32 * 4, 0xFF);
  HICON white = CreateIcon(0, 32, 32, 1, 1, and_bits.data(), xor_bits.data());
  ASSERT_TRUE(white);
  SetClassWord(frame, GCW_HICON, WORD(white));
  HWND a = make_child("Alpha");
  ShowWindow(frame, SW_SHOWMAXIMIZED);
  pump();
  ShowWindow(frame, SW_MINIMIZE);
  pump();
  ASSERT_TRUE(IsIconic(frame));
  RECT icon;
  GetWindowRect(frame, &icon);
  RECT inside;
  GetClientRect(frame, &inside);
  EXPECT_TRUE(IsRectEmpty(&inside)) << "the frame's own painting cannot cover its icon";
  // Only the program's icon: no caption, menu or child of the frame drawn into it.
  EXPECT_EQ(count_pixels(icon, RGB(255, 255, 255)), (icon.right - icon.left) * (icon.bottom - icon.top));
  DWORD caption = GetSysColor(COLOR_ACTIVECAPTION);
  // Restored from the icon it is maximised again, its active child drawn active.
  SendMessage(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  pump();
  EXPECT_TRUE(IsZoomed(frame));
  EXPECT_EQ(GetFocus(), a) << "the focus comes back to the active child";
  EXPECT_GT(count_pixels(caption_on_screen(a), caption), 0);
  // A frame minimised from its normal size opens to it.
  ShowWindow(frame, SW_SHOWNORMAL);
  ShowWindow(frame, SW_MINIMIZE);
  SendMessage(frame, WM_SYSCOMMAND, SC_RESTORE, 0);
  pump();
  EXPECT_FALSE(IsZoomed(frame));
  EXPECT_FALSE(IsIconic(frame));
  SetClassWord(frame, GCW_HICON, 0);
  DestroyIcon(white);
}

TEST_F(Mdi, ChildrenBeyondTheClientGiveItScrollBarsThatMoveThem) {
  RECT rc;
  GetClientRect(frame, &rc);
  CLIENTCREATESTRUCT ccs{window_menu, 700};
  HWND scrolled = CreateWindow("MDICLIENT", nullptr,
                               WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                               rc.right, rc.bottom, frame, HMENU(3), 0, &ccs);
  ASSERT_TRUE(scrolled);
  MDICREATESTRUCT mcs{"MdiDoc", "Wide", 0, 10, 10, 200, 100, 0, 0};
  HWND doc = HWND(SendMessage(scrolled, WM_MDICREATE, 0, LPARAM(&mcs)));
  ASSERT_TRUE(doc);
  pump();
  auto style = [&] { return DWORD(GetWindowLong(scrolled, GWL_STYLE)) & (WS_HSCROLL | WS_VSCROLL); };
  auto left_of = [&](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(0, scrolled, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  EXPECT_EQ(style(), 0u) << "everything inside: no scroll bars";
  // Half of it beyond the right edge: a horizontal bar only.
  SetWindowPos(doc, 0, rc.right - 100, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(style(), DWORD(WS_HSCROLL));
  RECT inside;
  GetClientRect(scrolled, &inside);
  EXPECT_EQ(inside.bottom, rc.bottom - GetSystemMetrics(SM_CYHSCROLL));
  int low = 0, high = 0;
  GetScrollRange(scrolled, SB_HORZ, &low, &high);
  EXPECT_EQ(high - low, 100);
  EXPECT_EQ(GetScrollPos(scrolled, SB_HORZ), 0);
  // A line to the right moves the child left by a line.
  SendMessage(scrolled, WM_HSCROLL, SB_LINEDOWN, 0);
  pump();
  int moved = rc.right - 100 - left_of(doc).left;
  EXPECT_GT(moved, 0);
  GetScrollRange(scrolled, SB_HORZ, &low, &high);
  EXPECT_EQ(high - low, 100 - moved) << "what is left outside";
  // Scrolled to the end, the child shows whole: nothing is outside any more, so the bar
  // goes and the client has its whole area again.
  SendMessage(scrolled, WM_HSCROLL, SB_BOTTOM, 0);
  pump();
  EXPECT_EQ(left_of(doc).right, rc.right);
  EXPECT_EQ(style(), 0u);
  GetClientRect(scrolled, &inside);
  EXPECT_EQ(inside.bottom, rc.bottom);
  // Above the top: a vertical bar.
  SetWindowPos(doc, 0, 10, -50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(style(), DWORD(WS_VSCROLL));
  EXPECT_EQ(GetScrollPos(scrolled, SB_VERT), 50);
  SendMessage(scrolled, WM_VSCROLL, SB_TOP, 0);
  pump();
  EXPECT_EQ(left_of(doc).top, 0);
  EXPECT_EQ(style(), 0u);
  DestroyWindow(scrolled);
}
