// The LISTBOX class (single selection), with owner-drawn items, keyboard interface and
// type-ahead, as in Windows 3.1. It is also the list part of the combo box.
#include "user/controls/control_common.h"
#include "user/dialog_internal.h"
#include "user/controls/list_box.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace w16::controls {

namespace {

// Keeps the items, selection, caret and scroll position of a single-selection list for each
// window, paints them and answers the LB_ messages. list_box_proc finds the window's ListBox and
// passes the message to a handler; that state exists from WM_NCCREATE to WM_NCDESTROY. Input from
// the user goes through user_select, which notifies the owner of a change, while the LB_ messages
// that select go straight to set_selection and notify nobody. Style and owner are read through
// list_style and owner_of, so that a list belonging to a combo box works with the combo's style
// and identity.
struct Item {
  std::string text;
  // The value of LB_SETITEMDATA. In a list without strings it is the item itself: insert puts
  // lParam here and leaves text empty.
  uintptr_t data = 0;
  // Read under LBS_OWNERDRAWVARIABLE; other lists use ListBox::item_height for every row.
  int height = 0;
};

// sel, caret and top are indexes into items, so insert, delete_string and reset have to adjust
// them whenever items changes.
struct ListBox {
  std::vector<Item> items;
  // -1 means that nothing is selected.
  int sel = -1;
  // The item with the focus rectangle, from which the keys and type-ahead start. It stays where it
  // was when the selection is cleared, and is 0 in an empty list.
  int caret = 0;
  // Index of the first item in view; vertical positions are summed from it.
  int top = 0;
  int item_height = 16;
  // Width of the items in pixels as LB_SETHORIZONTALEXTENT gave it; 0 means no sideways scrolling.
  int hextent = 0;
  // Pixels scrolled sideways, held by update_hscroll between 0 and hscroll_range.
  int xscroll = 0;
  // In dialog units as the program gave them; draw_item turns them into pixels.
  std::vector<int> tabs;
  bool focus = false;
  // The button went down in the list and the mouse is captured, so moves change the selection.
  bool tracking = false;
  // WM_SETREDRAW's flag. While it is false, the list neither invalidates itself, paints nor
  // updates its bars.
  bool redraw = true;
  // The combo box this list is part of, or 0 for a list that stands alone.
  HWND combo = 0;
  bool scrolls = false;  // made with WS_VSCROLL: the bar comes and goes with the items
  bool hscrolls = false;  // made with WS_HSCROLL: the bar comes and goes with the extent
};

StateTable<ListBox>& lists() {
  static StateTable<ListBox> table;
  return table;
}

bool owner_drawn(DWORD s) { return s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// A list that is not owner-drawn has strings whatever LBS_HASSTRINGS says; an owner-drawn one
// needs that style.
bool has_strings(DWORD s) { return !owner_drawn(s) || (s & LBS_HASSTRINGS); }

// Whom the list speaks to: its parent, or the combo box's parent when it is a combo's.
struct Owner {
  HWND to;      // gets WM_DRAWITEM and its kin
  HWND item;    // hwndItem
  UINT id;
  UINT type;
};

// For a combo's list the messages go to the combo's parent and carry the combo's window, id and
// ODT_COMBOBOX, so the owner sees one control and not the list inside it.
Owner owner_of(HWND hwnd, const ListBox& lb) {
  if (lb.combo)
    return {GetParent(lb.combo), lb.combo, UINT(GetWindowWord(lb.combo, GWW_ID)), ODT_COMBOBOX};
  return {GetParent(hwnd), hwnd, UINT(GetWindowWord(hwnd, GWW_ID)), ODT_LISTBOX};
}

// The style the list acts by. The owner-draw, string and sort bits of a combo's list are cleared
// and taken from the combo's CBS_ bits, so the list's own bits for these have no effect.
// LBS_NOTIFY is forced on because the combo box has to hear of changes. Code here that tests an
// LBS_ bit should use this and not style_of.
DWORD list_style(HWND hwnd, const ListBox& lb) {
  DWORD s = style_of(hwnd);
  if (lb.combo) {
    DWORD cs = style_of(lb.combo);
    s &= ~(LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_SORT);
    if (cs & CBS_OWNERDRAWFIXED) s |= LBS_OWNERDRAWFIXED;
    if (cs & CBS_OWNERDRAWVARIABLE) s |= LBS_OWNERDRAWVARIABLE;
    if (cs & CBS_HASSTRINGS) s |= LBS_HASSTRINGS;
    if (cs & CBS_SORT) s |= LBS_SORT;
    s |= LBS_NOTIFY;
  }
  return s;
}

void notify(HWND hwnd, ListBox& lb, int code) {
  // LBN_ERRSPACE goes out even without LBS_NOTIFY.
  if (!(list_style(hwnd, lb) & LBS_NOTIFY) && code != LBN_ERRSPACE) return;
  // A combo box's dropped list is owned by the combo's top-level window: it speaks to the
  // combo box itself.
  if (lb.combo) {
    SendMessage(lb.combo, WM_COMMAND, GetWindowWord(hwnd, GWW_ID), MAKELPARAM(hwnd, WORD(code)));
    return;
  }
  notify_parent(hwnd, code);
}

// Never below 1, so that the loops that add up heights advance and divisions by a height are
// defined. An index outside the items gets the common height, which lets item_rect answer for an
// empty list.
int height_of(const ListBox& lb, DWORD s, int i) {
  if ((s & LBS_OWNERDRAWVARIABLE) && i >= 0 && i < int(lb.items.size()))
    return std::max(1, lb.items[size_t(i)].height);
  return std::max(1, lb.item_height);
}

int client_height(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.bottom - rc.top;
}

// Counts the items from top that fit whole. With a fixed height it is worked out from the client
// alone, even if fewer items exist: a client of 100 and rows of 16 give 6. The answer is at least
// 1, so that paging and scrolling move on in a very low window.
int visible_count(HWND hwnd, const ListBox& lb) {
  DWORD s = list_style(hwnd, lb);
  int h = client_height(hwnd), n = 0, y = 0;
  for (int i = lb.top; i < int(lb.items.size()); ++i) {
    y += height_of(lb, s, i);
    if (y > h) break;
    ++n;
  }
  if (!(s & LBS_OWNERDRAWVARIABLE)) n = std::max(1, h / std::max(1, lb.item_height));
  return std::max(1, n);
}

// Position in client coordinates, found by adding heights from top. With rows of 16 and top 3,
// item 5 lies at 32 to 48; item 1, above the view, gets -32 to -16.
RECT item_rect(HWND hwnd, const ListBox& lb, int i) {
  DWORD s = list_style(hwnd, lb);
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = 0;
  if (i >= lb.top) {
    for (int k = lb.top; k < i; ++k) y += height_of(lb, s, k);
  } else {
    for (int k = i; k < lb.top; ++k) y -= height_of(lb, s, k);
  }
  return {int16_t(rc.left), int16_t(y), int16_t(rc.right), int16_t(y + height_of(lb, s, i))};
}

// While redraw is off the bars wait: WM_SETREDRAW brings them up to date at once, so
// filling a long list does not paint its bar at every item.
void update_scroll(HWND hwnd, ListBox& lb) {
  if (!lb.scrolls || !lb.redraw) return;
  // The range is the number of items that do not fit: 20 items with 6 visible give 0 to 14, and 14
  // as top shows the last six.
  int over = int(lb.items.size()) - visible_count(hwnd, lb);
  if (over > 0) {
    SetScrollRange(hwnd, SB_VERT, 0, over, FALSE);
    SetScrollPos(hwnd, SB_VERT, lb.top, TRUE);
  } else if (list_style(hwnd, lb) & LBS_DISABLENOSCROLL) {
    // An empty range would hide the bar, so it gets 0 to 1 and is shown disabled.
    SetScrollRange(hwnd, SB_VERT, 0, 1, FALSE);
    SetScrollPos(hwnd, SB_VERT, 0, TRUE);
    EnableScrollBar(hwnd, SB_VERT, ESB_DISABLE_BOTH);
  } else {
    // Equal ends hide the bar.
    SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
  }
}

int client_width(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc.right - rc.left;
}

// How far the items scroll sideways: the horizontal extent past the client's width.
int hscroll_range(HWND hwnd, const ListBox& lb) { return std::max(0, lb.hextent - client_width(hwnd)); }

// A list made with WS_HSCROLL shows its bar while the extent is wider than the client.
void update_hscroll(HWND hwnd, ListBox& lb) {
  // Comes before the early return because drawing uses xscroll even where no bar is shown. A wider
  // client or a smaller extent can leave the old offset too large: an extent of 300 in a client of
  // 200 allows 100, in a client of 250 only 50.
  lb.xscroll = std::clamp(lb.xscroll, 0, hscroll_range(hwnd, lb));
  if (!lb.hscrolls || lb.combo || !lb.redraw) return;
  const int range = hscroll_range(hwnd, lb);
  SetScrollRange(hwnd, SB_HORZ, 0, range, FALSE);
  SetScrollPos(hwnd, SB_HORZ, lb.xscroll, TRUE);
}

void invalidate(HWND hwnd, ListBox& lb) {
  if (!lb.redraw) return;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Draws one item, or has the owner draw it with WM_DRAWITEM. That message can destroy the list, so
// a caller must look the state up again before using lb.
void draw_item(HWND hwnd, HDC dc, ListBox& lb, int i, UINT action) {
  DWORD s = list_style(hwnd, lb);
  RECT rc = item_rect(hwnd, lb, i);
  bool selected = i == lb.sel;
  bool focused = lb.focus && i == lb.caret;
  if (owner_drawn(s)) {
    Owner o = owner_of(hwnd, lb);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = o.type;
    dis.CtlID = o.id;
    dis.itemID = UINT(i);
    dis.itemAction = action;
    // Selection and focus are separate: after LB_SETCARETINDEX one item can be selected while
    // another has the focus.
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = o.item;
    dis.hDC = dc;
    // Scrolled sideways, an owner-drawn item begins left of the client and spans the
    // horizontal extent, as the owner draws it.
    if (lb.hextent > 0) {
      // With an extent of 300, a client of 200 and xscroll 40, the item runs from -40 to 260. The
      // right edge must be computed from the unshifted client width, and a client wider than the
      // extent is still covered whole.
      rc.right = int16_t(std::max<int>(rc.right, lb.hextent) - lb.xscroll);
      rc.left = int16_t(rc.left - lb.xscroll);
    }
    dis.rcItem = rc;
    // paint passes -1 to show the focus of an empty list; there is no item then, and the data is
    // 0.
    dis.itemData = i >= 0 && i < int(lb.items.size()) ? lb.items[size_t(i)].data : 0;
    SendMessage(o.to, WM_DRAWITEM, o.id, LPARAM(&dis));
    return;
  }
  if (i < 0 || i >= int(lb.items.size())) return;
  const std::string& text = lb.items[size_t(i)].text;
  COLORREF old_text = GetTextColor(dc), old_back = GetBkColor(dc);
  if (selected) {
    FillRect(dc, &rc, system_brush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  // Comes after the highlight colour so that a disabled list shows grey text on its selected item
  // too.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  int x = rc.left + 1 - lb.xscroll;
  if (s & LBS_USETABSTOPS) {
    std::vector<int> tabs;
    int unit = LOWORD(GetDialogBaseUnits());
    // Four dialog units make one average character width: a stop at 32 with a unit of 8 pixels is
    // 64 pixels. With no stops set, one stop of 32 units is passed, which TabbedTextOut repeats at
    // equal distances.
    for (int t : lb.tabs) tabs.push_back(t * unit / 4);
    if (tabs.empty()) tabs.push_back(32 * unit / 4);
    TabbedTextOut(dc, x, rc.top, text.c_str(), int(text.size()), int(tabs.size()), tabs.data(), x);
  } else {
    TextOut(dc, x, rc.top, text.c_str(), int(text.size()));
  }
  // The parent chose this colour in its WM_CTLCOLOR answer; the next item starts from it again.
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
  if (focused) DrawFocusRect(dc, &rc);
}

// Fills the background, then draws from top until an item begins below the client, so that a last
// item cut off by the edge is drawn too.
void paint(HWND hwnd, HDC dc, ListBox& given) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH back = given.combo ? parent_color(given.combo, dc, CTLCOLOR_LISTBOX)
                            : parent_color(hwnd, dc, CTLCOLOR_LISTBOX);
  FillRect(dc, &rc, back);
  // The owner answered WM_CTLCOLOR; the list may be gone since.
  ListBox* found = lists().get(hwnd);
  if (!found) return;
  ListBox& lb = *found;
  // A combo's list is drawn in the combo's font, the one on_create measured for the row height.
  SelectObject(dc, control_font(lb.combo ? lb.combo : hwnd));
  int h = client_height(hwnd);
  for (int i = lb.top; i < int(lb.items.size()); ++i) {
    RECT r = item_rect(hwnd, lb, i);
    if (r.top >= h) break;
    draw_item(hwnd, dc, lb, i, ODA_DRAWENTIRE);
    // An owner-drawn item sends WM_DRAWITEM, and the owner may have destroyed the list.
    if (!lists().get(hwnd)) return;
  }
  // An empty list shows where the focus is.
  if (lb.items.empty() && lb.focus) {
    if (owner_drawn(list_style(hwnd, lb))) {
      draw_item(hwnd, dc, lb, -1, ODA_FOCUS);
    } else {
      RECT r = item_rect(hwnd, lb, 0);
      DrawFocusRect(dc, &r);
    }
  }
}

// Moves top no further than needed. With 6 visible rows and top 0, item 9 gives top 4, and items 4
// to 9 show. A negative index, meaning no selection, leaves the view alone.
void ensure_visible(HWND hwnd, ListBox& lb, int i) {
  if (i < 0) return;
  int vis = visible_count(hwnd, lb);
  int old = lb.top;
  if (i < lb.top) lb.top = i;
  else if (i >= lb.top + vis) lb.top = i - vis + 1;
  if (old != lb.top) {
    update_scroll(hwnd, lb);
    invalidate(hwnd, lb);
  }
}

// Selects without notifying. An index past the end becomes the last item, which in an empty list
// is -1. With -1 the selection is cleared but the caret stays, so the keys go on from the same
// place.
void set_selection(HWND hwnd, ListBox& lb, int i) {
  int n = int(lb.items.size());
  if (i >= n) i = n - 1;
  lb.sel = i;
  if (i >= 0) lb.caret = i;
  ensure_visible(hwnd, lb, i);
  invalidate(hwnd, lb);
}

std::string lower(std::string s) {
  for (char& c : s) c = to_lower_ansi(c);
  return s;
}

// Searches in a circle from the item after `after` and tries that item last. With 5 items and
// after 3 the order is 4, 0, 1, 2, 3; an index out of range starts at 0. Case is ignored, and
// unless exact is set, a match at the start of the text is enough, so an empty key matches the
// first item tried.
int find(HWND hwnd, ListBox& lb, int after, const char* key, bool exact) {
  int n = int(lb.items.size());
  if (n == 0) return LB_ERR;
  DWORD s = list_style(hwnd, lb);
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    if (!has_strings(s)) {
      // Without strings the key is not a pointer to text but the item value itself, so it is
      // compared and never read through.
      if (lb.items[size_t(i)].data == uintptr_t(key)) return i;
      continue;
    }
    std::string item = lower(lb.items[size_t(i)].text), want = lower(key ? key : "");
    if (exact ? item == want : item.compare(0, want.size(), want) == 0) return i;
  }
  return LB_ERR;
}

// Negative when the new item belongs before item index_b. Lists without strings ask the owner with
// WM_COMPAREITEM, where the new item has no index yet and is given as 0xFFFF.
int compare_items(HWND hwnd, ListBox& lb, const Item& a, int index_b) {
  DWORD s = list_style(hwnd, lb);
  const Item& b = lb.items[size_t(index_b)];
  if (has_strings(s)) return lstrcmpi(a.text.c_str(), b.text.c_str());
  Owner o = owner_of(hwnd, lb);
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = o.type;
  cis.CtlID = o.id;
  cis.hwndItem = o.item;
  cis.itemID1 = 0xFFFF;
  cis.itemData1 = a.data;
  cis.itemID2 = UINT(index_b);
  cis.itemData2 = b.data;
  // The owner's answer is a signed 16-bit number; the cast keeps a -1 negative.
  return int(int16_t(SendMessage(o.to, WM_COMPAREITEM, o.id, LPARAM(&cis))));
}

void measure(HWND hwnd, ListBox& lb, int i, Item& item) {
  Owner o = owner_of(hwnd, lb);
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = o.type;
  mis.CtlID = o.id;
  mis.itemID = UINT(i);
  RECT rc;
  GetClientRect(hwnd, &rc);
  mis.itemWidth = UINT(rc.right);
  // Set beforehand, so an owner that leaves the field alone gets the list's current row height.
  mis.itemHeight = UINT(lb.item_height);
  mis.itemData = item.data;
  SendMessage(o.to, WM_MEASUREITEM, o.id, LPARAM(&mis));
  item.height = int(mis.itemHeight);
}

// Adds an item and returns its index, LB_ERR or LB_ERRSPACE. A sorted insertion ignores `at`;
// otherwise -1, also accepted as 0xFFFF, appends, and other positions outside 0 to n are refused.
int insert(HWND hwnd, ListBox& lb, int at, LPARAM lParam, bool sorted) {
  DWORD s = list_style(hwnd, lb);
  Item item;
  if (has_strings(s)) item.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
  else item.data = uintptr_t(lParam);
  int n = int(lb.items.size());
  // Indexes travel as signed 16-bit numbers in the messages, so the count stops at 32767.
  if (n >= 32767) {
    notify(hwnd, lb, LBN_ERRSPACE);
    return LB_ERRSPACE;
  }
  if (sorted) {
    at = n;
    for (int i = 0; i < n; ++i) {
      // Stops at the first item that sorts after the new one, so equal items keep the order in
      // which they were added: "b" put into a, b, c lands at 2, behind the existing b.
      if (compare_items(hwnd, lb, item, i) < 0) {
        at = i;
        break;
      }
      if (!lists().get(hwnd)) return LB_ERR;
    }
  } else if (at < 0 || at > n) {
    if (at != -1 && at != 0xFFFF) return LB_ERR;
    at = n;
  }
  if (s & LBS_OWNERDRAWVARIABLE) measure(hwnd, lb, at, item);
  if (!lists().get(hwnd)) return LB_ERR;
  lb.items.insert(lb.items.begin() + at, std::move(item));
  // Keeps the selection on the same item: with item 3 selected, an insertion at 1 makes it 4.
  // Without a selection, sel is -1 and less than any position, so it stays.
  if (lb.sel >= at) ++lb.sel;
  // The first item of an empty list leaves the caret at 0; moving it would put it past the end.
  if (lb.caret >= at && int(lb.items.size()) > 1) ++lb.caret;
  update_scroll(hwnd, lb);
  invalidate(hwnd, lb);
  return at;
}

void send_delete(HWND hwnd, ListBox& lb, int i) {
  DWORD s = list_style(hwnd, lb);
  const Item& item = lb.items[size_t(i)];
  // A list drawn by itself reports a deletion when the item carries data; an owner-drawn list
  // reports every one.
  if (!owner_drawn(s) && !item.data) return;
  Owner o = owner_of(hwnd, lb);
  DELETEITEMSTRUCT dis{};
  dis.CtlType = o.type;
  dis.CtlID = o.id;
  dis.itemID = UINT(i);
  dis.hwndItem = o.item;
  dis.itemData = item.data;
  SendMessage(o.to, WM_DELETEITEM, o.id, LPARAM(&dis));
}

// Empties the list, telling the owner of the items from last to first while they are still in the
// vector. WM_DESTROY runs it too, so the owner can free its item data when the window closes.
void reset(HWND hwnd, ListBox& lb) {
  for (int i = int(lb.items.size()) - 1; i >= 0; --i) {
    // The owner may have removed items while handling an earlier message, so the index is checked
    // against the current size.
    if (i < int(lb.items.size())) send_delete(hwnd, lb, i);
    // The owner may close the list while it deletes an item.
    if (!lists().get(hwnd)) return;
  }
  lb.items.clear();
  lb.sel = -1;
  lb.caret = 0;
  lb.top = 0;
  update_scroll(hwnd, lb);
  invalidate(hwnd, lb);
}

// Item at a client height. With rows of 16 and top 3, y 40 is item 5. Above the client it gives
// the item before top, so dragging upwards scrolls; below the last item it gives that last item,
// or -1 in an empty list.
int item_at(HWND hwnd, ListBox& lb, int y) {
  DWORD s = list_style(hwnd, lb);
  int at = 0;
  if (y < 0) return std::max(0, lb.top - 1);
  for (int i = lb.top; i < int(lb.items.size()); ++i) {
    at += height_of(lb, s, i);
    if (y < at) return i;
  }
  return int(lb.items.size()) - 1;
}

// The user moved the selection: the list notifies.
void user_select(HWND hwnd, ListBox& lb, int i) {
  if (i < 0 || i >= int(lb.items.size())) return;
  bool changed = i != lb.sel;
  set_selection(hwnd, lb, i);
  // Selecting the same item again sends nothing. The owner may destroy the list while handling the
  // notice, so callers must not use lb after this.
  if (changed) notify(hwnd, lb, LBN_SELCHANGE);
}

void key_action(HWND hwnd, ListBox& lb, UINT vk) {
  int n = int(lb.items.size());
  if (n == 0) return;
  int cur = lb.caret;
  // One less than the visible rows, so one row stays in view over a page: with 6 rows, Page Down
  // from item 2 goes to 7.
  int page = std::max(1, visible_count(hwnd, lb) - 1);
  int to = cur;
  switch (vk) {
    case VK_UP: case VK_LEFT: to = cur - 1; break;
    // With nothing selected, Down first selects the caret's item itself instead of passing over
    // it.
    case VK_DOWN: case VK_RIGHT: to = lb.sel < 0 ? cur : cur + 1; break;
    case VK_PRIOR: to = cur - page; break;
    case VK_NEXT: to = cur + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  // A step beyond either end stays at that end and, if that item is already selected, sends no
  // notice.
  user_select(hwnd, lb, std::clamp(to, 0, n - 1));
}

void type_ahead(HWND hwnd, ListBox& lb, char ch) {
  int n = int(lb.items.size());
  char want = to_lower_ansi(ch);
  // Starts after the caret and tries the caret's own item last, so repeating a letter walks
  // through the items that begin with it. With 5 items and the caret at 2 the order is 3, 4, 0, 1,
  // 2.
  for (int k = 1; k <= n; ++k) {
    int i = (lb.caret + k) % n;
    const std::string& t = lb.items[size_t(i)].text;
    if (!t.empty() && to_lower_ansi(t[0]) == want) {
      user_select(hwnd, lb, i);
      return;
    }
  }
}

// One handler per message. Each takes the state looked up on entry and looks it up again
// after anything that can send a message, since the list may be gone by then.

LRESULT on_create(HWND hwnd, ListBox* lb, const CREATESTRUCT& cs) {
  // The creation parameter carries the combo's handle. It has to be stored before list_style is
  // called, which depends on it.
  if (cs.lpCreateParams) lb->combo = HWND(uintptr_t(cs.lpCreateParams));
  lb->scrolls = cs.style & WS_VSCROLL;
  lb->hscrolls = cs.style & WS_HSCROLL;
  DWORD s = list_style(hwnd, *lb);
  lb->item_height = font_height(hwnd, control_font(lb->combo ? lb->combo : hwnd));
  if (s & LBS_OWNERDRAWFIXED) {
    // No item exists yet, so the owner is asked about an empty one to learn the height shared by
    // all rows.
    Item probe;
    measure(hwnd, *lb, 0, probe);
    // The owner's handler may have destroyed the list; -1 makes the creation fail.
    if (!(lb = lists().get(hwnd))) return -1;
    lb->item_height = std::max(1, probe.height);
  }
  if (s & LBS_NOREDRAW) lb->redraw = false;
  // Shrinks the window so that no partial row shows at the bottom: a client of 100 with rows of 16
  // has 4 pixels left over, and the window becomes 4 lower. Rows of varying height have no common
  // measure, and a combo's list is left at its given size.
  if (!(s & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) && !lb->combo) {
    int h = client_height(hwnd);
    int extra = h % lb->item_height;
    if (extra && h > lb->item_height) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if ((lb = lists().get(hwnd))) update_scroll(hwnd, *lb);
  return 0;
}

LRESULT on_set_redraw(HWND hwnd, ListBox& lb, WPARAM wParam) {
  lb.redraw = wParam != 0;
  if (lb.redraw) {
    // Changes made while redraw was off skipped the bars and the repainting, so all of it is
    // caught up here.
    update_scroll(hwnd, lb);
    update_hscroll(hwnd, lb);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  return 0;
}

LRESULT on_set_font(HWND hwnd, ListBox& lb, WPARAM wParam, LPARAM lParam) {
  take_font(hwnd, wParam);
  // Owner-drawn rows keep the height the owner gave; a font does not change it.
  if (!owner_drawn(list_style(hwnd, lb))) lb.item_height = control_font_height(hwnd);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_set_focus(HWND hwnd) {
  user::dialog_focus_moved(hwnd);
  ListBox* lb = lists().get(hwnd);
  if (!lb) return 0;
  lb->focus = true;
  invalidate(hwnd, *lb);
  notify(hwnd, *lb, LBN_SETFOCUS);
  return 0;
}

// Ends a drag as well, since the list would otherwise go on selecting after it lost the focus.
LRESULT on_kill_focus(HWND hwnd, ListBox* lb) {
  lb->focus = false;
  if (lb->tracking) {
    // Cleared before ReleaseCapture, which can send messages, so that a nested call finds the drag
    // already over.
    lb->tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!(lb = lists().get(hwnd))) return 0;
  }
  invalidate(hwnd, *lb);
  notify(hwnd, *lb, LBN_KILLFOCUS);
  return 0;
}

LRESULT on_button_down(HWND hwnd, ListBox* lb, LPARAM lParam) {
  // A combo's list does not take the focus when clicked.
  if (!lb->combo && GetFocus() != hwnd) SetFocus(hwnd);
  if (!(lb = lists().get(hwnd))) return 0;
  lb->tracking = true;
  SetCapture(hwnd);
  if (!(lb = lists().get(hwnd))) return 0;
  // The cast keeps the sign of the coordinate, which is negative above the client while the mouse
  // is captured.
  int i = item_at(hwnd, *lb, int16_t(HIWORD(lParam)));
  if (i >= 0) user_select(hwnd, *lb, i);
  return 0;
}

LRESULT on_mouse_move(HWND hwnd, ListBox& lb, LPARAM lParam) {
  const int n = int(lb.items.size());
  const int y = int16_t(HIWORD(lParam));
  if (lb.tracking && GetCapture() == hwnd) {
    int i = item_at(hwnd, lb, y);
    // Below the client, item_at may answer an item still in view, so the first one past the view
    // is taken. With top 0 and 6 visible rows this is item 6; selecting it scrolls by one row, and
    // each further mouse move continues.
    if (y >= client_height(hwnd) && i + 1 < n) i = lb.top + visible_count(hwnd, lb);
    if (i >= 0 && i < n && i != lb.sel) user_select(hwnd, lb, i);
  } else if (lb.combo && !(style_of(hwnd) & WS_CHILD)) {
    // A dropped-down list follows the mouse, and the combo box hears of each change.
    int i = item_at(hwnd, lb, y);
    if (i >= 0 && i != lb.sel && y < client_height(hwnd)) user_select(hwnd, lb, i);
  }
  return 0;
}

LRESULT on_button_up(HWND hwnd, ListBox& lb) {
  if (lb.tracking) {
    lb.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  return 0;
}

LRESULT on_double_click(HWND hwnd, ListBox& lb, LPARAM lParam) {
  int i = item_at(hwnd, lb, int16_t(HIWORD(lParam)));
  if (i >= 0) user_select(hwnd, lb, i);
  // Comes after the selection so that an owner asking for LB_GETCURSEL gets the item clicked. The
  // selection notice may have destroyed the list, hence the new lookup.
  if (ListBox* now = lists().get(hwnd)) notify(hwnd, *now, LBN_DBLCLK);
  return 0;
}

LRESULT on_vscroll(HWND hwnd, ListBox& lb, WPARAM wParam, LPARAM lParam) {
  const int n = int(lb.items.size());
  int vis = visible_count(hwnd, lb);
  int top = lb.top;
  switch (wParam) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= vis; break;
    case SB_PAGEDOWN: top += vis; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = n; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = int16_t(LOWORD(lParam)); break;
  }
  // Stops where the last page fills the view: 20 items with 6 visible allow at most 14. SB_BOTTOM
  // relies on this, as it asks for n.
  top = std::clamp(top, 0, std::max(0, n - vis));
  if (top != lb.top) {
    lb.top = top;
    update_scroll(hwnd, lb);
    invalidate(hwnd, lb);
  }
  return 0;
}

LRESULT on_hscroll(HWND hwnd, ListBox& lb, WPARAM wParam, LPARAM lParam) {
  int step = LOWORD(GetDialogBaseUnits());
  const int page = std::max(1, client_width(hwnd));
  int x = lb.xscroll;
  switch (wParam) {
    case SB_LINELEFT: x -= step; break;
    case SB_LINERIGHT: x += step; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_LEFT: x = 0; break;
    // Past the range on purpose; the clamp below brings it back to the last position.
    case SB_RIGHT: x = lb.hextent; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: x = int16_t(LOWORD(lParam)); break;
    default: return 0;
  }
  x = std::clamp(x, 0, hscroll_range(hwnd, lb));
  if (x != lb.xscroll) {
    lb.xscroll = x;
    update_hscroll(hwnd, lb);
    invalidate(hwnd, lb);
  }
  return 0;
}

// The owner of a list made with LBS_WANTKEYBOARDINPUT hears of a key first; it answers -2
// (handled), an item to select, or -1 (the list does as usual).
LRESULT on_key_down(HWND hwnd, ListBox* lb, WPARAM wParam) {
  if ((list_style(hwnd, *lb) & LBS_WANTKEYBOARDINPUT) && !lb->combo) {
    int action = int(int16_t(SendMessage(GetParent(hwnd), WM_VKEYTOITEM, wParam,
                                         MAKELPARAM(hwnd, lb->caret))));
    // The parent may have destroyed the list before answering.
    if (!(lb = lists().get(hwnd))) return 0;
    if (action == -2) return 0;
    if (action >= 0 && action < int(lb->items.size())) {
      user_select(hwnd, *lb, action);
      return 0;
    }
  }
  key_action(hwnd, *lb, wParam);
  return 0;
}

LRESULT on_char(HWND hwnd, ListBox* lb, WPARAM wParam) {
  DWORD s = list_style(hwnd, *lb);
  // Asked here only for lists without strings, which have no text for type-ahead to search.
  if ((s & LBS_WANTKEYBOARDINPUT) && !has_strings(s) && !lb->combo) {
    int action = int(int16_t(SendMessage(GetParent(hwnd), WM_CHARTOITEM, wParam,
                                         MAKELPARAM(hwnd, lb->caret))));
    if (!(lb = lists().get(hwnd))) return 0;
    if (action == -2) return 0;
    if (action >= 0) {
      user_select(hwnd, *lb, action);
      return 0;
    }
  }
  // Control characters such as Backspace arrive as WM_CHAR too and are left out.
  if (has_strings(s) && wParam >= ' ') type_ahead(hwnd, *lb, char(wParam));
  return 0;
}

// Returns the number of items left, or LB_ERR. The owner is told first, while the item still
// exists; its handler may change the list, so state and index are checked again before the erase.
LRESULT delete_string(HWND hwnd, ListBox* lb, int i) {
  if (i < 0 || i >= int(lb->items.size())) return LB_ERR;
  send_delete(hwnd, *lb, i);
  if (!(lb = lists().get(hwnd)) || i >= int(lb->items.size())) return LB_ERR;
  lb->items.erase(lb->items.begin() + i);
  // Deleting the selected item leaves nothing selected; deleting one before it moves the index
  // down, so that the same item stays selected.
  if (lb->sel == i) lb->sel = -1;
  else if (lb->sel > i) --lb->sel;
  if (lb->caret > i) --lb->caret;
  // Deleting the last item can leave the caret one past the end; in an empty list it returns to 0.
  lb->caret = std::clamp(lb->caret, 0, std::max(0, int(lb->items.size()) - 1));
  lb->top = std::clamp(lb->top, 0, std::max(0, int(lb->items.size()) - 1));
  update_scroll(hwnd, *lb);
  invalidate(hwnd, *lb);
  return LRESULT(lb->items.size());
}

// An item's text, or its data where the list holds no strings.
LRESULT get_text(HWND hwnd, const ListBox& lb, int i, LPARAM lParam) {
  if (i < 0 || i >= int(lb.items.size()) || !lParam) return LB_ERR;
  if (!has_strings(list_style(hwnd, lb))) {
    memcpy(reinterpret_cast<void*>(lParam), &lb.items[size_t(i)].data, sizeof(uintptr_t));
    return sizeof(uintptr_t);
  }
  const std::string& t = lb.items[size_t(i)].text;
  memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
  return LRESULT(t.size());
}

LRESULT get_text_length(HWND hwnd, const ListBox& lb, int i) {
  if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
  return has_strings(list_style(hwnd, lb)) ? LRESULT(lb.items[size_t(i)].text.size())
                                           : LRESULT(sizeof(uintptr_t));
}

LRESULT set_cur_sel(HWND hwnd, ListBox& lb, int i) {
  if (i < -1 || i >= int(lb.items.size())) return LB_ERR;
  set_selection(hwnd, lb, i);
  // Clearing the selection with -1 also answers LB_ERR, although it succeeded.
  return i < 0 ? LB_ERR : i;
}

LRESULT get_sel(const ListBox& lb, int i) {
  if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
  return i == lb.sel ? 1 : 0;
}

// Deselecting works on the selected item, or on whatever is selected when i is -1; for another
// item it changes nothing and still answers 0.
LRESULT set_sel(HWND hwnd, ListBox& lb, WPARAM select, int i) {
  if (i >= int(lb.items.size())) return LB_ERR;
  if (select) set_selection(hwnd, lb, i);
  else if (i == lb.sel || i == -1) set_selection(hwnd, lb, -1);
  return 0;
}

LRESULT select_string(HWND hwnd, ListBox& lb, int after, const char* key) {
  int i = find(hwnd, lb, after, key, false);
  if (i >= 0) set_selection(hwnd, lb, i);
  return i;
}

LRESULT set_top_index(HWND hwnd, ListBox& lb, int i) {
  const int n = int(lb.items.size());
  // Index 0 is accepted in an empty list too.
  if (i < 0 || i >= std::max(n, 1)) return LB_ERR;
  // Unlike the scroll bar messages, this may bring the very last item to the top, with empty space
  // below it.
  lb.top = std::clamp(i, 0, std::max(0, n - 1));
  update_scroll(hwnd, lb);
  invalidate(hwnd, lb);
  return LB_OKAY;
}

LRESULT set_item_data(ListBox& lb, int i, LPARAM data) {
  if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
  lb.items[size_t(i)].data = uintptr_t(data);
  return LB_OKAY;
}

LRESULT get_item_data(const ListBox& lb, int i) {
  if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
  return LRESULT(lb.items[size_t(i)].data);
}

// Sets the height of item i under LBS_OWNERDRAWVARIABLE; otherwise i is ignored and all rows
// change. Heights outside 1 to 255 are refused.
LRESULT set_item_height(HWND hwnd, ListBox& lb, int i, int h) {
  if (h <= 0 || h > 255) return LB_ERR;
  if (list_style(hwnd, lb) & LBS_OWNERDRAWVARIABLE) {
    if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
    lb.items[size_t(i)].height = h;
  } else {
    lb.item_height = h;
  }
  update_scroll(hwnd, lb);
  invalidate(hwnd, lb);
  return LB_OKAY;
}

LRESULT get_item_height(HWND hwnd, const ListBox& lb, int i) {
  DWORD s = list_style(hwnd, lb);
  if ((s & LBS_OWNERDRAWVARIABLE) && (i < 0 || i >= int(lb.items.size()))) return LB_ERR;
  return height_of(lb, s, i);
}

LRESULT get_item_rect(HWND hwnd, const ListBox& lb, int i, LPARAM lParam) {
  const int n = int(lb.items.size());
  // An empty list answers for index 0 with the place its first item would take.
  if (!lParam || i < 0 || (i >= n && !(n == 0 && i == 0))) return LB_ERR;
  *reinterpret_cast<RECT*>(lParam) = item_rect(hwnd, lb, i);
  return LB_OKAY;
}

LRESULT set_horizontal_extent(HWND hwnd, ListBox& lb, WPARAM extent) {
  lb.hextent = int(WORD(extent));
  update_hscroll(hwnd, lb);
  invalidate(hwnd, lb);
  return 0;
}

LRESULT set_tab_stops(HWND hwnd, ListBox& lb, WPARAM count, LPARAM lParam) {
  lb.tabs.clear();
  const int* stops = reinterpret_cast<const int*>(lParam);
  // A null array adds no stops, which leaves the default spacing.
  for (int i = 0; stops && i < int(count); ++i) lb.tabs.push_back(stops[i]);
  invalidate(hwnd, lb);
  return TRUE;
}

// Moves the focus rectangle and scrolls it into view without touching the selection.
LRESULT set_caret_index(HWND hwnd, ListBox& lb, int i) {
  if (i < 0 || i >= int(lb.items.size())) return LB_ERR;
  lb.caret = i;
  ensure_visible(hwnd, lb, i);
  invalidate(hwnd, lb);
  return LB_OKAY;
}

}  // namespace

// From here on list_style and owner_of follow the combo; passing 0 makes the list independent
// again. A window without list state is ignored.
void list_set_combo(HWND list, HWND combo) {
  if (ListBox* lb = lists().get(list)) lb->combo = combo;
}

// Answers 0 both for a list that stands alone and for a window that is not a list.
HWND list_combo(HWND list) {
  ListBox* lb = lists().get(list);
  return lb ? lb->combo : 0;
}

LRESULT list_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // Must come before the lookup below: messages that arrive before WM_NCCREATE or after
    // WM_NCDESTROY find no state and get the default handling.
    lists().make(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  ListBox* lb = lists().get(hwnd);
  if (!lb) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Indexes are signed 16-bit, so 0xFFFF in wParam reads as -1, the value for no item or for a
  // search from the beginning.
  const int index = int(int16_t(wParam));
  const auto* key = reinterpret_cast<const char*>(lParam);
  switch (msg) {
    case WM_CREATE: return on_create(hwnd, lb, *reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY:
      // The state is still needed here to send WM_DELETEITEM; it is dropped later, in
      // WM_NCDESTROY.
      reset(hwnd, *lb);
      return 0;
    case WM_NCDESTROY:
      lists().drop(hwnd);
      forget_control_font(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Reports the background as erased, because paint fills the whole client with the owner's
    // brush.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      return paint_control(hwnd, [&](HDC dc) {
        if (lb->redraw) paint(hwnd, dc, *lb);
      });
    case WM_SETREDRAW: return on_set_redraw(hwnd, *lb, wParam);
    case WM_SETFONT: return on_set_font(hwnd, *lb, wParam, lParam);
    case WM_GETFONT: return font_given(hwnd);
    case WM_SIZE:
      // A new size changes how many rows fit and how far the items can scroll sideways, so both
      // ranges are worked out again.
      update_scroll(hwnd, *lb);
      update_hscroll(hwnd, *lb);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS: return on_set_focus(hwnd);
    case WM_KILLFOCUS: return on_kill_focus(hwnd, lb);
    case WM_LBUTTONDOWN: return on_button_down(hwnd, lb, lParam);
    case WM_MOUSEMOVE: return on_mouse_move(hwnd, *lb, lParam);
    case WM_LBUTTONUP: return on_button_up(hwnd, *lb);
    case WM_LBUTTONDBLCLK: return on_double_click(hwnd, *lb, lParam);
    case WM_VSCROLL: return on_vscroll(hwnd, *lb, wParam, lParam);
    case WM_HSCROLL: return on_hscroll(hwnd, *lb, wParam, lParam);
    case WM_KEYDOWN: return on_key_down(hwnd, lb, wParam);
    case WM_CHAR: return on_char(hwnd, lb, wParam);
    // LBS_SORT applies to this message; LB_INSERTSTRING puts the item exactly where it is told,
    // even in a sorted list.
    case LB_ADDSTRING: return insert(hwnd, *lb, -1, lParam, list_style(hwnd, *lb) & LBS_SORT);
    case LB_INSERTSTRING: return insert(hwnd, *lb, index, lParam, false);
    case LB_DELETESTRING: return delete_string(hwnd, lb, index);
    case LB_RESETCONTENT:
      reset(hwnd, *lb);
      return 0;
    case LB_GETCOUNT: return LRESULT(lb->items.size());
    case LB_GETTEXT: return get_text(hwnd, *lb, index, lParam);
    case LB_GETTEXTLEN: return get_text_length(hwnd, *lb, index);
    case LB_SETCURSEL: return set_cur_sel(hwnd, *lb, index);
    case LB_GETCURSEL: return lb->sel;
    case LB_GETSEL: return get_sel(*lb, index);
    // Here wParam says whether to select, and the index comes in the low word of lParam.
    case LB_SETSEL: return set_sel(hwnd, *lb, wParam, int(int16_t(LOWORD(lParam))));
    case LB_GETSELCOUNT: return lb->sel >= 0 ? 1 : 0;
    case LB_SELECTSTRING: return select_string(hwnd, *lb, index, key);
    case LB_FINDSTRING: return find(hwnd, *lb, index, key, false);
    case LB_FINDSTRINGEXACT: return find(hwnd, *lb, index, key, true);
    case LB_SETTOPINDEX: return set_top_index(hwnd, *lb, index);
    case LB_GETTOPINDEX: return lb->top;
    case LB_SETITEMDATA: return set_item_data(*lb, index, lParam);
    case LB_GETITEMDATA: return get_item_data(*lb, index);
    case LB_SETITEMHEIGHT: return set_item_height(hwnd, *lb, index, int(int16_t(LOWORD(lParam))));
    case LB_GETITEMHEIGHT: return get_item_height(hwnd, *lb, index);
    case LB_GETITEMRECT: return get_item_rect(hwnd, *lb, index, lParam);
    case LB_SETHORIZONTALEXTENT: return set_horizontal_extent(hwnd, *lb, wParam);
    case LB_GETHORIZONTALEXTENT: return lb->hextent;
    case LB_SETTABSTOPS: return set_tab_stops(hwnd, *lb, wParam, lParam);
    case LB_SETCARETINDEX: return set_caret_index(hwnd, *lb, index);
    case LB_GETCARETINDEX: return lb->caret;
    case LB_DIR: return list_add_directory(hwnd, wParam, key);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace w16::controls
