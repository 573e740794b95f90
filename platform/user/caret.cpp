// The caret. It belongs to one window at a time, starts hidden, shows when ShowCaret has
// been called as often as HideCaret (plus once), and blinks by inverting its pixels.
#include <w16/winuser.h>

#include "user/caret.h"
#include "user/message_queue.h"
#include "user/painting.h"
#include "user/screen.h"
#include "user/window.h"

namespace w16::user {

namespace {

struct Caret {
  HWND hwnd = 0;
  int width = 1, height = 1;
  bool gray = false;
  int x = 0, y = 0;
  int hidden = 1;       // HideCaret count; visible at 0
  bool drawn = false;   // inverted on the surface now
  // Set only when painting took a drawn caret off, so the end of painting restores nothing else.
  bool paint_hid = false;
  UINT blink_ms = 500;
  DWORD next = 0;
};

Caret& caret() {
  static Caret c;
  return c;
}

// DIFFERENCE with white turns each channel v into 1 - v, so a second call over the same pixels
// brings them back.
void invert() {
  Caret& c = caret();
  Window* w = find_window(c.hwnd);
  if (!w) return;
  Window* top = top_level_of(w);
  if (!top || !top->surface) return;
  Rect cs = client_in_surface(w);
  Region area(Rect{c.x, c.y, c.x + c.width, c.y + c.height}.offset(cs.left, cs.top));
  area.intersect(visible_region(w, true));
  if (area.empty()) return;
  cairo_surface_t* s = top->surface.get();
  cairo_t* cr = cairo_create(s);
  for (const Rect& r : area.rects()) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  double v = c.gray ? 0.5 : 1.0;
  cairo_set_source_rgb(cr, v, v, v);
  cairo_fill(cr);
  cairo_destroy(cr);
  screen_changed();
}

// Inverts only on a change of state, which keeps drawing and erasing paired. Erase before changing
// the position, size or window, since invert works from the current fields.
void set_drawn(bool on) {
  Caret& c = caret();
  if (c.drawn == on) return;
  invert();
  c.drawn = on;
}

}  // namespace

void caret_hide_for_paint(HWND hwnd) {
  Caret& c = caret();
  if (c.drawn && is_descendant(hwnd, c.hwnd)) {
    set_drawn(false);
    c.paint_hid = true;
  }
}

void caret_show_after_paint(HWND) {
  Caret& c = caret();
  if (c.paint_hid) {
    c.paint_hid = false;
    // A HideCaret made during the painting leaves the count above 0, and the caret then stays off.
    if (c.hidden == 0) set_drawn(true);
  }
}

DWORD caret_tick(DWORD t) {
  Caret& c = caret();
  if (!c.hwnd || c.hidden > 0 || !c.blink_ms) return 0;
  // The signed difference survives the clock's wrap: t = 5 and next = 0xFFFFFFFB give 10, so the
  // blink is due.
  if (int32_t(t - c.next) >= 0) {
    set_drawn(!c.drawn);
    c.next = t + c.blink_ms;
  }
  return c.next;
}

void caret_window_destroyed(HWND hwnd) {
  Caret& c = caret();
  if (c.hwnd != hwnd) return;
  UINT blink = c.blink_ms;
  // Resets without inverting, unlike DestroyCaret, as the window is going. The blink time outlives
  // the caret.
  c = Caret{};
  c.blink_ms = blink;
}

}  // namespace w16::user

using namespace w16::user;

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!find_window(hwnd)) return;
  // Erases the old caret while its window, place and size are still known.
  DestroyCaret();
  Caret& c = caret();
  c.hwnd = hwnd;
  c.gray = bitmap == 1;
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.hidden = 1;
  c.drawn = false;
  c.x = c.y = 0;
}

void DestroyCaret(void) {
  Caret& c = caret();
  if (!c.hwnd) return;
  set_drawn(false);
  UINT blink = c.blink_ms;
  c = Caret{};
  c.blink_ms = blink;
}

void ShowCaret(HWND hwnd) {
  Caret& c = caret();
  // A null hwnd means whichever window has the caret. Surplus calls are not saved up: the count
  // stops at 0.
  if (!c.hwnd || (hwnd && hwnd != c.hwnd) || c.hidden == 0) return;
  if (--c.hidden == 0) {
    set_drawn(true);
    c.next = now() + c.blink_ms;
  }
}

void HideCaret(HWND hwnd) {
  Caret& c = caret();
  if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return;
  // Only the step from 0 to 1 erases; deeper calls just count, and each needs its own ShowCaret.
  if (c.hidden++ == 0) set_drawn(false);
}

void SetCaretPos(int x, int y) {
  Caret& c = caret();
  if (!c.hwnd) return;
  bool was = c.drawn;
  set_drawn(false);
  c.x = x;
  c.y = y;
  // A shown caret reappears at once at the new place, even in the dark half of a blink, and gets a
  // full interval before the next one.
  if (was || c.hidden == 0) {
    set_drawn(true);
    c.next = now() + c.blink_ms;
  }
}

void GetCaretPos(LPPOINT pt) {
  if (pt) *pt = {int16_t(caret().x), int16_t(caret().y)};
}

void SetCaretBlinkTime(UINT ms) { caret().blink_ms = ms; }
UINT GetCaretBlinkTime(void) { return caret().blink_ms; }
