// The multiple-document interface: the MDICLIENT class, DefFrameProc, DefMDIChildProc and
// TranslateMDISysAccel, with the window list in the window menu and the maximised child's
// system-menu and restore boxes in the frame's menu bar.
#include "user/menu_data.h"
#include "user/nonclient.h"
#include "user/window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace w16::user {

namespace {

// Implements MDI windows around one record per client window, kept in a map by the client's
// handle. The client procedure makes the record in WM_NCCREATE, fills it in WM_CREATE and erases
// it in WM_NCDESTROY. Program requests arrive as WM_MDI messages at the client, while DefFrameProc
// and DefMDIChildProc turn events of the frame and the children into changes to the same record.
// Activation, size changes and closing then update the window menu, the frame's bar and title, and
// the scroll bars from it. Sending a message can run program code that destroys windows, so many
// functions look the record up again afterwards before going on.
constexpr int kListedWindows = 9;

struct MdiClient {
  HWND frame = 0;
  HMENU window_menu = 0;
  UINT first_id = 0;
  // The child at index i has control id first_id + i, which DefFrameProc turns back into an index
  // when a menu command arrives. Removing a child shifts the later ones down, and
  // rebuild_window_menu then writes their new ids.
  std::vector<HWND> children;   // creation order: their ids and places in the window list
  HWND active = 0;
  HWND maximized = 0;
  HMENU menu_with_boxes = 0;    // the frame bar that carries the maximised child's boxes
  // Counts the separator too: three listed children make 4. The items are removed by count from
  // the end of the menu, so the list has to stay last there.
  int listed = 0;               // items this client added at the end of the window menu
  std::string frame_title;      // the frame's own title, before a child's is joined to it
  // Set while set_frame_title itself sets the text, so that DefFrameProc does not take the joined
  // title for the frame's own.
  bool setting_title = false;
  int cascade_next = 0;
  bool scroll_h = false;        // the client was made with WS_HSCROLL / WS_VSCROLL: it shows
  bool scroll_v = false;        // a bar when children lie beyond its area
  bool scrolling = false;       // children being moved or bars set: no new reckoning
};

// An unordered_map keeps its elements in place when others are added, so a record's address holds
// until that record is erased.
std::unordered_map<HWND, MdiClient>& clients() {
  static std::unordered_map<HWND, MdiClient> map;
  return map;
}

// Null for a window that is not an MDI client, or whose record went with WM_NCDESTROY. A pointer
// obtained before a sent message must be fetched again after it.
MdiClient* client_of(HWND client) {
  auto it = clients().find(client);
  return it == clients().end() ? nullptr : &it->second;
}

// Drops handles of destroyed windows and keeps the creation order of the rest. It leaves the
// control ids alone: when the second of three children goes, the third moves from index 2 to 1 and
// gets its new id in rebuild_window_menu.
void prune(MdiClient& c) {
  c.children.erase(std::remove_if(c.children.begin(), c.children.end(),
                                  [](HWND h) { return !IsWindow(h); }),
                   c.children.end());
  if (c.active && !IsWindow(c.active)) c.active = 0;
  if (c.maximized && !IsWindow(c.maximized)) c.maximized = 0;
}

// Reads the stored text directly and sends no WM_GETTEXT, so no program code runs here. An unknown
// handle gives an empty string.
std::string title_of(HWND hwnd) {
  Window* w = find_window(hwnd);
  return w ? w->text : std::string();
}

// Starts from the frame's own title each time, so the suffix never piles up: "Editor" with the
// maximised child "Notes" gives "Editor - [Notes]". An untitled child adds nothing.
void set_frame_title(MdiClient& c) {
  std::string title = c.frame_title;
  if (c.maximized) {
    std::string child = title_of(c.maximized);
    if (!child.empty()) title += " - [" + child + "]";
  }
  // SetWindowText comes back as WM_SETTEXT to the frame. Without this flag DefFrameProc would
  // store "Editor - [Notes]" as the frame's title, and the next call would join a second suffix to
  // it.
  c.setting_title = true;
  SetWindowText(c.frame, title.c_str());
  c.setting_title = false;
}

// The window list: a separator and "&1 title" ... at the end of the window menu.
void rebuild_window_menu(HWND client) {
  MdiClient* c = client_of(client);
  if (!c) return;
  prune(*c);
  // The ids are written before the menu is looked at, so they stay in step with the indices even
  // when there is no window menu.
  for (size_t i = 0; i < c->children.size(); ++i)
    SetWindowWord(c->children[i], GWW_ID, WORD(c->first_id + i));
  // A destroyed menu took its items with it, so there is nothing left to remove and the count
  // starts again from zero.
  if (!IsMenu(c->window_menu)) {
    c->listed = 0;
    return;
  }
  for (int k = 0; k < c->listed; ++k) {
    int n = GetMenuItemCount(c->window_menu);
    if (n > 0) RemoveMenu(c->window_menu, UINT(n - 1), MF_BYPOSITION);
  }
  c->listed = 0;
  // Counting first avoids leaving a lone separator when no child is visible.
  int shown = 0;
  for (HWND h : c->children)
    if (IsWindowVisible(h)) ++shown;
  if (!shown) return;
  AppendMenu(c->window_menu, MF_SEPARATOR, 0, nullptr);
  c->listed = 1;
  int number = 0;
  // The shown number and the id run separately. With child 0 hidden, child 1 is listed as "&1" but
  // carries first_id + 1, so the command still finds children[1].
  for (size_t i = 0; i < c->children.size() && number < kListedWindows; ++i) {
    HWND h = c->children[i];
    if (!IsWindowVisible(h)) continue;
    ++number;
    std::string text = "&" + std::to_string(number) + " " + title_of(h);
    AppendMenu(c->window_menu, MF_STRING | (h == c->active ? MF_CHECKED : 0),
               UINT(c->first_id + i), text.c_str());
    ++c->listed;
  }
}

// Checks the picture of the last and the first item before removing them, because the program may
// have changed the bar since the boxes went in. Calling it with no boxes present does nothing.
void remove_boxes(MdiClient& c) {
  if (!c.menu_with_boxes || !IsMenu(c.menu_with_boxes)) {
    c.menu_with_boxes = 0;
    return;
  }
  HMENU m = c.menu_with_boxes;
  int n = GetMenuItemCount(m);
  Menu* rec = find_menu(m);
  // The restore box at the end, the system-menu box at the front.
  if (rec && n > 0 && (rec->items.back().flags & MF_BITMAP) &&
      rec->items.back().data == kRestoreBoxPicture)
    RemoveMenu(m, UINT(n - 1), MF_BYPOSITION);
  // Looked up again after the first removal: a bar that held just the restore box is now empty,
  // and front() needs at least one item.
  if ((rec = find_menu(m)) && !rec->items.empty() && (rec->items.front().flags & MF_BITMAP) &&
      rec->items.front().data == kSysMenuBoxPicture)
    RemoveMenu(m, 0, MF_BYPOSITION);
  c.menu_with_boxes = 0;
  DrawMenuBar(c.frame);
}

// Old boxes come off first, so a bar never gets a second pair from here. The system menu goes in
// at position 0 and moves the program's own popups one place to the right; the WM_MENUCHAR answer
// in DefFrameProc relies on that place.
void add_boxes(MdiClient& c, HWND child) {
  remove_boxes(c);
  HMENU bar = GetMenu(c.frame);
  if (!bar) return;
  HMENU sys = system_menu_of(child, true);
  if (sys) {
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys,
               reinterpret_cast<LPCSTR>(kSysMenuBoxPicture));
  }
  // The item's command id is SC_RESTORE, which is above 0xF000, so choosing it reaches
  // DefFrameProc as WM_COMMAND and is passed to the active child as WM_SYSCOMMAND.
  AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE, reinterpret_cast<LPCSTR>(kRestoreBoxPicture));
  c.menu_with_boxes = bar;
  DrawMenuBar(c.frame);
}

