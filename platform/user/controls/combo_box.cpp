// The COMBOBOX class: simple, drop-down and drop-down-list combo boxes, made of an EDIT
// child (id 1001) and a list (id 1000) that the application may reach and subclass as in
// Windows. The drop-down list is a popup window owned by the combo box.
#include "user/controls/control_common.h"
#include "user/dialog_internal.h"
#include "user/controls/control_messages.h"
#include "user/controls/list_box.h"

#include <algorithm>
#include <cstring>

namespace w16::controls {

namespace {

// Joins a list, an optional edit and a drawn button into one control. combo_box_proc keeps a Combo
// record per window and builds the children at WM_CREATE; the list holds the items and the
// selection, so most CB_ messages go on to it as LB_ messages. Notifications from the children
// return through WM_COMMAND and reach the parent as CBN_ codes. A dropped list holds the mouse
// capture, and combo_list_proc decides whether a click closes it through close_up. A sent message
// may destroy the combo box, so its record is fetched again before further use in many places.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;

struct Combo {
  HWND edit = 0;
  HWND list = 0;
  bool dropped = false;
  bool extended_ui = false;
  bool focus = false;        // the combo box (or its edit) has the focus
  // A count and not a flag, so that one change of text may happen inside another. While it is
  // above zero the edit's change notices are kept from the parent.
  int setting_text = 0;      // the combo box itself is changing the edit's text
  // Holds only until on_create works it out from the font.
  int field_height = 24;
  // The list's share alone; the height a caller sees for the whole dropped control is this plus
  // field_height.
  int drop_height = 100;
  // The selection to return to when the dropped list is cancelled; -1 is no selection.
  int sel_on_drop = -1;
};

StateTable<Combo>& combos() {
  static StateTable<Combo> table;
  return table;
}

// The low two bits tell simple, drop-down and drop-down list apart.
UINT kind(HWND hwnd) { return UINT(style_of(hwnd) & 3); }

int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT client_of(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

RECT button_rect(HWND hwnd, const Combo& c) {
  RECT rc = client_of(hwnd);
  return {int16_t(rc.right - button_width()), 0, rc.right, int16_t(c.field_height)};
}

RECT field_rect(HWND hwnd, const Combo& c) {
  RECT rc = client_of(hwnd);
  // A simple combo box has no button, so its field takes the full width. Otherwise, with a client
  // area 100 wide and a button of 16, the button begins at 84 and the field ends at 82.
  int right = kind(hwnd) == CBS_SIMPLE ? rc.right : rc.right - button_width() - 2;
  return {0, 0, int16_t(right), int16_t(c.field_height)};
}

std::string list_text(HWND list, int i) {
  // LB_GETCURSEL gives a negative value when nothing is selected, so callers may pass its result
  // straight in and get an empty text.
  if (i < 0) return {};
  int len = int(SendMessage(list, LB_GETTEXTLEN, WPARAM(i), 0));
  if (len < 0) return {};
  // Leaves room for the terminator and for a pointer-sized value, because a list that keeps no
  // strings answers LB_GETTEXT with the item's data. The text is then cut at its first zero byte.
  std::string s(size_t(len) + sizeof(uintptr_t) + 1, '\0');
  SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(s.data()));
  s.resize(strnlen(s.c_str(), s.size()));
  return s;
}

void set_edit_text(HWND hwnd, Combo& c, const std::string& text) {
  if (!c.edit) return;
  // The edit notifies during SetWindowText. Without the count the parent would hear CBN_EDITCHANGE
  // for text the user did not type.
  ++c.setting_text;
  SetWindowText(c.edit, text.c_str());
  // The count is lowered through a fresh lookup, as the old reference may point to a record that
  // has gone.
  if (Combo* again = combos().get(hwnd)) {
    --again->setting_text;
    if (again->focus) SendMessage(again->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
}

// The list's selection shows in the edit or the field.
void show_selection(HWND hwnd, Combo& c) {
  int sel = int(SendMessage(c.list, LB_GETCURSEL, 0, 0));
  if (c.edit) set_edit_text(hwnd, c, list_text(c.list, sel));
  else InvalidateRect(hwnd, nullptr, FALSE);
}

// Owner-drawn lists keep strings only when CBS_HASSTRINGS asks for it; type-ahead relies on this.
bool has_strings(HWND hwnd) {
  DWORD s = style_of(hwnd);
  return !(s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || (s & CBS_HASSTRINGS);
}

void drop(HWND hwnd, Combo& c) {
  if (c.dropped || kind(hwnd) == CBS_SIMPLE) return;
  // Sent before the list shows, so the parent can fill it at this moment. The selection is noted
  // afterwards and so includes what the parent did.
  notify_parent(hwnd, CBN_DROPDOWN);
  Combo* again = combos().get(hwnd);
  if (!again) return;
  c.sel_on_drop = int(SendMessage(c.list, LB_GETCURSEL, 0, 0));
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int width = wr.right - wr.left;
  int height = std::max(c.drop_height, 20);
  int y = wr.bottom;
  // Without room below, the list opens above. On a screen 480 high, a box from 426 to 450 with a
  // list of 100 would reach 550, so the list goes to 326; it never starts above 0.
  if (y + height > GetSystemMetrics(SM_CYSCREEN)) y = std::max(0, wr.top - height);
  SetWindowPos(c.list, HWND_TOP, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  c.dropped = true;
  // With the capture, clicks outside the list arrive at it too, which is how combo_list_proc can
  // close it.
  SetCapture(c.list);
}

void close_up(HWND hwnd, Combo& c, bool ok) {
  if (!c.dropped) return;
  // Cleared first, so that a second call caused by the steps below returns at once.
  c.dropped = false;
  if (GetCapture() == c.list) ReleaseCapture();
  ShowWindow(c.list, SW_HIDE);
  if (!ok) {
    int now = int(SendMessage(c.list, LB_GETCURSEL, 0, 0));
    // Cancelling puts back the selection from before the drop and shows it again, but only if it
    // moved.
    if (now != c.sel_on_drop) {
      SendMessage(c.list, LB_SETCURSEL, WPARAM(c.sel_on_drop), 0);
      show_selection(hwnd, c);
    }
  }
  // The parent first hears how the choice ended and then that the list closed. Either notice may
  // destroy the combo box, hence the lookup after each.
  notify_parent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!combos().get(hwnd)) return;
  notify_parent(hwnd, CBN_CLOSEUP);
  if (Combo* again = combos().get(hwnd)) {
    if (again->edit && again->focus) SendMessage(again->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

// Moves the selection by the keyboard without dropping the list.
void step_selection(HWND hwnd, Combo& c, UINT vk) {
  int n = int(SendMessage(c.list, LB_GETCOUNT, 0, 0));
  if (n <= 0) return;
  int cur = int(SendMessage(c.list, LB_GETCURSEL, 0, 0));
  int to = cur;
  switch (vk) {
    // With nothing selected, an arrow key in either direction picks the first item.
    case VK_UP: case VK_LEFT: to = cur < 0 ? 0 : cur - 1; break;
    case VK_DOWN: case VK_RIGHT: to = cur < 0 ? 0 : cur + 1; break;
    case VK_PRIOR: to = cur - 8; break;
    case VK_NEXT: to = cur + 8; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
  }
  // Keeps the target inside the list: from item 3 of 5, page down asks for 11 and gets 4.
  to = std::clamp(to, 0, n - 1);
  if (to == cur) return;
  SendMessage(c.list, LB_SETCURSEL, WPARAM(to), 0);
  show_selection(hwnd, c);
  if (combos().get(hwnd)) notify_parent(hwnd, CBN_SELCHANGE);
}

void paint(HWND hwnd, HDC dc) {
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_EDIT);
  // Read now because the owner may have set a text colour on the DC while answering; it is used
  // below for the plain, enabled field.
  COLORREF text_color = GetTextColor(dc);
  // The owner answered WM_CTLCOLOR; the combo box may be gone since.
  Combo* found = combos().get(hwnd);
  if (!found || kind(hwnd) == CBS_SIMPLE) return;
  Combo& c = *found;
  RECT field = field_rect(hwnd, c);
  // Only a drop-down list draws its own field. In a drop-down combo box the edit is a window and
  // paints itself.
  if (!c.edit) {
    FillRect(dc, &field, back);
    frame_rect(dc, field, COLOR_WINDOWFRAME);
    RECT in = field;
    InflateRect(&in, -2, -2);
    int sel = int(SendMessage(c.list, LB_GETCURSEL, 0, 0));
    DWORD s = style_of(hwnd);
    if (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = UINT(GetWindowWord(hwnd, GWW_ID));
      // With no selection this is -1 turned unsigned, and the item data below is 0.
      dis.itemID = UINT(sel);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = c.focus ? (ODS_SELECTED | ODS_FOCUS) : 0;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = in;
      dis.itemData = sel >= 0 ? uintptr_t(SendMessage(c.list, LB_GETITEMDATA, WPARAM(sel), 0)) : 0;
      SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
    } else {
      std::string text = list_text(c.list, sel);
      if (!combos().get(hwnd)) return;
      SelectObject(dc, control_font(hwnd));
      SetBkMode(dc, TRANSPARENT);
      // The field is highlighted only while the list is closed.
      if (c.focus && !c.dropped) {
        FillRect(dc, &in, system_brush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(dc, IsWindowEnabled(hwnd) ? text_color : GetSysColor(COLOR_GRAYTEXT));
      }
      RECT t = in;
      t.left = int16_t(t.left + 1);
      DrawText(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      if (c.focus && !c.dropped) DrawFocusRect(dc, &in);
    }
  }
  // The list and the owner were asked to draw the field; the combo box may be gone since.
  if (!combos().get(hwnd)) return;
  // The drop-down button: a grey box with the arrow.
  RECT b = button_rect(hwnd, c);
  fill_rect(dc, b, COLOR_BTNFACE);
  frame_rect(dc, b, COLOR_WINDOWFRAME);
  int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  HBRUSH arrow = system_brush(COLOR_BTNTEXT);
  for (int i = 0; i < 4; ++i) {
    // Four rows, each a pixel shorter at both ends: 7, 5, 3 and 1 wide, which makes a triangle
    // pointing down.
    RECT line{int16_t(cx - 3 + i), int16_t(cy - 2 + i), int16_t(cx + 4 - i), int16_t(cy - 1 + i)};
    FillRect(dc, &line, arrow);
  }
}

// Places the edit over the field, and in a simple combo box gives the list whatever height is left
// below, never less than 0.
void layout(HWND hwnd, Combo& c) {
  RECT rc = client_of(hwnd);
  if (c.edit) {
    RECT f = field_rect(hwnd, c);
    MoveWindow(c.edit, 0, 0, f.right, c.field_height, TRUE);
  }
  if (kind(hwnd) == CBS_SIMPLE && c.list)
    MoveWindow(c.list, 0, c.field_height, rc.right, std::max(0, rc.bottom - c.field_height), TRUE);
}

// One handler per message. Each looks its state up again after anything that can send a
// message, since the combo box may be gone by then.

LRESULT on_create(HWND hwnd, Combo* c, const CREATESTRUCT& cs) {
  const DWORD s = style_of(hwnd);
  // Eight pixels more than the font height: a font of 16 gives a field of 24.
  c->field_height = control_font_height(hwnd) + 8;
  HINSTANCE inst = cs.hInstance;
  // LBS_NOINTEGRALHEIGHT keeps the list at the exact height asked for instead of rounding it to
  // whole rows.
  DWORD list_style = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT;
  if (s & CBS_DISABLENOSCROLL) list_style |= LBS_DISABLENOSCROLL;
  if (kind(hwnd) != CBS_DROPDOWNLIST) {
    DWORD es = WS_CHILD | WS_VISIBLE | WS_BORDER;
    if (s & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
    if (s & CBS_OEMCONVERT) es |= ES_OEMCONVERT;
    c->edit = CreateWindow("EDIT", "", es, 0, 0, 10, c->field_height, hwnd, HMENU(kEditId),
                           inst, nullptr);
  }
  if (!(c = combos().get(hwnd))) return -1;
  if (kind(hwnd) == CBS_SIMPLE) {
    c->list = CreateWindow("ComboLBox", "", WS_CHILD | WS_VISIBLE | list_style, 0,
                           c->field_height, cs.cx, std::max(0, cs.cy - c->field_height),
                           hwnd, HMENU(kListId), inst, reinterpret_cast<LPVOID>(uintptr_t(hwnd)));
  } else {
    // The height given at creation covers field and list: 124 with a field of 24 leaves 100 for
    // the list.
    c->drop_height = std::max(0, cs.cy - c->field_height);
    // A popup may reach past the edges of the combo box and its parent, which a child could not.
    c->list = CreateWindow("ComboLBox", "", WS_POPUP | list_style, 0, 0, cs.cx,
                           c->drop_height, hwnd, 0, inst,
                           reinterpret_cast<LPVOID>(uintptr_t(hwnd)));
  }
  // Answering -1 to WM_CREATE makes the creation of the combo box fail.
  if (!(c = combos().get(hwnd)) || !c->list) return -1;
  // Gives the list its way back: combo_list_proc finds the record through this handle.
  list_set_combo(c->list, hwnd);
  // The window shrinks to its field. The new height equals field_height, so on_window_pos_changing
  // leaves drop_height alone.
  if (kind(hwnd) != CBS_SIMPLE)
    SetWindowPos(hwnd, 0, 0, 0, cs.cx, c->field_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if ((c = combos().get(hwnd))) layout(hwnd, *c);
  return 0;
}

// A drop-down combo box is as tall as its field; the height a caller gives when it sizes
// the box is the field and the dropped list together, as at creation.
LRESULT on_window_pos_changing(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  if (wp && kind(hwnd) != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE) && wp->cy != c.field_height) {
    // Sizing to 124 with a field of 24 sets the list to 100 and the window to 24. A height below
    // the field's is only raised to it, and the list keeps its own.
    if (wp->cy > c.field_height) {
      c.drop_height = wp->cy - c.field_height;
      // The hidden list takes its height now: a selection made before the list drops
      // scrolls it by the rows that will show, not by a list of no height.
      if (c.list && !c.dropped) {
        RECT lr;
        GetWindowRect(c.list, &lr);
        SetWindowPos(c.list, 0, 0, 0, lr.right - lr.left, c.drop_height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    wp->cy = int16_t(c.field_height);
  }
  return DefWindowProc(hwnd, WM_WINDOWPOSCHANGING, wParam, lParam);
}

LRESULT dialog_code(const Combo& c, LPARAM lParam) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // The message pointer can be null, when a caller asks for the code without a key in hand.
  auto* m = reinterpret_cast<MSG*>(lParam);
  // While the list is down every key is the list's: none moves the dialog's focus or
  // presses its buttons.
  if (c.dropped && m && m->message == WM_KEYDOWN) code |= DLGC_WANTALLKEYS;
  return code;
}

// The font goes to the edit and the list too.
LRESULT on_set_font(HWND hwnd, Combo* c, WPARAM wParam, LPARAM lParam) {
  take_font(hwnd, wParam);
  if (c->edit) SendMessage(c->edit, WM_SETFONT, wParam, lParam);
  if ((c = combos().get(hwnd)) && c->list) SendMessage(c->list, WM_SETFONT, wParam, lParam);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_enable(HWND hwnd, Combo* c, WPARAM wParam) {
  if (c->edit) EnableWindow(c->edit, BOOL(wParam));
  if ((c = combos().get(hwnd)) && c->list) EnableWindow(c->list, BOOL(wParam));
  InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_set_focus(HWND hwnd, Combo* c) {
  // The focus goes on to the edit, whose EN_SETFOCUS then sets the focus flag and tells the
  // parent.
  if (c->edit) {
    SetFocus(c->edit);
    return 0;
  }
  user::dialog_focus_moved(hwnd);
  if (!(c = combos().get(hwnd))) return 0;
  if (!c->focus) {
    c->focus = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, CBN_SETFOCUS);
  }
  return 0;
}

LRESULT on_kill_focus(HWND hwnd, Combo* c, WPARAM wParam) {
  HWND to = HWND(wParam);
  // Focus moving to the combo box's own list is no loss. With an edit, EN_KILLFOCUS does this work
  // instead.
  if (c->edit || to == c->list) return 0;
  if (c->dropped) close_up(hwnd, *c, false);
  if (!(c = combos().get(hwnd))) return 0;
  c->focus = false;
  InvalidateRect(hwnd, nullptr, FALSE);
  notify_parent(hwnd, CBN_KILLFOCUS);
  return 0;
}

// What the edit tells the combo box, told on to the parent as the combo box's own.
void edit_notified(HWND hwnd, Combo* c, int code) {
  switch (code) {
    case EN_CHANGE:
      if (!c->setting_text) notify_parent(hwnd, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!c->setting_text) notify_parent(hwnd, CBN_EDITUPDATE);
      break;
    case EN_SETFOCUS:
      // The flag guards against a second CBN_SETFOCUS when the edit reports focus again.
      if (!c->focus) {
        c->focus = true;
        SendMessage(c->edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        notify_parent(hwnd, CBN_SETFOCUS);
      }
      break;
    case EN_KILLFOCUS:
      // The list closes first, so the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
      if (c->dropped) close_up(hwnd, *c, false);
      if ((c = combos().get(hwnd)) && c->focus) {
        c->focus = false;
        notify_parent(hwnd, CBN_KILLFOCUS);
      }
      break;
    case EN_ERRSPACE:
      notify_parent(hwnd, CBN_ERRSPACE);
      break;
  }
}

void list_notified(HWND hwnd, Combo& c, int code) {
  switch (code) {
    case LBN_SELCHANGE:
      // The field is brought up to date before the parent hears of the change.
      show_selection(hwnd, c);
      if (combos().get(hwnd)) notify_parent(hwnd, CBN_SELCHANGE);
      break;
    case LBN_DBLCLK:
      notify_parent(hwnd, CBN_DBLCLK);
      break;
    case LBN_ERRSPACE:
      notify_parent(hwnd, CBN_ERRSPACE);
      break;
  }
}

LRESULT on_command(HWND hwnd, Combo* c, LPARAM lParam) {
  HWND from = HWND(LOWORD(lParam));
  // The code is signed, so that negative ones such as LBN_ERRSPACE match their constants.
  int code = int(int16_t(HIWORD(lParam)));
  // The test for a handle stops a message with a null sender from matching an edit that does not
  // exist.
  if (from == c->edit && c->edit) edit_notified(hwnd, c, code);
  else if (from == c->list && c->list) list_notified(hwnd, *c, code);
  return 0;
}

void toggle_drop(HWND hwnd, Combo& c) {
  // Closing by the button or by a toggle key accepts the current selection; it does not cancel.
  if (c.dropped) close_up(hwnd, c, true);
  else drop(hwnd, c);
}

LRESULT on_button_down(HWND hwnd, Combo* c, LPARAM lParam) {
  if (kind(hwnd) == CBS_SIMPLE) return 0;
  POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  RECT b = button_rect(hwnd, *c);
  // Beside an edit only the button drops the list; in a drop-down list a click anywhere in the
  // field does.
  if (kind(hwnd) == CBS_DROPDOWN && !PtInRect(&b, p)) return 0;
  if (GetFocus() != (c->edit ? c->edit : hwnd)) SetFocus(c->edit ? c->edit : hwnd);
  if (!(c = combos().get(hwnd))) return 0;
  toggle_drop(hwnd, *c);
  return 0;
}

LRESULT on_sys_key_down(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
  if (wParam == VK_DOWN || wParam == VK_UP) {
    toggle_drop(hwnd, c);
    return 0;
  }
  return DefWindowProc(hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT on_key_down(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
  // F4 toggles in either mode. With the extended interface, the down key opens a closed list where
  // it would otherwise step the selection.
  if (wParam == VK_F4 || (c.extended_ui && wParam == VK_DOWN && !c.dropped)) {
    toggle_drop(hwnd, c);
    return 0;
  }
  if (c.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    close_up(hwnd, c, wParam == VK_RETURN);
    return 0;
  }
  if (c.dropped) {
    // Other keys move within the dropped list, which handles them itself.
    SendMessage(c.list, WM_KEYDOWN, wParam, lParam);
    return 0;
  }
  step_selection(hwnd, c, wParam);
  return 0;
}

// Type-ahead on the first letter, where there is no edit.
LRESULT on_char(HWND hwnd, Combo* c, WPARAM wParam) {
  if (c->edit || wParam < ' ') return 0;
  int n = int(SendMessage(c->list, LB_GETCOUNT, 0, 0));
  int cur = int(SendMessage(c->list, LB_GETCURSEL, 0, 0));
  char want = to_lower_ansi(char(wParam));
  for (int k = 1; has_strings(hwnd) && k <= n; ++k) {
    // Starts after the current item and wraps round to it last: with item 2 of 4 selected the
    // order is 3, 0, 1, 2. Adding n keeps the value from going negative, and with no selection the
    // search starts at 0.
    int i = (cur + k + n) % n;
    std::string t = list_text(c->list, i);
    if (!t.empty() && to_lower_ansi(t[0]) == want) {
      SendMessage(c->list, LB_SETCURSEL, WPARAM(i), 0);
      if ((c = combos().get(hwnd))) show_selection(hwnd, *c);
      notify_parent(hwnd, CBN_SELCHANGE);
      break;
    }
  }
  return 0;
}

// The edit takes the text; without one the list selects the item of that text.
LRESULT set_text(HWND hwnd, Combo& c, LPARAM lParam) {
  if (c.edit) {
    set_edit_text(hwnd, c, lParam ? reinterpret_cast<const char*>(lParam) : "");
    return TRUE;
  }
  // Starting from -1 searches the whole list. If no item matches, the selection stays as it was.
  int i = int(SendMessage(c.list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam));
  if (i < 0) return CB_ERR;
  SendMessage(c.list, LB_SETCURSEL, WPARAM(i), 0);
  InvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

LRESULT get_text(const Combo& c, WPARAM wParam, LPARAM lParam) {
  if (c.edit) return SendMessage(c.edit, WM_GETTEXT, wParam, lParam);
  if (!wParam || !lParam) return 0;
  std::string t = list_text(c.list, int(SendMessage(c.list, LB_GETCURSEL, 0, 0)));
  // One byte is kept for the terminator: a buffer of 5 takes "Mond" from "Monday", and the result
  // is 4.
  size_t n = std::min(t.size(), size_t(wParam) - 1);
  memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
  reinterpret_cast<char*>(lParam)[n] = 0;
  return LRESULT(n);
}

LRESULT get_text_length(const Combo& c) {
  if (c.edit) return SendMessage(c.edit, WM_GETTEXTLENGTH, 0, 0);
  return LRESULT(list_text(c.list, int(SendMessage(c.list, LB_GETCURSEL, 0, 0))).size());
}

LRESULT reset_content(HWND hwnd, Combo* c) {
  SendMessage(c->list, LB_RESETCONTENT, 0, 0);
  if ((c = combos().get(hwnd))) {
    // The edit keeps its text when the list is emptied, so it is cleared separately.
    if (c->edit) set_edit_text(hwnd, *c, "");
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  return CB_OKAY;
}

// A selection made through the list, then shown in the field.
LRESULT select_in_list(HWND hwnd, Combo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = SendMessage(c->list, msg, wParam, lParam);
  // LB_SETCURSEL with -1 clears the selection yet returns an error value, so the field is
  // refreshed after it in any case. A failed LB_SELECTSTRING leaves the field alone.
  if ((msg == LB_SETCURSEL || r >= 0) && (c = combos().get(hwnd))) show_selection(hwnd, *c);
  return r;
}

LRESULT dropped_control_rect(HWND hwnd, const Combo& c, LPARAM lParam) {
  if (!lParam) return CB_ERR;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Gives the area with the list down, whether or not it is down now: a top of 10, a field of 24
  // and a list of 100 end at 134.
  if (kind(hwnd) != CBS_SIMPLE) wr.bottom = int16_t(wr.top + c.field_height + c.drop_height);
  *reinterpret_cast<RECT*>(lParam) = wr;
  return CB_OKAY;
}

// Index -1 is the field's height; any other the list's items'.
LRESULT set_item_height(HWND hwnd, Combo* c, WPARAM wParam, LPARAM lParam) {
  if (int16_t(wParam) != -1) return SendMessage(c->list, LB_SETITEMHEIGHT, wParam, lParam);
  int h = int(int16_t(LOWORD(lParam)));
  if (h <= 0 || h > 255) return CB_ERR;
  // Two pixels are added for the field and taken off again by CB_GETITEMHEIGHT, so a caller that
  // sets 20 reads back 20.
  c->field_height = h + 2;
  if (kind(hwnd) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, c->field_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if ((c = combos().get(hwnd))) layout(hwnd, *c);
  return CB_OKAY;
}

// Messages the edit answers, where there is one.
LRESULT to_edit(const Combo& c, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Gives an error only if there is no edit; otherwise the result is TRUE whatever the edit
  // returned.
  if (!c.edit) return CB_ERR;
  SendMessage(c.edit, msg, wParam, lParam);
  return TRUE;
}

}  // namespace

// The list of a combo box: the dropped-down list ends on a click.
LRESULT combo_list_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = list_combo(hwnd);
  Combo* c = combos().get(combo);
  // A closed list, or that of a simple combo box, behaves as an ordinary list box, except that a
  // click does not activate its window.
  if (!c || !c->dropped) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return list_box_proc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      // A press outside the list reaches it through the capture and cancels the drop.
      if (!PtInRect(&rc, p)) {
        close_up(combo, *c, false);
        return 0;
      }
      // A double click is handed on as a plain press, so its second half selects like the first.
      return list_box_proc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    }
    case WM_LBUTTONUP: {
      // The rectangle and the point are taken before list_box_proc runs, as its notifications may
      // destroy the list.
      RECT rc;
      GetClientRect(hwnd, &rc);
      POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
      list_box_proc(hwnd, msg, wParam, lParam);
      if ((c = combos().get(combo)) && c->dropped) {
        // Releasing over the list accepts the selection. Released elsewhere, the list stays down
        // and takes the capture again, so that the next click still comes here.
        if (PtInRect(&rc, p)) close_up(combo, *c, true);
        else SetCapture(hwnd);
      }
      return 0;
    }
  }
  return list_box_proc(hwnd, msg, wParam, lParam);
}

LRESULT combo_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    combos().make(hwnd);
    // The scroll-bar styles are meant for the list: the combo's own frame shows none.
    SetWindowLong(hwnd, GWL_STYLE, LONG(style_of(hwnd) & ~(WS_VSCROLL | WS_HSCROLL)));
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Combo* c = combos().get(hwnd);
  if (!c) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: return on_create(hwnd, c, *reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY:
      // A popup list is not among the combo box's children and is destroyed here; the list of a
      // simple combo box goes with its parent.
      if (c->list && !(GetWindowLong(c->list, GWL_STYLE) & WS_CHILD)) DestroyWindow(c->list);
      return 0;
    case WM_NCDESTROY:
      combos().drop(hwnd);
      forget_control_font(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE:
      layout(hwnd, *c);
      return 0;
    case WM_WINDOWPOSCHANGING: return on_window_pos_changing(hwnd, *c, wParam, lParam);
    case WM_GETDLGCODE: return dialog_code(*c, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_control(hwnd, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SETFONT: return on_set_font(hwnd, c, wParam, lParam);
    case WM_GETFONT: return font_given(hwnd);
    case WM_ENABLE: return on_enable(hwnd, c, wParam);
    case WM_SETFOCUS: return on_set_focus(hwnd, c);
    case WM_KILLFOCUS: return on_kill_focus(hwnd, c, wParam);
    case WM_COMMAND: return on_command(hwnd, c, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return on_button_down(hwnd, c, lParam);
    case WM_SYSKEYDOWN: return on_sys_key_down(hwnd, *c, wParam, lParam);
    case WM_KEYDOWN: return on_key_down(hwnd, *c, wParam, lParam);
    case WM_CHAR: return on_char(hwnd, c, wParam);
    case WM_SETTEXT: return set_text(hwnd, *c, lParam);
    case WM_GETTEXT: return get_text(*c, wParam, lParam);
    case WM_GETTEXTLENGTH: return get_text_length(*c);
    case WM_CUT: case WM_COPY: case WM_PASTE: case WM_CLEAR: case WM_UNDO:
      return c->edit ? SendMessage(c->edit, msg, wParam, lParam) : 0;
    case WM_MEASUREITEM: case WM_DRAWITEM: case WM_DELETEITEM: case WM_COMPAREITEM:
      // The list sends these to the combo box as its owner. They go on with the combo box's own id
      // in wParam, so the application can tell which control is meant.
      return SendMessage(GetParent(hwnd), msg, WPARAM(GetWindowWord(hwnd, GWW_ID)), lParam);

    case CB_GETEDITSEL: return c->edit ? SendMessage(c->edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return to_edit(*c, EM_SETSEL, 0, lParam);
    case CB_LIMITTEXT: return to_edit(*c, EM_LIMITTEXT, wParam, 0);
    case CB_ADDSTRING: return SendMessage(c->list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessage(c->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return SendMessage(c->list, LB_DELETESTRING, wParam, lParam);
    case CB_DIR: return SendMessage(c->list, LB_DIR, wParam, lParam);
    case CB_GETCOUNT: return SendMessage(c->list, LB_GETCOUNT, wParam, lParam);
    case CB_GETCURSEL: return SendMessage(c->list, LB_GETCURSEL, wParam, lParam);
    case CB_GETLBTEXT: return SendMessage(c->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(c->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessage(c->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(c->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return SendMessage(c->list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendMessage(c->list, LB_SETITEMDATA, wParam, lParam);
    case CB_RESETCONTENT: return reset_content(hwnd, c);
    case CB_SETCURSEL: return select_in_list(hwnd, c, LB_SETCURSEL, wParam, 0);
    case CB_SELECTSTRING: return select_in_list(hwnd, c, LB_SELECTSTRING, wParam, lParam);
    case CB_SHOWDROPDOWN:
      // Hiding the list by message counts as a cancel, so the selection returns to the one before
      // the drop.
      if (wParam) drop(hwnd, *c);
      else close_up(hwnd, *c, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped;
    case CB_GETDROPPEDCONTROLRECT: return dropped_control_rect(hwnd, *c, lParam);
    case CB_SETITEMHEIGHT: return set_item_height(hwnd, c, wParam, lParam);
    case CB_GETITEMHEIGHT:
      if (int16_t(wParam) == -1) return c->field_height - 2;
      return SendMessage(c->list, LB_GETITEMHEIGHT, wParam, lParam);
    case CB_SETEXTENDEDUI:
      c->extended_ui = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extended_ui;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Also answers false for a handle that has no combo box record.
bool combo_dropped(HWND combo) {
  Combo* c = combos().get(combo);
  return c && c->dropped;
}

}  // namespace w16::controls
