// The BUTTON class: push buttons, check boxes, radio buttons, group boxes, user buttons
// and owner-drawn buttons, in the Windows 3.1 look.
#include "user/controls/control_common.h"
#include "user/dialog_internal.h"
#include "user/controls/control_messages.h"

namespace w16::controls {

namespace {

// Draws and runs every BUTTON window from one Button record per window, kept in a table from
// WM_NCCREATE to WM_NCDESTROY. button_proc turns mouse and space bar input into tracking and
// pushed; a release that counts goes to click, which changes the check mark through BM_SETCHECK
// and then tells the parent. The low style bits choose among the drawing functions, both for
// WM_PAINT and for the immediate repaint after a change of state. Messages sent to the parent can
// destroy the button, so a record is looked up again where it is needed after them.
struct Button {
  UINT check = 0;        // BST_UNCHECKED, CHECKED or INDETERMINATE
  bool pushed = false;   // drawn pressed (BST_PUSHED)
  bool focus = false;
  // Differs from pushed while the mouse is held: dragging off the button clears pushed but leaves
  // tracking set, so dragging back presses it again.
  bool tracking = false; // the mouse or the space bar holds it
};

StateTable<Button>& buttons() {
  static StateTable<Button> table;
  return table;
}

// Read from the style at each call, since BM_SETSTYLE can turn one kind into another, as when a
// push button becomes the default one.
UINT kind(HWND hwnd) { return UINT(style_of(hwnd) & 0x0F); }

bool is_push(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON; }
bool is_check(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}
bool is_radio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

RECT client_of(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

// The parent does the drawing. SendMessage returns only when it has finished, so the structure can
// live on the stack.
void draw_owner(HWND hwnd, HDC dc, const Button& b, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = UINT(GetWindowWord(hwnd, GWW_ID));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focus ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = client_of(hwnd);
  SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, LPARAM(&dis));
}

// Measures the text first and then places it by hand, centred vertically whatever the format says.
// In a field 100 wide, centred text 40 wide runs from 30 to 70.
void draw_text_in(HWND hwnd, HDC dc, RECT rc, UINT format, bool focus_rect) {
  std::string text = window_text(hwnd);
  SelectObject(dc, control_font(hwnd));
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  // DT_CALCRECT rewrites the rectangle it is given, so it gets a copy and rc stays whole for the
  // placing below.
  RECT measure = rc;
  DrawText(dc, text.c_str(), int(text.size()), &measure, format | DT_CALCRECT);
  int w = measure.right - measure.left, h = measure.bottom - measure.top;
  RECT at = rc;
  if (format & DT_CENTER) at.left = int16_t(rc.left + (rc.right - rc.left - w) / 2);
  else if (format & DT_RIGHT) at.left = int16_t(rc.right - w);
  at.top = int16_t(rc.top + (rc.bottom - rc.top - h) / 2);
  at.right = int16_t(at.left + w);
  at.bottom = int16_t(at.top + h);
  // The alignment flags come off because the rectangle already sits where the text belongs.
  // DT_NOCLIP lets text larger than the field run over instead of being cut.
  DrawText(dc, text.c_str(), int(text.size()), &at, (format & ~(DT_VCENTER | DT_CENTER | DT_RIGHT)) | DT_NOCLIP);
  if (focus_rect && !text.empty()) {
    // The focus rectangle stands one pixel outside the text, cut back to rc so that it never
    // leaves the area given for the text.
    InflateRect(&at, 1, 1);
    IntersectRect(&at, &at, &rc);
    DrawFocusRect(dc, &at);
  }
}

void draw_push(HWND hwnd, HDC dc, const Button& b) {
  RECT rc = client_of(hwnd);
  bool def = kind(hwnd) == BS_DEFPUSHBUTTON;
  HBRUSH face = system_brush(COLOR_BTNFACE);
  FillRect(dc, &rc, face);
  // The black outline with its corners left out.
  HBRUSH frame = system_brush(COLOR_WINDOWFRAME);
  // A default push button has an outline two pixels thick, and everything inside moves in by the
  // same amount.
  int thick = def ? 2 : 1;
  for (int i = 0; i < thick; ++i) {
    // Each pass draws one line per side, the top and bottom ones from left + 1 to right - 1 and
    // the side ones from top + 1 to bottom - 1. That is what leaves the corner pixels in the face
    // colour.
    RECT t{int16_t(rc.left + 1), int16_t(rc.top + i), int16_t(rc.right - 1), int16_t(rc.top + i + 1)};
    FillRect(dc, &t, frame);
    t = {int16_t(rc.left + 1), int16_t(rc.bottom - 1 - i), int16_t(rc.right - 1), int16_t(rc.bottom - i)};
    FillRect(dc, &t, frame);
    t = {int16_t(rc.left + i), int16_t(rc.top + 1), int16_t(rc.left + i + 1), int16_t(rc.bottom - 1)};
    FillRect(dc, &t, frame);
    t = {int16_t(rc.right - 1 - i), int16_t(rc.top + 1), int16_t(rc.right - i), int16_t(rc.bottom - 1)};
    FillRect(dc, &t, frame);
  }
  RECT in{int16_t(rc.left + thick), int16_t(rc.top + thick), int16_t(rc.right - thick),
          int16_t(rc.bottom - thick)};
  HBRUSH light = system_brush(COLOR_BTNHIGHLIGHT), shadow = system_brush(COLOR_BTNSHADOW);
  // A pressed button has a single shadow line at the top and left and no highlight, so it looks
  // sunk.
  if (b.pushed) {
    RECT t{in.left, in.top, in.right, int16_t(in.top + 1)};
    FillRect(dc, &t, shadow);
    t = {in.left, in.top, int16_t(in.left + 1), in.bottom};
    FillRect(dc, &t, shadow);
  } else {
    // The raised edge is two pixels deep. The second pass shortens the light lines by one and
    // starts the dark ones one further in, so they meet on a slant; the shadow is drawn last and
    // takes the shared corner pixels.
    for (int i = 0; i < 2; ++i) {
      RECT t{in.left, int16_t(in.top + i), int16_t(in.right - i), int16_t(in.top + i + 1)};
      FillRect(dc, &t, light);
      t = {int16_t(in.left + i), in.top, int16_t(in.left + i + 1), int16_t(in.bottom - i)};
      FillRect(dc, &t, light);
      t = {int16_t(in.left + i), int16_t(in.bottom - 1 - i), in.right, int16_t(in.bottom - i)};
      FillRect(dc, &t, shadow);
      t = {int16_t(in.right - 1 - i), int16_t(in.top + i), int16_t(in.right - i), in.bottom};
      FillRect(dc, &t, shadow);
    }
  }
  RECT text = in;
  InflateRect(&text, -2, -2);
  // The text moves with the face, one pixel right and down while pressed.
  if (b.pushed) OffsetRect(&text, 1, 1);
  // Must precede draw_text_in, which replaces this colour with grey when the button is disabled.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  draw_text_in(hwnd, dc, text, DT_CENTER | DT_SINGLELINE, b.focus);
}

void draw_check_or_radio(HWND hwnd, HDC dc) {
  RECT rc = client_of(hwnd);
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_BTN);
  FillRect(dc, &rc, back);
  // The owner answered WM_CTLCOLOR; the button may be gone since.
  const Button* found = buttons().get(hwnd);
  if (!found) return;
  const Button& b = *found;
  constexpr int kBox = 12;
  bool left_text = style_of(hwnd) & BS_LEFTTEXT;
  // Centres the 12-pixel box: in a client area 20 high it starts at 4.
  int top = rc.top + (rc.bottom - rc.top - kBox) / 2;
  int x = left_text ? rc.right - kBox : rc.left;
  RECT box{int16_t(x), int16_t(top), int16_t(x + kBox), int16_t(top + kBox)};
  HBRUSH black = system_brush(COLOR_WINDOWFRAME);
  if (is_radio(kind(hwnd))) {
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ old_brush = SelectObject(dc, b.pushed ? system_brush(COLOR_BTNFACE) : system_brush(COLOR_WINDOW));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    // The dot is inset by 3 on each side, which leaves 6 of the 12 pixels.
    if (b.check) {
      SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Ellipse(dc, box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
  } else {
    FillRect(dc, &box, b.pushed ? system_brush(COLOR_BTNFACE) : system_brush(COLOR_WINDOW));
    FrameRect(dc, &box, black);
    // Tested before the plain check because the indeterminate value is nonzero too and would
    // otherwise be drawn as a cross.
    if (b.check == BST_INDETERMINATE) {
      RECT in = box;
      InflateRect(&in, -2, -2);
      FillRect(dc, &in, system_brush(COLOR_BTNSHADOW));
    } else if (b.check) {
      HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
      // LineTo leaves out its end point. In a box from 0 to 12 the strokes cover (1,1) to (10,10)
      // and (10,1) to (1,10), just inside the frame.
      MoveTo(dc, box.left + 1, box.top + 1);
      LineTo(dc, box.right - 1, box.bottom - 1);
      MoveTo(dc, box.right - 2, box.top + 1);
      LineTo(dc, box.left, box.bottom - 1);
      SelectObject(dc, old_pen);
    }
  }
  RECT text = rc;
  if (left_text) text.right = int16_t(box.left - 4);
  else text.left = int16_t(box.right + 4);
  draw_text_in(hwnd, dc, text, DT_SINGLELINE | (left_text ? DT_RIGHT : DT_LEFT), b.focus);
}

void draw_group(HWND hwnd, HDC dc) {
  RECT rc = client_of(hwnd);
  HBRUSH back = parent_color(hwnd, dc, CTLCOLOR_BTN);
  SelectObject(dc, control_font(hwnd));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The top line runs through the middle of the caption: with a text height of 16 it lies 8 pixels
  // down. The font has to be selected before the metrics are read.
  RECT frame{rc.left, int16_t(rc.top + tm.tmHeight / 2), rc.right, rc.bottom};
  FrameRect(dc, &frame, system_brush(COLOR_WINDOWFRAME));
  std::string text = window_text(hwnd);
  if (text.empty()) return;
  RECT t{int16_t(rc.left + 8), rc.top, rc.right, int16_t(rc.top + tm.tmHeight)};
  RECT measure = t;
  DrawText(dc, text.c_str(), int(text.size()), &measure, DT_SINGLELINE | DT_CALCRECT);
  // Two spare pixels on each side of the caption are filled with the background, which breaks the
  // frame line around the text.
  measure.left = int16_t(measure.left - 2);
  measure.right = int16_t(measure.right + 2);
  FillRect(dc, &measure, back);
  SetBkMode(dc, TRANSPARENT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_LEFT);
}

// The action matters only to owner-drawn buttons. A user button gets no drawing here: its parent
// is told by BN_PAINT.
void paint(HWND hwnd, HDC dc, Button& b, UINT action = ODA_DRAWENTIRE) {
  UINT k = kind(hwnd);
  if (k == BS_OWNERDRAW) return draw_owner(hwnd, dc, b, action);
  if (k == BS_USERBUTTON) {
    notify_parent(hwnd, BN_PAINT);
    return;
  }
  if (is_push(k)) return draw_push(hwnd, dc, b);
  if (k == BS_GROUPBOX) return draw_group(hwnd, dc);
  draw_check_or_radio(hwnd, dc);
}

// Draws at once instead of waiting for WM_PAINT, so a press shows immediately. A hidden button is
// skipped.
void repaint(HWND hwnd, UINT action = ODA_DRAWENTIRE) {
  Button* b = buttons().get(hwnd);
  if (!b || !IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  paint(hwnd, dc, *b, action);
  ReleaseDC(hwnd, dc);
}

void set_pushed(HWND hwnd, bool pushed) {
  Button* b = buttons().get(hwnd);
  // Leaving when nothing changes keeps a stream of mouse moves from repainting the button and
  // repeating BN_HILITE.
  if (!b || b->pushed == pushed) return;
  b->pushed = pushed;
  UINT k = kind(hwnd);
  if (k == BS_USERBUTTON) notify_parent(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
  repaint(hwnd, ODA_SELECT);
}

// Unchecks the other auto radio buttons of the button's group.
void check_in_group(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Back to the start of the group: the nearest earlier sibling with WS_GROUP.
  while (!(style_of(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The next sibling with WS_GROUP begins another group. With A (WS_GROUP), B, C and D
    // (WS_GROUP), a click on C walks back to A, unchecks A and B, and stops at D.
    if (h != first && (style_of(h) & WS_GROUP)) break;
    if (h == hwnd) continue;
    char cls[16];
    // The class is compared as well, since the low style bits mean something else in other window
    // classes.
    GetClassName(h, cls, sizeof cls);
    if (lstrcmpi(cls, "BUTTON") == 0 && (style_of(h) & 0x0F) == BS_AUTORADIOBUTTON)
      SendMessage(h, BM_SETCHECK, 0, 0);
  }
  SendMessage(hwnd, BM_SETCHECK, 1, 0);
}

// The check mark changes before BN_CLICKED goes out, so a parent that asks for it in its handler
// gets the new state. Kinds without an automatic style only notify.
void click(HWND hwnd) {
  Button* b = buttons().get(hwnd);
  if (!b) return;
  switch (kind(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, b->check ? 0 : 1, 0);
      break;
    case BS_AUTO3STATE:
      // Goes round unchecked, checked, indeterminate: 0, 1, 2, then 0 again.
      SendMessage(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      check_in_group(hwnd);
      break;
  }
  notify_parent(hwnd, BN_CLICKED);
}

bool mouse_inside(HWND hwnd, LPARAM lParam) {
  RECT rc = client_of(hwnd);
  // Under capture the mouse can be left of or above the button, so the coordinates are signed: a
  // low word of 0xFFFB is -5, not 65531.
  POINT p{int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
  return PtInRect(&rc, p);
}

}  // namespace

LRESULT button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    buttons().make(hwnd);
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  Button* b = buttons().get(hwnd);
  if (!b) return DefWindowProc(hwnd, msg, wParam, lParam);
  UINT k = kind(hwnd);
  switch (msg) {
    case WM_NCDESTROY:
      buttons().drop(hwnd);
      forget_control_font(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      if (is_push(k))
        return DLGC_BUTTON | (k == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      if (is_radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (k == BS_GROUPBOX) return DLGC_STATIC;
      if (k == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // A group box only frames other controls: the mouse goes through it to them.
      if (k == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
      // Reports the background as erased; the drawing functions fill what they need themselves.
      return 1;
    case WM_PAINT:
      return paint_control(hwnd, [&](HDC dc) { paint(hwnd, dc, *b); });
    case WM_SETTEXT:
      return set_text_and_repaint(hwnd, wParam, lParam);
    case WM_SETFONT:
      return set_font_and_repaint(hwnd, wParam, lParam);
    case WM_GETFONT:
      return font_given(hwnd);
    case WM_ENABLE:
      if (!wParam && k == BS_USERBUTTON) notify_parent(hwnd, BN_DISABLE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      user::dialog_focus_moved(hwnd);
      if (!(b = buttons().get(hwnd))) return 0;
      b->focus = true;
      repaint(hwnd, ODA_FOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Cleared before set_pushed, so that its repaint already draws the button without focus.
      // Losing the focus ends a press without a click.
      b->focus = false;
      if (b->tracking) {
        b->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        set_pushed(hwnd, false);
      }
      if ((b = buttons().get(hwnd))) repaint(hwnd, ODA_FOCUS);
      return 0;
    case WM_LBUTTONDBLCLK:
      // These kinds report the double click. The others fall through and take it as another press,
      // so two quick clicks on a check box count twice.
      if (is_radio(k) || k == BS_USERBUTTON || k == BS_OWNERDRAW) {
        notify_parent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (k == BS_GROUPBOX) return 0;
      // Capture brings the release here even when the mouse has left the button by then.
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!(b = buttons().get(hwnd))) return 0;
      b->tracking = true;
      set_pushed(hwnd, true);
      return 0;
    case WM_MOUSEMOVE:
      // The capture test keeps mouse moves from disturbing a press made with the space bar, which
      // takes no capture.
      if (b->tracking && GetCapture() == hwnd) set_pushed(hwnd, mouse_inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      // Tracking ends before the capture is released, and the button is drawn up before click runs
      // the parent's handler.
      b->tracking = false;
      bool inside = mouse_inside(hwnd, lParam);
      ReleaseCapture();
      set_pushed(hwnd, false);
      if (inside) click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      // Auto-repeat sends further key-down messages while the key is held; the tracking test
      // ignores them.
      if (wParam == VK_SPACE && !b->tracking && k != BS_GROUPBOX) {
        b->tracking = true;
        set_pushed(hwnd, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->tracking) {
        b->tracking = false;
        set_pushed(hwnd, false);
        click(hwnd);
      }
      return 0;
    case WM_CHAR:
      return 0;
    case WM_CANCELMODE:
      if (b->tracking) {
        b->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        set_pushed(hwnd, false);
      }
      return 0;
    case kButtonClick:
      if (k == BS_GROUPBOX) return 0;
      click(hwnd);
      return 0;
    case BM_GETCHECK:
      return b->check;
    case BM_SETCHECK: {
      // Radio buttons take any nonzero value as 1, and two-state boxes reduce 2 to 1; only the
      // three-state kinds keep the value as given.
      UINT value = wParam;
      if (is_radio(k)) value = value ? 1 : 0;
      else if (k != BS_3STATE && k != BS_AUTO3STATE && value > 1) value = 1;
      if (!is_check(k) && !is_radio(k)) return 0;
      if (b->check != value) {
        b->check = value;
        repaint(hwnd);
      }
      // A checked radio button is the one the tab key reaches in its group.
      if (is_radio(k)) {
        // Done even if the check did not change, so the tab stop follows the mark.
        DWORD s = style_of(hwnd);
        SetWindowLong(hwnd, GWL_STYLE, LONG(value ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP)));
      }
      return 0;
    }
    case BM_GETSTATE:
      return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
      // Changes only the look: tracking stays as it was, so this alone leads to no click.
      set_pushed(hwnd, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD s = style_of(hwnd);
      // Replaces the low five bits only; WS_GROUP, WS_TABSTOP and the other window styles survive.
      SetWindowLong(hwnd, GWL_STYLE, LONG((s & ~0x1FL) | (wParam & 0x1F)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace w16::controls