// Icon titles: each iconic child's title, centred under its icon within the icon spacing.
RECT icon_title_rect(HWND client, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  POINT corner{r.left, r.bottom};
  ScreenToClient(client, &corner);
  // A window wider than the icon spacing widens its title area to match. For a 32-pixel icon at x
  // = 20 with a spacing of 75, the centre is 36 and the title runs from 0 to 72.
  int spacing = std::max(GetSystemMetrics(SM_CXICONSPACING), int(r.right - r.left));
  int centre = corner.x + (r.right - r.left) / 2;
  return {int16_t(centre - spacing / 2 + 1), int16_t(corner.y + 2), int16_t(centre + spacing / 2 - 1),
          int16_t(corner.y + 2 + 2 * GetSystemMetrics(SM_CYCAPTION))};
}

// The active icon's title is drawn selected, in the caption colours, as 3.1 shows it.
void paint_icon_titles(HWND client) {
  MdiClient* c = client_of(client);
  HWND active = c ? c->active : 0;
  PAINTSTRUCT ps;
  // Needed even when no child is iconic: BeginPaint validates the update region, and without that
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(client, &ps);
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsIconic(w) || !IsWindowVisible(w)) continue;
    std::string title = title_of(w);
    RECT r = icon_title_rect(client, w);
    bool selected = w == active;
    if (selected) {
      // DT_CALCRECT draws nothing and shrinks the rectangle to the wrapped text. In a 72-pixel
      // area a title 40 wide gives a shift of 16, so the band runs from 15 to 57, one pixel beyond
      // the text on either side.
      RECT used = r;
      DrawText(dc, title.c_str(), int(title.size()), &used,
               DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
      int shift = ((r.right - r.left) - (used.right - used.left)) / 2;
      RECT back{int16_t(r.left + shift - 1), r.top, int16_t(r.left + shift + (used.right - used.left) + 1),
                used.bottom};
      HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
      FillRect(dc, &back, brush);
      DeleteObject(brush);
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_CAPTIONTEXT : COLOR_WINDOWTEXT));
    DrawText(dc, title.c_str(), int(title.size()), &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(client, &ps);
}

// A change to an icon (made, moved, retitled, opened or gone) leaves its title to be
// drawn again.
void icon_titles_changed(HWND client) { InvalidateRect(client, nullptr, TRUE); }

// Called for a child's WM_SIZE, and the one place that records a newly maximised child. A repeated
// SIZE_MAXIMIZED for the same child changes nothing, so resizing the frame does not rebuild the
// bar. When B is maximised over A, B replaces A here, and A's later restore no longer matches and
// leaves B's boxes alone.
void child_size_changed(HWND child, int how) {
  HWND client = GetParent(child);
  MdiClient* c = client_of(client);
  if (!c) return;
  if (how == SIZE_MAXIMIZED) {
    if (c->maximized != child) {
      c->maximized = child;
      add_boxes(*c, child);
      set_frame_title(*c);
    }
  } else if (c->maximized == child) {
    c->maximized = 0;
    remove_boxes(*c);
    set_frame_title(*c);
  }
}

void send_nc_activate(HWND hwnd, bool active) {
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_NCACTIVATE, active, 0);
}

// Activation as Windows does it: the client records the new child first, the old one is
// told, and the new one is brought up, drawn active and given the focus before it hears
// WM_MDIACTIVATE. A child that answers WM_MDIACTIVATE by moving the focus (to a strip and
// back to the child the program thinks is active) then starts at most one nested
// activation, which ends before this one and leaves it nothing to undo. Nesting deeper
// than a few levels can only be two windows handing the activation back and forth: it
// stops there instead of running out of stack.
constexpr int kMaxNestedActivations = 4;
// One count shared by all clients, so activations that cross from one client to another add up as
// well.
int activation_depth = 0;

