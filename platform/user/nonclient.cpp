// The window frame, caption, caption boxes, menu bar area and window scroll bars, in the
// look of Windows 3.1.
//
// Frame widths: a sizing frame SM_CXFRAME (an outer line, the border band, an inner line);
// a dialog frame SM_CXDLGFRAME (an outer line and a band in the caption colour); a thin
// border one pixel. A caption is SM_CYCAPTION - 1 high, its last row the line under it,
// with the system-menu box on the left and the minimise and maximise boxes on the right,
// each a square as high as the caption. The menu bar comes below the caption, then the
// client area with the scroll bars on its right and bottom.
#include <w16/wingdi.h>
#include <w16/winuser.h>

#include "user/activation.h"
#include "user/menu_hooks.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/scroll_bar.h"
#include "user/system_colors.h"
#include "user/window.h"

#include <algorithm>

namespace w16::user {

namespace {

// A sizing frame wins over a dialog frame. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so
// the last test asks for WS_DLGFRAME without WS_BORDER; a window with a full caption gets a dialog
// frame only through WS_EX_DLGMODALFRAME.
bool has_dlg_frame(DWORD style, DWORD exstyle) {
  if (style & WS_THICKFRAME) return false;
  return (exstyle & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME;
}

// The desktop has no frame, and a minimised top-level window shows only its icon.
bool has_frame(const Window* w) { return w && w->parent && !(is_minimized(w) && is_top_level(w)); }

int menu_height_of(const Window* w, int width) {
  // In a child window `id_or_menu` holds the control's id, which must not be taken for a menu.
  // Without a bar_height hook there is no bar.
  if ((w->style & WS_CHILD) || !w->id_or_menu || !menu_hooks().bar_height) return 0;
  return menu_hooks().bar_height(w->hwnd, w->id_or_menu, width);
}

}  // namespace

// Works from styles alone, so AdjustWindowRectEx can use it before a window exists. The menu
// height is taken as given.
FrameMeasures frame_measures(DWORD style, DWORD exstyle, int menu_height) {
  FrameMeasures f;
  if (style & WS_THICKFRAME) {
    f.border_x = GetSystemMetrics(SM_CXFRAME);
    f.border_y = GetSystemMetrics(SM_CYFRAME);
  } else if (has_dlg_frame(style, exstyle)) {
    f.border_x = GetSystemMetrics(SM_CXDLGFRAME);
    f.border_y = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    f.border_x = GetSystemMetrics(SM_CXBORDER);
    f.border_y = GetSystemMetrics(SM_CYBORDER);
  }
  // Both bits of WS_CAPTION must be set; WS_BORDER or WS_DLGFRAME alone gives a border without a
  // caption.
  if ((style & WS_CAPTION) == WS_CAPTION) f.caption = GetSystemMetrics(SM_CYCAPTION) - 1;
  f.menu = menu_height;
  if (style & WS_VSCROLL) f.vscroll = GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) f.hscroll = GetSystemMetrics(SM_CYHSCROLL);
  return f;
}

// For callers that need borders, caption or scroll bar widths: it spares them the call to the menu
// hook, and its `menu` is 0 even when the window has a bar.
FrameMeasures frame_without_menu(const Window* w) {
  if (!has_frame(w)) return {};
  return frame_measures(w->style, w->exstyle, 0);
}

FrameMeasures frame_measures(const Window* w, int width) {
  if (!has_frame(w)) return {};
  FrameMeasures f = frame_measures(w->style, w->exstyle, 0);
  // The bar is measured in the width between the borders: 400 with borders of 4 leaves 392.
  // `width` is passed in because the caller may ask about a size that the window does not have
  // yet.
  f.menu = menu_height_of(w, width - 2 * f.border_x);
  return f;
}

Rect client_from_window(const Window* w, const Rect& r) {
  FrameMeasures f = frame_measures(w, r.width());
  // For a window of 200 by 100 at 0,0 with borders of 4, a caption of 19, no menu and a vertical
  // bar of 17, the client area is 4, 23, 179, 96.
  Rect c{r.left + f.border_x, r.top + f.border_y + f.caption + f.menu,
         r.right - f.border_x - f.vscroll, r.bottom - f.border_y - f.hscroll};
  // A window smaller than its own frame gets an empty client area, not an inverted one.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  // A window whose class has an icon shows that icon when minimised, and nothing of its
  // own: it has no client area to paint over it.
  if (is_minimized(w) && is_top_level(w) && w->cls->icon) c = {c.left, c.top, c.left, c.top};
  return c;
}

// This and the other box functions answer in window coordinates, with 0,0 at the window's outer
// corner, and give an empty Rect when the part is absent. Painting and hit testing share them, so
// a box is hit where it is drawn.
Rect sysmenu_box(const Window* w) {
  FrameMeasures f = frame_without_menu(w);
  if (!f.caption || !(w->style & WS_SYSMENU)) return {};
  // The last caption row is the line below it and belongs to no box: a caption of 19 gives boxes
  // of 18 by 18.
  int size = f.caption - 1;
  return {f.border_x, f.border_y, f.border_x + size, f.border_y + size};
}

Rect max_box(const Window* w) {
  FrameMeasures f = frame_without_menu(w);
  if (!f.caption || !(w->style & WS_MAXIMIZEBOX)) return {};
  int size = f.caption - 1;
  int right = w->rect.width() - f.border_x;
  return {right - size, f.border_y, right, f.border_y + size};
}

Rect min_box(const Window* w) {
  FrameMeasures f = frame_without_menu(w);
  if (!f.caption || !(w->style & WS_MINIMIZEBOX)) return {};
  int size = f.caption - 1;
  int right = w->rect.width() - f.border_x;
  // The minimise box moves left to make room for the maximise box. In a window 300 wide with
  // borders of 4 and boxes of 18, maximise covers 278 to 296 and minimise 260 to 278; alone,
  // minimise takes the outer place.
  if (w->style & WS_MAXIMIZEBOX) right -= size;
  return {right - size, f.border_y, right, f.border_y + size};
}

Rect menu_bar_rect(const Window* w) {
  FrameMeasures f = frame_measures(w, w->rect.width());
  if (!f.menu) return {};
  int top = f.border_y + f.caption;
  return {f.border_x, top, w->rect.width() - f.border_x, top + f.menu};
}

Rect scroll_bar_rect(const Window* w, int bar) {
  FrameMeasures f = frame_without_menu(w);
  // The bars are placed against the stored client rectangle, moved into window coordinates. Each
  // is as long as the client side it touches, which leaves a square free in the corner when both
  // are present.
  Rect c = w->client.offset(-w->rect.left, -w->rect.top);
  if (bar == SB_VERT && f.vscroll) return {c.right, c.top, c.right + f.vscroll, c.bottom};
  if (bar == SB_HORZ && f.hscroll) return {c.left, c.bottom, c.right, c.bottom + f.hscroll};
  return {};
}

// Goes from the outside in, apart from the client area, which is tested early. Later tests rely on
// earlier ones: once the borders are ruled out, a small y can be taken for the caption without
// looking at x.
LRESULT nc_hit_test(Window* w, POINT screen) {
  POINT o = window_origin(w);
  int x = screen.x - o.x, y = screen.y - o.y;
  Rect whole{0, 0, w->rect.width(), w->rect.height()};
  if (!whole.contains(x, y)) return HTNOWHERE;
  // The whole of a minimised window answers as caption, whatever its styles say.
  if (is_minimized(w)) return HTCAPTION;
  Rect client = w->client.offset(-w->rect.left, -w->rect.top);
  if (client.contains(x, y)) return HTCLIENT;
  FrameMeasures f = frame_without_menu(w);
  Rect inner{f.border_x, f.border_y, whole.right - f.border_x, whole.bottom - f.border_y};
  if (!inner.contains(x, y)) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // The corners reach as far along the edges as a caption box is wide.
    int corner = GetSystemMetrics(SM_CXSIZE) + f.border_x;
    // With SM_CXSIZE at 18 and a border of 4, a corner reaches 22 pixels: on the top edge x = 10
    // answers HTTOPLEFT and x = 50 answers HTTOP.
    bool left = x < corner, right = x >= whole.right - corner;
    bool top = y < corner, bottom = y >= whole.bottom - corner;
    if (y < f.border_y) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (y >= whole.bottom - f.border_y) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (x < f.border_x) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    // The point is outside the inner rectangle and not on the other three borders, so it is on the
    // right one.
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (f.caption && y < f.border_y + f.caption) {
    if (sysmenu_box(w).contains(x, y)) return HTSYSMENU;
    if (min_box(w).contains(x, y)) return HTMINBUTTON;
    if (max_box(w).contains(x, y)) return HTMAXBUTTON;
    // The space between the boxes, and the line under the caption, count as caption.
    return HTCAPTION;
  }
  if (menu_bar_rect(w).contains(x, y)) return HTMENU;
  if (scroll_bar_rect(w, SB_VERT).contains(x, y)) return HTVSCROLL;
  if (scroll_bar_rect(w, SB_HORZ).contains(x, y)) return HTHSCROLL;
  // The square between the two scroll bars belongs to neither of them. It acts as a size box for a
  // window with a sizing frame that is not a child.
  if (f.vscroll && f.hscroll && x >= client.right && y >= client.bottom)
    return (w->style & WS_THICKFRAME) && !(w->style & WS_CHILD) ? HTGROWBOX : HTNOWHERE;
  return HTNOWHERE;
}

void draw_raised_box(HDC dc, const Rect& r, bool pressed, int shadow) {
  auto fill = [dc](const Rect& part, int color) {
    RECT rc = part.to_rect();
    FillRect(dc, &rc, sys_color_brush(color));
  };
  fill(r, COLOR_BTNFACE);
  if (pressed) {
    // A pressed box has a one-pixel shadow along the top and left and no highlight; `shadow` plays
    // no part in it.
    fill({r.left, r.top, r.right, r.top + 1}, COLOR_BTNSHADOW);
    fill({r.left, r.top, r.left + 1, r.bottom}, COLOR_BTNSHADOW);
    return;
  }
  // The highlight stops one pixel short at its far ends, and the shadow, `shadow` pixels thick, is
  // painted afterwards, so the shadow owns the corners where the two meet.
  fill({r.left, r.top, r.right - 1, r.top + 1}, COLOR_BTNHIGHLIGHT);
  fill({r.left, r.top, r.left + 1, r.bottom - 1}, COLOR_BTNHIGHLIGHT);
  fill({r.left, r.bottom - shadow, r.right, r.bottom}, COLOR_BTNSHADOW);
  fill({r.right - shadow, r.top, r.right, r.bottom}, COLOR_BTNSHADOW);
}

namespace {

void fill(HDC dc, const Rect& r, int color) {
  RECT rc = r.to_rect();
  FillRect(dc, &rc, sys_color_brush(color));
}

void frame(HDC dc, const Rect& r, int color) {
  RECT rc = r.to_rect();
  FrameRect(dc, &rc, sys_color_brush(color));
}

// A solid triangle centred in `r`, pointing up (dir 0), down (1), left (2) or right (3).
void triangle(HDC dc, const Rect& r, int dir, int color) {
  int cx = r.left + r.width() / 2 - 1, cy = r.top + r.height() / 2 - 1;
  // A quarter of the shorter side, but at least 2, so that a tiny box still shows a shape. A box
  // of 18 by 18 gives 4 strips.
  int half = std::max(2, std::min(r.width(), r.height()) / 4);
  for (int i = 0; i < half; ++i) {
    // Strips are drawn from top to bottom or from left to right. Up and left begin at the tip,
    // with lengths 1, 3, 5, 7 for four strips; down and right run 7, 5, 3, 1.
    int row = dir == 0 || dir == 2 ? i : half - 1 - i;
    // An odd length keeps each strip symmetrical about the centre line.
    int len = row * 2 + 1;
    if (dir <= 1) {
      int y = cy - half / 2 + i;
      fill(dc, {cx - row, y, cx - row + len, y + 1}, color);
    } else {
      int x = cx - half / 2 + i;
      fill(dc, {x, cy - row, x + 1, cy - row + len}, color);
    }
  }
}

void draw_sysmenu_box(HDC dc, const Rect& r) {
  fill(dc, r, COLOR_BTNFACE);
  // The dividing line lies just outside `r`, which is why draw_caption starts the title at
  // sys.right + 1.
  fill(dc, {r.right, r.top, r.right + 1, r.bottom}, COLOR_WINDOWFRAME);
  // The bar that stands for the space key: white with a black edge and a shadow.
  int w = r.width() - 6, h = 3;
  int x = r.left + 3, y = r.top + r.height() / 2 - 1;
  fill(dc, {x + 1, y + 1, x + w + 1, y + h + 1}, COLOR_BTNSHADOW);
  fill(dc, {x, y, x + w, y + h}, COLOR_BTNHIGHLIGHT);
  frame(dc, {x - 1, y - 1, x + w + 1, y + h + 1}, COLOR_WINDOWFRAME);
}

void draw_caption_boxes(HDC dc, const Window* w) {
  Rect mn = min_box(w), mx = max_box(w);
  if (!mn.empty()) {
    // The line to the left of a box is outside its rectangle. For the maximise box it falls on the
    // last column of the minimise box, so the minimise box has to be drawn first.
    fill(dc, {mn.left - 1, mn.top, mn.left, mn.bottom}, COLOR_WINDOWFRAME);
    draw_raised_box(dc, mn, false, 2);
    triangle(dc, mn, 1, COLOR_BTNTEXT);
  }
  if (!mx.empty()) {
    fill(dc, {mx.left - 1, mx.top, mx.left, mx.bottom}, COLOR_WINDOWFRAME);
    draw_raised_box(dc, mx, false, 2);
    // A maximised window shows both arrows. Their halves overlap by two rows, which brings the
    // triangles closer together: a box from 4 to 22 is split into 4 to 14 and 12 to 22.
    if (w->style & WS_MAXIMIZE) {
      Rect up{mx.left, mx.top, mx.right, mx.top + mx.height() / 2 + 1};
      Rect down{mx.left, mx.top + mx.height() / 2 - 1, mx.right, mx.bottom};
      triangle(dc, up, 0, COLOR_BTNTEXT);
      triangle(dc, down, 1, COLOR_BTNTEXT);
    } else {
      triangle(dc, mx, 0, COLOR_BTNTEXT);
    }
  }
}

void draw_caption(HDC dc, const Window* w, bool active) {
  FrameMeasures f = frame_without_menu(w);
  if (!f.caption) return;
  // The band leaves out the last caption row, which is then drawn as a line: with a border of 4
  // and a caption of 19 the band covers rows 4 to 21 and the line is row 22.
  Rect band{f.border_x, f.border_y, w->rect.width() - f.border_x, f.border_y + f.caption - 1};
  fill(dc, band, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  fill(dc, {band.left, band.bottom, band.right, band.bottom + 1}, COLOR_WINDOWFRAME);
  Rect text = band;
  Rect sys = sysmenu_box(w);
  if (!sys.empty()) {
    draw_sysmenu_box(dc, sys);
    text.left = sys.right + 1;
  }
  Rect mn = min_box(w), mx = max_box(w);
  // The title ends before the leftmost box, less one pixel for the line beside it. When both boxes
  // exist that is the minimise box.
  if (!mn.empty()) text.right = mn.left - 1;
  else if (!mx.empty()) text.right = mx.left - 1;
  draw_caption_boxes(dc, w);
  if (!w->text.empty() && text.width() > 0) {
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT rc = text.to_rect();
    // DT_NOPREFIX shows an ampersand in the title as it is instead of underlining the next letter.
    DrawText(dc, w->text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The old font goes back before the caller releases the DC.
    SelectObject(dc, old_font);
  }
}

void draw_frame(HDC dc, const Window* w, bool active) {
  FrameMeasures f = frame_without_menu(w);
  Rect whole{0, 0, w->rect.width(), w->rect.height()};
  // A window without any border style has nothing to draw here.
  if (!f.border_x) return;
  if (w->style & WS_THICKFRAME) {
    int band = active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
    // The four bands overlap in the corners, which does no harm in one colour. The lines come
    // after them, because the bands would paint over them.
    fill(dc, {0, 0, whole.right, f.border_y}, band);
    fill(dc, {0, whole.bottom - f.border_y, whole.right, whole.bottom}, band);
    fill(dc, {0, 0, f.border_x, whole.bottom}, band);
    fill(dc, {whole.right - f.border_x, 0, whole.right, whole.bottom}, band);
    frame(dc, whole, COLOR_WINDOWFRAME);
    // The inner line takes the innermost pixel of the border, next to the caption or client area:
    // column 3 for a border of 4.
    frame(dc, {f.border_x - 1, f.border_y - 1, whole.right - f.border_x + 1,
               whole.bottom - f.border_y + 1}, COLOR_WINDOWFRAME);
    // The notches that mark where the corners start.
    int c = GetSystemMetrics(SM_CXSIZE) + f.border_x;
    // The notches sit at the distance where nc_hit_test ends its corners. In a small window those
    // from opposite ends would meet or cross, so with `c` = 22 they need more than 44 pixels each
    // way.
    if (whole.right > 2 * c && whole.bottom > 2 * c) {
      fill(dc, {c, 0, c + 1, f.border_y}, COLOR_WINDOWFRAME);
      fill(dc, {whole.right - c - 1, 0, whole.right - c, f.border_y}, COLOR_WINDOWFRAME);
      fill(dc, {c, whole.bottom - f.border_y, c + 1, whole.bottom}, COLOR_WINDOWFRAME);
      fill(dc, {whole.right - c - 1, whole.bottom - f.border_y, whole.right - c, whole.bottom},
           COLOR_WINDOWFRAME);
      fill(dc, {0, c, f.border_x, c + 1}, COLOR_WINDOWFRAME);
      fill(dc, {0, whole.bottom - c - 1, f.border_x, whole.bottom - c}, COLOR_WINDOWFRAME);
      fill(dc, {whole.right - f.border_x, c, whole.right, c + 1}, COLOR_WINDOWFRAME);
      fill(dc, {whole.right - f.border_x, whole.bottom - c - 1, whole.right, whole.bottom - c},
           COLOR_WINDOWFRAME);
    }
  } else if (has_dlg_frame(w->style, w->exstyle)) {
    // A dialog frame is filled in the caption colour, so it changes with activation just as the
    // caption does.
    int band = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
    fill(dc, {0, 0, whole.right, f.border_y}, band);
    fill(dc, {0, whole.bottom - f.border_y, whole.right, whole.bottom}, band);
    fill(dc, {0, 0, f.border_x, whole.bottom}, band);
    fill(dc, {whole.right - f.border_x, 0, whole.right, whole.bottom}, band);
    frame(dc, whole, COLOR_WINDOWFRAME);
  } else {
    frame(dc, whole, COLOR_WINDOWFRAME);
  }
}

}  // namespace

bool is_caption_active(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w) return false;
  if (is_top_level(w)) return active() == hwnd;
  // A child window with a caption shows active while it holds or contains the focus.
  return is_descendant(hwnd, focus());
}

// Paints the parts in window coordinates on a DC for the whole window. The caller says whether the
// window looks active; nothing here works it out.
void nc_paint(HWND hwnd, bool active) {
  Window* w = find_window(hwnd);
  if (!w || !w->parent) return;
  if (is_minimized(w) && is_top_level(w)) {
    if (w->cls->icon) {
      HDC dc = window_dc(w, false);
      fill(dc, {0, 0, w->rect.width(), w->rect.height()}, COLOR_BACKGROUND);
      DrawIcon(dc, 0, 0, w->cls->icon);
      ReleaseDC(hwnd, dc);
    }
    // A minimised top-level window has no frame, so it stops here, with or without a class icon.
    return;
  }
  HDC dc = window_dc(w, false);
  if (!dc) return;
  draw_frame(dc, w, active);
  draw_caption(dc, w, active);
  Rect bar = menu_bar_rect(w);
  if (!bar.empty()) {
    // The menu code draws the bar when it has set its hook; otherwise a plain strip with a line
    // along its bottom row fills the place.
    if (menu_hooks().draw_bar) {
      menu_hooks().draw_bar(hwnd, w->id_or_menu, dc, bar.to_rect());
    } else {
      fill(dc, {bar.left, bar.top, bar.right, bar.bottom - 1}, COLOR_MENU);
      fill(dc, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, COLOR_WINDOWFRAME);
    }
  }
  // The hook has run code outside this function, so the window is looked up again before its
  // scroll bars are read.
  if ((w = find_window(hwnd))) {
    Rect v = scroll_bar_rect(w, SB_VERT), h = scroll_bar_rect(w, SB_HORZ);
    if (!v.empty()) draw_scroll_bar(dc, v, true, w->vscroll, -1);
    if (!h.empty()) draw_scroll_bar(dc, h, false, w->hscroll, -1);
    // The corner square is in neither bar's rectangle and would otherwise keep its old pixels.
    if (!v.empty() && !h.empty()) fill(dc, {v.left, h.top, v.right, h.bottom}, COLOR_BTNFACE);
  }
  ReleaseDC(hwnd, dc);
}

void nc_paint_caption(HWND hwnd, bool active) {
  Window* w = find_window(hwnd);
  if (!w || !is_really_visible(w) || (is_minimized(w) && is_top_level(w))) return;
  HDC dc = window_dc(w, false);
  if (!dc) return;
  // A thin border has the same colour in both states, so a change of activation redraws only
  // dialog and sizing frames.
  if (has_dlg_frame(w->style, w->exstyle) || (w->style & WS_THICKFRAME)) draw_frame(dc, w, active);
  draw_caption(dc, w, active);
  ReleaseDC(hwnd, dc);
}

}  // namespace w16::user

using namespace w16::user;

// The reverse of client_from_window for a window without scroll bars, whose widths are not added.
// A client area of 0, 0, 200, 100 with borders of 4, a caption of 19 and no menu becomes -4, -23,
// 204, 104.
void AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rc) return;
  // The menu counts as a single row plus the line below it. There is no window to measure, so a
  // bar that wraps onto more rows is not allowed for.
  FrameMeasures f = frame_measures(style, exStyle, menu ? GetSystemMetrics(SM_CYMENU) + 1 : 0);
  rc->left = int16_t(rc->left - f.border_x);
  rc->right = int16_t(rc->right + f.border_x);
  rc->top = int16_t(rc->top - f.border_y - f.caption - f.menu);
  rc->bottom = int16_t(rc->bottom + f.border_y);
}

void AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu) { AdjustWindowRectEx(rc, style, menu, 0); }