// Makes a child the active one; a child of 0 leaves none active. The steps between the messages
// check the record and the handles again, since either window procedure may destroy windows or
// activate another child.
void activate_child(HWND client, HWND child) {
  MdiClient* c = client_of(client);
  if (!c) return;
  prune(*c);
  HWND old = c->active;
  // Nothing changes hands here, but the focus may have wandered. It is brought back if the frame
  // is the active window and the focus is neither on the child nor on one of its controls.
  if (child == old) {
    if (child && GetFocus() != child && !IsChild(child, GetFocus()) &&
        GetActiveWindow() == c->frame)
      SetFocus(child);
    return;
  }
  if (activation_depth >= kMaxNestedActivations) return;
  // The destructor lowers the count on each way out, including the early returns below.
  struct Depth {
    Depth() { ++activation_depth; }
    ~Depth() { --activation_depth; }
  } depth;
  // A maximised child hands its state on.
  bool keep_max = old && IsZoomed(old) && child;
  // Recorded before any message goes out: WM_CHILDACTIVATE and WM_SETFOCUS arriving during the
  // steps below then find this child already active and start no further activation.
  c->active = child;
  // The selected icon's title shows which icon is active.
  if ((old && IsIconic(old)) || (child && IsIconic(child))) InvalidateRect(client, nullptr, TRUE);
  if (old && IsWindow(old)) {
    send_nc_activate(old, false);
    SendMessage(old, WM_MDIACTIVATE, FALSE, MAKELPARAM(child, old));
  }
  // The old child's answer may have destroyed the client or activated a different child. That
  // nested activation has finished its own work, so this one stops.
  if (!(c = client_of(client)) || c->active != child) return;
  if (child && IsWindow(child)) {
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The new child is maximised before the old one is restored. child_size_changed thus moves the
    // record straight from old to new, and the old child's restore does not strip the boxes from
    // the bar.
    if (keep_max) {
      ShowWindow(child, SW_SHOWMAXIMIZED);
      if (old && IsWindow(old)) ShowWindow(old, SW_SHOWNOACTIVATE), ShowWindow(old, SW_RESTORE);
    }
    send_nc_activate(child, true);
    // The focus moves only while this client's frame is the active window, so activating a child
    // in the background does not pull the focus away. A control inside the child that already has
    // the focus keeps it.
    if (IsWindow(child) && GetActiveWindow() == GetParent(client) && GetFocus() != child &&
        !IsChild(child, GetFocus()))
      SetFocus(child);
    if (!(c = client_of(client))) return;
    if (c->active == child && IsWindow(child))
      SendMessage(child, WM_MDIACTIVATE, TRUE, MAKELPARAM(child, old));
  }
  // Moves the check mark to the new active child.
  rebuild_window_menu(client);
}

// The scroll bars follow where the children are: a range covers the children beyond the
// client's area on that side and the area itself, and the position is how far the area
// lies from the children's leftmost (topmost) edge. Nothing outside: no bar.
void update_scroll_bars(HWND client) {
  MdiClient* c = client_of(client);
  if (!c || c->scrolling || (!c->scroll_h && !c->scroll_v)) return;
  prune(*c);
  RECT whole;
  GetWindowRect(client, &whole);
  // Taken from the whole window, because the client rectangle already lacks the room of any bar
  // now showing.
  int width = whole.right - whole.left, height = whole.bottom - whole.top;
  RECT kids{0, 0, 0, 0};
  bool any = false;
  // With a maximised child no rectangle is gathered, so both bars end up unneeded and their ranges
  // become 0 to 0.
  if (!(c->maximized && IsWindow(c->maximized))) {
    for (HWND h : c->children) {
      if (!IsWindowVisible(h)) continue;
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
      if (any) UnionRect(&kids, &kids, &r);
      else kids = r;
      any = true;
    }
  }
  // Each bar takes room from the other direction's view.
  bool need_h = false, need_v = false;
  // The second pass catches a bar made necessary by the other one. In a 400 by 300 client with
  // 16-pixel bars, a child reaching to 390 and 310 first needs just the vertical bar; that cuts
  // the view to 384, so 390 no longer fits and the horizontal bar is needed too.
  for (int pass = 0; pass < 2 && any; ++pass) {
    int view_w = width - (need_v ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int view_h = height - (need_h ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    need_h = c->scroll_h && (kids.left < 0 || kids.right > view_w);
    need_v = c->scroll_v && (kids.top < 0 || kids.bottom > view_h);
  }
  int view_w = width - (need_v ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int view_h = height - (need_h ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  RECT span{0, 0, int16_t(view_w), int16_t(view_h)};
  // With children from -50 to 500 in a view 400 wide, the span is 550, the range 0 to 150 and the
  // position 50.
  if (any) UnionRect(&span, &span, &kids);
  // Showing or hiding a bar changes the client area and can bring WM_SIZE back here; the flag ends
  // that inner call at once.
  c->scrolling = true;
  if (c->scroll_h) {
    // An empty range is what hides a bar, so a needed one gets a range of at least 1.
    SetScrollRange(client, SB_HORZ, 0, need_h ? std::max(1, span.right - span.left - view_w) : 0, FALSE);
    if (need_h) SetScrollPos(client, SB_HORZ, -span.left, TRUE);
  }
  if (c->scroll_v) {
    SetScrollRange(client, SB_VERT, 0, need_v ? std::max(1, span.bottom - span.top - view_h) : 0, FALSE);
    if (need_v) SetScrollPos(client, SB_VERT, -span.top, TRUE);
  }
  if ((c = client_of(client))) c->scrolling = false;
}

// WM_HSCROLL / WM_VSCROLL on the client: the children move, the bars follow.
void scroll_children(HWND client, bool vertical, int code, int thumb) {
  MdiClient* c = client_of(client);
  if (!c) return;
  int bar = vertical ? SB_VERT : SB_HORZ;
  int low = 0, high = 0;
  GetScrollRange(client, bar, &low, &high);
  int pos = GetScrollPos(client, bar);
  RECT rc;
  GetClientRect(client, &rc);
  int page = std::max(1, int(vertical ? rc.bottom : rc.right));
  // One line is a tenth of the visible area: 40 pixels when the page is 400.
  int line = std::max(1, page / 10);
  int target = pos;
  switch (code) {
    case SB_LINEUP: target = pos - line; break;
    case SB_LINEDOWN: target = pos + line; break;
    case SB_PAGEUP: target = pos - page; break;
    case SB_PAGEDOWN: target = pos + page; break;
    case SB_THUMBPOSITION: target = thumb; break;
    case SB_TOP: target = low; break;
    case SB_BOTTOM: target = high; break;
    // Other codes, such as tracking the thumb, move nothing; the children follow once the thumb is
    // let go.
    default: return;
  }
  // Keeps the move within the range. At position 50 of 0 to 150, a page of 400 down asks for 450
  // and gets 150, so the children move by 100.
  target = std::clamp(target, low, high);
  int delta = target - pos;
  if (!delta) return;
  prune(*c);
  c->scrolling = true;
  // A copy, because moving a child sends it messages and program code may add or remove children
  // during the loop.
  std::vector<HWND> children = c->children;
  for (HWND h : children) {
    if (!IsWindow(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(0, client, reinterpret_cast<POINT*>(&r), 2);
    int x = r.left - (vertical ? 0 : delta), y = r.top - (vertical ? delta : 0);
    // The stored icon place moves along with the window, so the two stay in agreement.
    if (Window* w = find_window(h); w && IsIconic(h)) {
      w->icon_x = x;
      w->icon_y = y;
    }
    SetWindowPos(h, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((c = client_of(client))) c->scrolling = false;
  // The moves above were ignored by update_scroll_bars while the flag was set; this single call
  // reckons the bars from the final places.
  update_scroll_bars(client);
}

// New children step down and right within the top third of the client, then start over. With a
// height of 300 and a step of 24 there are 4 slots: 0, 24, 48, 72, then 0 again.
POINT cascade_origin(MdiClient& c, HWND client) {
  RECT rc;
  GetClientRect(client, &rc);
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int slots = std::max(1, (rc.bottom - rc.top) / 3 / std::max(1, step));
  int k = c.cascade_next++ % slots;
  return POINT{int16_t(k * step), int16_t(k * step)};
}

// Creates the child hidden and in its normal state, adds it to the list, and only then shows and
// activates it. The result is 0 when creation fails.
HWND create_child(HWND client, const MDICREATESTRUCT* mcs) {
  MdiClient* c = client_of(client);
  if (!c || !mcs) return 0;
  prune(*c);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_CAPTION |
                WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  DWORD client_style = DWORD(GetWindowLong(client, GWL_STYLE));
  // With MDIS_ALLCHILDSTYLES the program's style is taken whole. Otherwise the standard frame
  // stays and just the four bits named below can be added.
  if (client_style & MDIS_ALLCHILDSTYLES) style = WS_CHILD | DWORD(mcs->style);
  else style |= DWORD(mcs->style) & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL);
  RECT rc;
  GetClientRect(client, &rc);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  // One default coordinate is enough to replace both with the cascade slot; the same holds for the
  // two sizes below, which become three quarters of the client but at least 80 by 60.
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    POINT p = cascade_origin(*c, client);
    x = p.x;
    y = p.y;
  }
  if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT) {
    cx = std::max(80, (rc.right - rc.left) * 3 / 4);
    cy = std::max(60, (rc.bottom - rc.top) * 3 / 4);
  }
  // A new child also opens maximised when another one is maximised now. This has to be read before
  // the next line clears the state bits.
  bool maximize = (style & WS_MAXIMIZE) || (c->maximized && IsWindow(c->maximized));
  style &= ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE);
  bool minimize = mcs->style & WS_MINIMIZE;
  UINT id = UINT(c->first_id + c->children.size());
  // The child's WM_CREATE finds this structure through its creation parameters. It lives on the
  // stack, so the pointer is good only during the creation.
  MDICREATESTRUCT copy = *mcs;
  HWND child = CreateWindow(mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client, HMENU(id),
                            mcs->hOwner, &copy);
  // The child's creation messages may have ended the client, so the record is fetched again before
  // the child is added.
  if (!child || !(c = client_of(client))) return child;
  c->children.push_back(child);
  if (maximize) {
    // The former maximised child is restored first, which clears the record and its boxes. The
    // activation below then finds the old child no longer zoomed and has no state to hand on.
    HWND was = c->maximized;
    if (was && IsWindow(was)) ShowWindow(was, SW_RESTORE);
    ShowWindow(child, SW_SHOWMAXIMIZED);
  } else if (minimize) {
    ShowWindow(child, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(child, SW_SHOW);
  }
  activate_child(client, child);
  // Not covered by activate_child: if showing the window has already made it active, that call
  // returns before its own rebuild, and the new child would be missing from the menu.
  rebuild_window_menu(client);
  update_scroll_bars(client);
  return child;
}

void destroy_child(HWND client, HWND child) {
  MdiClient* c = client_of(client);
  if (!c || !IsWindow(child)) return;
  // The bar's first popup is this child's own system menu, so the boxes come off while the window
  // still exists.
  if (c->maximized == child) {
    c->maximized = 0;
    remove_boxes(*c);
    set_frame_title(*c);
  }
  // Read before the window goes, because prune clears the active handle once it is dead.
  bool was_active = c->active == child;
  DestroyWindow(child);
  if (!(c = client_of(client))) return;
  prune(*c);
  if (was_active) {
    // With no active child recorded, activate_child has no old window to send messages to.
    c->active = 0;
    // The next child in z-order takes over.
    HWND next = 0;
    for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
      if (IsWindowVisible(h) && std::find(c->children.begin(), c->children.end(), h) != c->children.end()) {
        next = h;
        break;
      }
    activate_child(client, next);
  }
  rebuild_window_menu(client);
  update_scroll_bars(client);
}

// Gives the visible children that are all iconic or all open, as asked. Direct child windows of
// the client that are not in its list are passed over.
std::vector<HWND> arranged_children(MdiClient& c, HWND client, bool iconic, bool skip_disabled) {
  std::vector<HWND> out;
  // Z-order, top first: the active child comes first in a cascade's stack from the top.
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (std::find(c.children.begin(), c.children.end(), h) == c.children.end()) continue;
    if (!IsWindowVisible(h) || bool(IsIconic(h)) != iconic) continue;
    if (skip_disabled && !IsWindowEnabled(h)) continue;
    out.push_back(h);
  }
  return out;
}

// Places icons in rows from the bottom left upwards and returns the height the rows take, or 0
// without icons. It uses no client record, so ArrangeIconicWindows can call it for any parent.
UINT arrange_icons(HWND parent) {
  std::vector<HWND> icons;
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsIconic(h) && IsWindowVisible(h)) icons.push_back(h);
  std::reverse(icons.begin(), icons.end());
  RECT rc;
  GetClientRect(parent, &rc);
  int sx = GetSystemMetrics(SM_CXICONSPACING), sy = GetSystemMetrics(SM_CYICONSPACING);
  int icon = GetSystemMetrics(SM_CXICON);
  int per_row = std::max(1, (rc.right - rc.left) / std::max(1, sx));
  for (size_t i = 0; i < icons.size(); ++i) {
    int x = int(i % size_t(per_row)) * sx + (sx - icon) / 2;
    // With a 400 by 300 area, spacing of 75 both ways and 32-pixel icons, a row holds 5. Index 6
    // is the second icon of the second row: x is 75 + 21 = 96 and y is 300 - 150 + 10 = 160. Seven
    // icons return 150.
    int y = rc.bottom - int(i / size_t(per_row) + 1) * sy + (sy - icon) / 4;
    if (Window* w = find_window(icons[i])) {
      w->icon_x = x;
      w->icon_y = y;
    }
    SetWindowPos(icons[i], 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (icons.empty()) return 0;
  return UINT(sy * ((icons.size() + size_t(per_row) - 1) / size_t(per_row)));
}

// The area left for windows: above the icons' rows.
RECT arrange_area(HWND client, MdiClient& c) {
  RECT rc;
  GetClientRect(client, &rc);
  if (!arranged_children(c, client, true, false).empty()) {
    // Asking for the area also lays out the icons, since their rows decide how much height is
    // left. The bottom edge never rises above the top.
    UINT used = arrange_icons(client);
    rc.bottom = int16_t(std::max<int>(rc.top, rc.bottom - int(used)));
  }
  return rc;
}

// The child's WM_SIZE then clears the record and removes the boxes through child_size_changed.
void restore_maximized(MdiClient& c) {
  if (c.maximized && IsWindow(c.maximized)) ShowWindow(c.maximized, SW_RESTORE);
}

void cascade(HWND client, UINT flags) {
  MdiClient* c = client_of(client);
  if (!c) return;
  prune(*c);
  // Restored before the list and the area are taken, so the child is arranged at its normal state
  // like the others.
  restore_maximized(*c);
  std::vector<HWND> list = arranged_children(*c, client, false, flags & MDITILE_SKIPDISABLED);
  RECT rc = arrange_area(client, *c);
  int n = int(list.size());
  if (!n) return;
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  // Each window gives up the steps of the others but keeps at least half the area. With a width of
  // 400 and a step of 24, three windows are 352 wide; ten would be 184 and get 200 instead.
  int w = std::max(cw - step * (n - 1), cw / 2), h = std::max(ch - step * (n - 1), ch / 2);
  // The bottom of the z-order goes first, so the active child ends up in front, last.
  for (int i = 0; i < n; ++i) {
    HWND hwnd = list[size_t(n - 1 - i)];
    SetWindowPos(hwnd, HWND_TOP, rc.left + i * step, rc.top + i * step, w, h, SWP_NOACTIVATE);
  }
}

void tile(HWND client, UINT flags) {
  MdiClient* c = client_of(client);
  if (!c) return;
  prune(*c);
  restore_maximized(*c);
  std::vector<HWND> list = arranged_children(*c, client, false, flags & MDITILE_SKIPDISABLED);
  RECT rc = arrange_area(client, *c);
  int n = int(list.size());
  if (!n) return;
  bool horizontal = flags & MDITILE_HORIZONTAL;
  // Up to three windows get a line each; beyond that the grid is near square, and the last lines
  // take the surplus. Five windows make 3 lines of 1, 2 and 2; seven make 2, 2 and 3. A line is a
  // row for MDITILE_HORIZONTAL and a column otherwise.
  int lines = n <= 3 ? n : int(std::ceil(std::sqrt(double(n))));
  int base = n / lines, extra = n % lines;
  int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  int k = 0;
  for (int line = 0; line < lines; ++line) {
    int count = base + (line >= lines - extra ? 1 : 0);
    for (int j = 0; j < count; ++j, ++k) {
      int x, y, w, h;
      if (horizontal) {
        // Rows one above another, the windows of a row side by side.
        y = rc.top + line * ch / lines;
        h = rc.top + (line + 1) * ch / lines - y;
        x = rc.left + j * cw / count;
        w = rc.left + (j + 1) * cw / count - x;
      } else {
        // Both edges come from the same formula, so neighbours meet without a gap and the rounding
        // is spread: 100 pixels over 3 columns gives edges 0, 33, 66 and 100.
        x = rc.left + line * cw / lines;
        w = rc.left + (line + 1) * cw / lines - x;
        y = rc.top + j * ch / count;
        h = rc.top + (j + 1) * ch / count - y;
      }
      SetWindowPos(list[size_t(k)], 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void next_child(HWND client, HWND from, bool previous) {
  MdiClient* c = client_of(client);
  if (!c) return;
  prune(*c);
  std::vector<HWND> order;
  for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsWindowVisible(h) && IsWindowEnabled(h) &&
        std::find(c->children.begin(), c->children.end(), h) != c->children.end())
      order.push_back(h);
  if (order.size() < 2) return;
  // A request without a starting window goes from the active child.
  HWND cur = from ? from : c->active;
  if (!previous) {
    // The current child goes to the back; the one behind it comes forward.
    auto it = std::find(order.begin(), order.end(), cur);
    // After the last child, or when the starting one is hidden or disabled and so not in the
    // order, it wraps to the front.
    HWND next = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
    activate_child(client, next);
    if (IsWindow(cur) && !IsZoomed(next))
      SetWindowPos(cur, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    // Raising the rearmost child undoes one forward step: forward turns A, B, C into B, C, A, and
    // from there raising A restores A, B, C.
    activate_child(client, order.back());
  }
}

// The first switch holds the messages that work without a record or that make or end one; those in
// the second need it and otherwise go to DefWindowProc.
LRESULT mdi_client_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* c = client_of(hwnd);
  switch (msg) {
    case WM_PAINT:
      paint_icon_titles(hwnd);
      return 0;
    case WM_NCCREATE: {
      // Scroll bars asked for in the style show only while children lie outside the
      // client's area: the client starts without them.
      LONG style = GetWindowLong(hwnd, GWL_STYLE);
      // The record is made here, before WM_CREATE, because the scroll styles must be noted before
      // they are stripped.
      MdiClient& n = clients()[hwnd];
      n.scroll_h = style & WS_HSCROLL;
      n.scroll_v = style & WS_VSCROLL;
      SetWindowLong(hwnd, GWL_STYLE, style & ~LONG(WS_HSCROLL | WS_VSCROLL));
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      scroll_children(hwnd, msg == WM_VSCROLL, int(wParam), int16_t(LOWORD(lParam)));
      return 0;
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      MdiClient& n = clients()[hwnd];
      n.frame = GetParent(hwnd);
      // Without creation data the window menu and first id stay 0; the children still work, with
      // no list in a menu.
      if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
        n.window_menu = ccs->hWindowMenu;
        n.first_id = ccs->idFirstChild;
      }
      n.frame_title = title_of(n.frame);
      return 0;
    }
    case WM_NCDESTROY:
      clients().erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_MDICREATE:
      return LRESULT(create_child(hwnd, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY:
      destroy_child(hwnd, HWND(wParam));
      return 0;
    case WM_MDIACTIVATE:
      // A handle that is dead or belongs to another parent is ignored, so the active child is
      // always a direct child of this client.
      if (IsWindow(HWND(wParam)) && GetParent(HWND(wParam)) == hwnd) activate_child(hwnd, HWND(wParam));
      return 0;
    case WM_MDINEXT:
      next_child(hwnd, HWND(wParam), LOWORD(lParam) != 0);
      return 0;
    case WM_MDIMAXIMIZE:
      ShowWindow(HWND(wParam), SW_SHOWMAXIMIZED);
      return 0;
    case WM_MDIRESTORE:
      ShowWindow(HWND(wParam), SW_RESTORE);
      return 0;
    case WM_MDITILE:
      tile(hwnd, wParam);
      return TRUE;
    case WM_MDICASCADE:
      cascade(hwnd, wParam);
      return TRUE;
    case WM_MDIICONARRANGE:
      arrange_icons(hwnd);
      return 0;
    case WM_MDIGETACTIVE:
      prune(*c);
      // The low word is the active child, the high word 1 when it is maximised.
      return MAKELRESULT(c->active, c->active && c->maximized == c->active ? 1 : 0);
    case WM_MDISETMENU: {
      HMENU frame_menu = HMENU(LOWORD(lParam)), window_menu = HMENU(HIWORD(lParam));
      HMENU old = GetMenu(c->frame);
      HWND max = c->maximized;
      if (frame_menu) {
        // The boxes leave the old bar before it is replaced and go on the new one after SetMenu,
        // since add_boxes works on whatever bar the frame has then.
        remove_boxes(*c);
        if (window_menu || frame_menu) {
          // The old window menu loses the list; the new one gets it.
          int listed = c->listed;
          for (int k = 0; k < listed && IsMenu(c->window_menu); ++k) {
            int n = GetMenuItemCount(c->window_menu);
            if (n > 0) RemoveMenu(c->window_menu, UINT(n - 1), MF_BYPOSITION);
          }
          c->listed = 0;
        }
        SetMenu(c->frame, frame_menu);
        if ((c = client_of(hwnd)) && max && IsWindow(max)) add_boxes(*c, max);
      } else if (window_menu) {
        int listed = c->listed;
        for (int k = 0; k < listed && IsMenu(c->window_menu); ++k) {
          int n = GetMenuItemCount(c->window_menu);
          if (n > 0) RemoveMenu(c->window_menu, UINT(n - 1), MF_BYPOSITION);
        }
        c->listed = 0;
      }
      if (!(c = client_of(hwnd))) return LRESULT(old);
      // Changed after the list has left the old menu; the rebuild then appends it to the new one.
      if (window_menu) c->window_menu = window_menu;
      rebuild_window_menu(hwnd);
      if (wParam) DrawMenuBar(c->frame);
      return LRESULT(old);
    }
    case WM_SIZE:
      if (c->maximized && IsWindow(c->maximized)) {
        // The maximised child follows the client area.
        MINMAXINFO mmi{};
        // The child's answer, worked out in DefMDIChildProc from the client's present size, gives
        // the place and size that fill the new area.
        SendMessage(c->maximized, WM_GETMINMAXINFO, 0, LPARAM(&mmi));
        SetWindowPos(c->maximized, 0, mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x,
                     mmi.ptMaxSize.y, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      update_scroll_bars(hwnd);
      return 0;
    case WM_SETFOCUS:
      // An iconic active child is not given the focus here; the client keeps it.
      if (c->active && IsWindow(c->active) && !IsIconic(c->active)) SetFocus(c->active);
      return 0;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_DESTROY) {
        prune(*c);
        rebuild_window_menu(hwnd);
      }
      return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Its constructor registers the class during static initialisation, through the object defined
// below. A system colour used as a class background needs the added 1, because 0 would mean no
// brush.
struct Registrar {
  Registrar() {
    WindowClass* c = register_system_class("MDICLIENT", mdi_client_proc, 0);
    c->background = HBRUSH(COLOR_APPWORKSPACE + 1);
  }
};
Registrar registrar;

}  // namespace

}  // namespace w16::user

using namespace w16::user;

// Handles the frame's side and passes the rest to DefWindowProc, as it does with everything when
// the client is 0 or has no record.
LRESULT DefFrameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  MdiClient* c = client ? client_of(client) : nullptr;
  if (c) {
    switch (msg) {
      case WM_COMMAND: {
        prune(*c);
        UINT id = wParam;
        // With first_id 100 and three children, ids 100 to 102 belong to the window list and 101
        // means children[1]. Other ids below 0xF000 fall through to the default.
        if (id >= c->first_id && id < c->first_id + c->children.size()) {
          HWND child = c->children[id - c->first_id];
          if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
          SendMessage(client, WM_MDIACTIVATE, WPARAM(child), 0);
          return 0;
        }
        // The maximised child's system-menu commands, from the frame's bar.
        if (id >= 0xF000 && c->active && IsWindow(c->active)) {
          SendMessage(c->active, WM_SYSCOMMAND, id, lParam);
          return 0;
        }
        break;
      }
      case WM_SIZE: {
        RECT rc;
        GetClientRect(frame, &rc);
        // The client gets the whole client area of the frame, so a frame with a toolbar must place
        // the client itself and not pass WM_SIZE on. The client's own WM_SIZE then refits a
        // maximised child.
        MoveWindow(client, 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
        break;
      }
      case WM_SETFOCUS:
        // The focus travels on from here: the client's WM_SETFOCUS hands it to the active child.
        SetFocus(client);
        return 0;
      case WM_NCACTIVATE:
        if (c->active && IsWindow(c->active)) SendMessage(c->active, WM_NCACTIVATE, wParam, lParam);
        break;
      case WM_SETTEXT: {
        // A title set by the program becomes the frame's own. With a maximised child,
        // set_frame_title then stores the joined text through a nested WM_SETTEXT, and returning
        // here keeps the plain title from overwriting it.
        if (!c->setting_title) {
          c->frame_title = lParam ? reinterpret_cast<const char*>(lParam) : "";
          if (c->maximized) {
            set_frame_title(*c);
            return TRUE;
          }
        }
        break;
      }
      case WM_MENUCHAR:
        // Alt+- opens the maximised child's system menu, popup 0 of the bar.
        if (c->maximized && LOWORD(wParam) == '-') return MAKELRESULT(0, MNC_EXECUTE);
        break;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU && LOWORD(lParam) == '-' && !c->maximized &&
            c->active && IsWindow(c->active)) {
          SendMessage(c->active, WM_SYSCOMMAND, SC_KEYMENU, lParam);
          return 0;
        }
        break;
    }
  }
  return DefWindowProc(frame, msg, wParam, lParam);
}

// Works for a child whose parent has no client record as well: most cases test for it and leave
// such a window to DefWindowProc.
LRESULT DefMDIChildProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = GetParent(child);
  MdiClient* c = client_of(client);
  switch (msg) {
    case WM_GETMINMAXINFO: {
      // The default fills in the whole structure first; the maximised place and size are then
      // replaced.
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      Window* w = find_window(child);
      if (!w || !c) return r;
      // A maximised child shows only its client area: frame and caption hang outside.
      FrameMeasures f = frame_measures(w->style | WS_MAXIMIZE, w->exstyle, 0);
      RECT rc;
      GetClientRect(client, &rc);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
      // With borders of 4, a caption of 20 and a client of 400 by 300, the child sits at (-4, -24)
      // and measures 408 by 328, so its client area covers exactly 0 to 400 by 0 to 300.
      mmi->ptMaxPosition = {int16_t(-f.border_x), int16_t(-f.border_y - f.caption)};
      mmi->ptMaxSize = {int16_t(rc.right + 2 * f.border_x),
                        int16_t(rc.bottom + 2 * f.border_y + f.caption)};
      return r;
    }
    case WM_SIZE: {
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      // Comes before the scroll bars are reckoned, because they depend on whether a child is
      // maximised.
      if (c) child_size_changed(child, int(wParam));
      if (IsWindow(client)) icon_titles_changed(client);
      if (c) update_scroll_bars(client);
      return r;
    }
    case WM_MOVE:
      if (c && IsIconic(child)) icon_titles_changed(client);
      if (c) update_scroll_bars(client);
      break;
    case WM_SHOWWINDOW:
      if (c && IsIconic(child)) icon_titles_changed(client);
      break;
    case WM_CLOSE:
      if (c) {
        // Goes through the client so that the next child is activated and the window list rebuilt.
        SendMessage(client, WM_MDIDESTROY, WPARAM(child), 0);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (c && IsIconic(child)) icon_titles_changed(client);
      // Covers a child destroyed directly. destroy_child has already cleared the record for one
      // closed through WM_MDIDESTROY, so the boxes are not taken off twice.
      if (c && c->maximized == child) {
        c->maximized = 0;
        remove_boxes(*c);
        set_frame_title(*c);
      }
      break;
    case WM_CHILDACTIVATE:
      // activate_child itself raises the window, which can bring this message again; the
      // comparison ends that loop.
      if (c && c->active != child) activate_child(client, child);
      return 0;
    case WM_MOUSEACTIVATE: {
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      if ((c = client_of(client)) && c->active != child) activate_child(client, child);
      return r;
    }
    case WM_SETFOCUS:
      // The focus change paints child captions straight onto the window: an icon is
      // given its picture back.
      if (IsIconic(child)) RedrawWindow(child, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
      if (c && c->active != child) activate_child(client, child);
      return 0;
    case WM_KILLFOCUS:
      if (IsIconic(child)) RedrawWindow(child, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
      break;
    case WM_NCACTIVATE:
      if (c && IsIconic(child)) {
        RedrawWindow(child, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
        // TRUE lets the change of activation go ahead, and skipping the default keeps it from
        // drawing a caption over the icon.
        return TRUE;
      }
      break;
    case WM_NCCALCSIZE:
      // An icon is all picture: no frame, no caption, no client area to paint over it.
      if (c && IsIconic(child)) {
        // A nonzero wParam means lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
        // window's; otherwise it points to a single RECT.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                         : reinterpret_cast<RECT*>(lParam);
        if (r) {
          r->right = r->left;
          r->bottom = r->top;
        }
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (c && IsIconic(child)) {
        if (HDC dc = GetWindowDC(child)) {
          RECT r;
          GetWindowRect(child, &r);
          RECT all{0, 0, int16_t(r.right - r.left), int16_t(r.bottom - r.top)};
          // The client's background colour surrounds the icon, so transparent parts of the picture
          // blend into the workspace.
          HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
          FillRect(dc, &all, back);
          DeleteObject(back);
          if (HICON icon = HICON(GetClassWord(child, GCW_HICON))) DrawIcon(dc, 0, 0, icon);
          ReleaseDC(child, dc);
        }
        return 0;
      }
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      // Enter on a focused icon opens it, as a double click does.
      if (c && wParam == VK_RETURN && IsIconic(child)) {
        SendMessage(child, WM_SYSCOMMAND, SC_RESTORE, 0);
        return 0;
      }
      break;
    case WM_SETTEXT: {
      // The default stores the new text first, since the window list, the icon title and the frame
      // title are all read from the stored text.
      LRESULT r = DefWindowProc(child, msg, wParam, lParam);
      if ((c = client_of(client)) && IsIconic(child)) {
        RedrawWindow(child, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
        icon_titles_changed(client);
      }
      if ((c = client_of(client))) {
        rebuild_window_menu(client);
        if ((c = client_of(client)) && c->maximized == child) set_frame_title(*c);
      }
      return r;
    }
    case WM_SYSCOMMAND:
      if (c) {
        // The low four bits of a WM_SYSCOMMAND code are used by the system and must be masked off
        // before comparing.
        switch (wParam & 0xFFF0) {
          case SC_NEXTWINDOW:
            SendMessage(client, WM_MDINEXT, WPARAM(child), 0);
            return 0;
          case SC_PREVWINDOW:
            SendMessage(client, WM_MDINEXT, WPARAM(child), 1);
            return 0;
          case SC_MAXIMIZE:
            // The maximised child keeps the others restored.
            if (c->maximized && c->maximized != child && IsWindow(c->maximized))
              ShowWindow(c->maximized, SW_RESTORE);
            break;
          case SC_MINIMIZE:
          case SC_RESTORE:
            break;
        }
      }
      break;
  }
  return DefWindowProc(child, msg, wParam, lParam);
}

// Meant for the message loop: TRUE says the key was used and should not be dispatched. The
// commands are posted, not sent, so the child acts on them after this call has returned.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  MdiClient* c = client_of(client);
  if (!c || !msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  prune(*c);
  HWND child = c->active;
  if (!child || !IsWindowEnabled(child)) return FALSE;
  // A negative GetKeyState means the key is down. It reflects the state as of the last message
  // taken, which matches the key being examined.
  bool ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  if (msg->message == WM_KEYDOWN && ctrl && !alt) {
    // Ctrl+F4 exactly: with Shift the key is the application's own (a module's Close).
    if (msg->wParam == VK_F4 && GetKeyState(VK_SHIFT) >= 0) {
      PostMessage(child, WM_SYSCOMMAND, SC_CLOSE, 0);
      return TRUE;
    }
    if (msg->wParam == VK_F6) {
      PostMessage(child, WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
      return TRUE;
    }
  }
  // With Alt held the minus key arrives as WM_SYSKEYDOWN, from the main keys or the number pad;
  // both open the child's system menu.
  if (msg->message == WM_SYSKEYDOWN && (msg->wParam == VK_OEM_MINUS || msg->wParam == VK_SUBTRACT)) {
    PostMessage(child, WM_SYSCOMMAND, SC_KEYMENU, '-');
    return TRUE;
  }
  return FALSE;
}

UINT ArrangeIconicWindows(HWND parent) { return arrange_icons(parent); }
