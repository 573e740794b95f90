// Menu layout and drawing in the Windows 3.1 look: the bar's items in rows, popups in
// columns with the check mark on the left, the text after "\t" or "\b" right-aligned and
// an arrow for a nested popup.
#include "user/menu_data.h"

#include "user/nonclient.h"
#include "user/system_colors.h"
#include "user/window.h"

#include <algorithm>

namespace w16::user {

namespace {

// Measures menus and paints them, with layout and drawing linked through the rectangles and sizes
// stored in the menu record. draw_bar runs layout_bar itself, while draw_popup relies on an
// earlier layout_popup for the item rectangles and the popup's size. Bar rectangles are relative
// to the window and popup rectangles to the popup's own corner. Both steps use the same stock
// font, so measured widths match the drawn text. The highlighted bar item comes from the shared
// bar_highlight record, whereas a popup's selected item is passed in.
constexpr int kBarGap = 8;        // space each side of a bar item's text
constexpr int kCheckWidth = 16;   // the check-mark column of a popup
// Reserved at the right of every popup column, even when no item there opens a popup.
constexpr int kArrowWidth = 16;
// The height of a separator row, whose line is drawn through its middle.
constexpr int kSeparator = 8;

HFONT menu_font() { return HFONT(GetStockObject(SYSTEM_FONT)); }

int text_width(HDC dc, const std::string& s) {
  // The "&" of a mnemonic takes no room.
  std::string shown;
  for (size_t i = 0; i < s.size(); ++i) {
    // The character after "&" is taken as it is, so "&File" measures as "File" and "A&&B" as
    // "A&B". A lone "&" at the end is kept and takes room.
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
    }
    shown += s[i];
  }
  return LOWORD(GetTextExtent(dc, shown.c_str(), int(shown.size())));
}

void fill(HDC dc, const RECT& r, int color) { FillRect(dc, &r, sys_color_brush(color)); }

void draw_picture(HDC dc, const RECT& r, uintptr_t picture) {
  fill(dc, r, COLOR_MENU);
  // The box is a centred square two pixels smaller than the shorter side. A 20 by 18 rectangle
  // gives size 16, placed 2 pixels from the left and 1 from the top.
  int size = std::min(r.right - r.left, r.bottom - r.top) - 2;
  RECT box{int16_t(r.left + (r.right - r.left - size) / 2), int16_t(r.top + (r.bottom - r.top - size) / 2), 0, 0};
  box.right = int16_t(box.left + size);
  box.bottom = int16_t(box.top + size);
  if (picture == kSysMenuBoxPicture) {
    fill(dc, box, COLOR_BTNFACE);
    FrameRect(dc, &box, sys_color_brush(COLOR_WINDOWFRAME));
    RECT bar{int16_t(box.left + 3), int16_t(box.top + size / 2 - 1), int16_t(box.right - 3),
             int16_t(box.top + size / 2 + 2)};
    fill(dc, bar, COLOR_WINDOWFRAME);
  } else if (picture == kRestoreBoxPicture) {
    fill(dc, box, COLOR_BTNFACE);
    FrameRect(dc, &box, sys_color_brush(COLOR_WINDOWFRAME));
    int cx = (box.left + box.right) / 2;
    // Each pass adds one row to both arrows, 1, 3 and then 5 pixels wide. The upper arrow grows
    // downward from its tip and the lower one grows upward, so they point away from each other.
    for (int i = 0; i < 3; ++i) {
      RECT up{int16_t(cx - i), int16_t(box.top + 3 + i), int16_t(cx + i + 1), int16_t(box.top + 4 + i)};
      fill(dc, up, COLOR_BTNTEXT);
      RECT down{int16_t(cx - i), int16_t(box.bottom - 4 - i), int16_t(cx + i + 1), int16_t(box.bottom - 3 - i)};
      fill(dc, down, COLOR_BTNTEXT);
    }
  } else if (picture) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, HBITMAP(picture));
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    // The caller's bitmap has to be out of the memory DC before the DC is deleted. It is not
    // deleted here, since it belongs to whoever set the item.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
}

SIZE bitmap_size(uintptr_t picture) {
  // The built-in pictures are small constants, not bitmap handles, so they have to be recognised
  // before GetObject is asked.
  if (picture == kSysMenuBoxPicture || picture == kRestoreBoxPicture)
    return SIZE{int16_t(GetSystemMetrics(SM_CXSIZE)), int16_t(GetSystemMetrics(SM_CYMENU))};
  BITMAP bm{};
  if (picture && GetObject(HBITMAP(picture), sizeof bm, &bm)) return SIZE{int16_t(bm.bmWidth), int16_t(bm.bmHeight)};
  // The fallback gives an item with no readable bitmap some room, so it can still be seen and hit.
  return SIZE{16, 16};
}

}  // namespace

int layout_bar(HWND hwnd, HMENU menu, int width) {
  Menu* m = find_menu(menu);
  Window* w = find_window(hwnd);
  if (!m || !w) return 0;
  int row_h = GetSystemMetrics(SM_CYMENU);
  // The bar starts below the caption, inside the frame.
  FrameMeasures f = frame_measures(w->style, w->exstyle, 0);
  int left = f.border_x, top = f.border_y + f.caption;
  int right = width - f.border_x;
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, menu_font());
  int x = left, y = top;
  int help_from = -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    int iw;
    if (it.flags & MF_BITMAP) iw = bitmap_size(it.data).cx + 2;
    else iw = text_width(dc, it.text) + 2 * kBarGap;
    if ((it.flags & MF_HELP) && help_from < 0) help_from = int(i);
    // The x > left test keeps an item at the start of a row where it is even if it is too wide, so
    // no row is left empty. With left 4, right 196 and x 150, an item 60 wide would end at 210 and
    // therefore starts the next row at 4.
    if (x > left && (x + iw > right || (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
      x = left;
      y += row_h;
    }
    it.rc = RECT{int16_t(x), int16_t(y), int16_t(x + iw), int16_t(y + row_h)};
    x += iw;
  }
  // MF_HELP items and those after them go to the right end of their row.
  if (help_from >= 0) {
    int row_top = m->items[size_t(help_from)].rc.top;
    int end = right;
    // Going backwards from the last item keeps the order while packing to the right. With the edge
    // at 196 and widths 40 and 30, the last item gets 166 to 196 and the one before it 126 to 166.
    // Items that wrapped to another row are left alone.
    for (size_t i = m->items.size(); i-- > size_t(help_from);) {
      MenuItem& it = m->items[i];
      if (it.rc.top != row_top) continue;
      int iw = it.rc.right - it.rc.left;
      it.rc.right = int16_t(end);
      it.rc.left = int16_t(end - iw);
      end -= iw;
    }
  }
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  int rows = m->items.empty() ? 1 : (y - top) / row_h + 1;
  // The extra pixel is the line that draw_bar puts under the bar. Two rows of 18 give 37, and an
  // empty menu still counts as one row.
  return rows * row_h + 1;
}

void draw_bar(HWND hwnd, HMENU menu, HDC dc, const RECT& bar) {
  Menu* m = find_menu(menu);
  if (!m) return;
  Window* w = find_window(hwnd);
  if (!w) return;
  // Text, items or the window width may have changed since the last layout, so the rectangles are
  // worked out afresh before each painting.
  layout_bar(hwnd, menu, w->rect.width());
  RECT body = bar;
  body.bottom = int16_t(bar.bottom - 1);
  fill(dc, body, COLOR_MENU);
  RECT line{bar.left, int16_t(bar.bottom - 1), bar.right, bar.bottom};
  fill(dc, line, COLOR_WINDOWFRAME);
  SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  const BarHighlight& h = bar_highlight();
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT r = it.rc;
    if (it.flags & MF_BITMAP) {
      draw_picture(dc, r, it.data);
      // A picture has no text colour to switch, so inverting it shows the highlight.
      if (h.hwnd == hwnd && h.index == int(i)) InvertRect(dc, &r);
      continue;
    }
    bool hot = h.hwnd == hwnd && h.index == int(i);
    if (hot) fill(dc, r, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                 : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string left, right;
    split_text(it.text, left, right);
    // Only the part before the tab is drawn; a bar has no column for the right-hand text.
    DrawText(dc, left.c_str(), int(left.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void redraw_bar(HWND hwnd) {
  Window* w = find_window(hwnd);
  if (!w || (w->style & WS_CHILD) || !find_menu(HMENU(w->id_or_menu))) return;
  Rect r = menu_bar_rect(w);
  if (r.empty()) return;
  // The bar lies outside the client area, so a window DC is needed to reach it.
  HDC dc = GetWindowDC(hwnd);
  draw_bar(hwnd, HMENU(w->id_or_menu), dc, r.to_rect());
  ReleaseDC(hwnd, dc);
}

void layout_popup(HWND owner, HMENU menu) {
  Menu* m = find_menu(menu);
  if (!m) return;
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, menu_font());
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int item_h = tm.tmHeight + 2;
  // Columns start at MF_MENUBREAK / MF_MENUBARBREAK items.
  int x = 0, y = 0, col_start = 0, total_h = 0;
  // Sets the left and right edges of one column. These wait until the column is complete, because
  // its widest item decides the width for all; tops and bottoms are set item by item in the main
  // loop.
  auto finish_column = [&](size_t from, size_t to) {
    int lw = 0, rw = 0;
    for (size_t i = from; i < to; ++i) {
      std::string l, r;
      split_text(m->items[i].text, l, r);
      if (m->items[i].flags & MF_BITMAP) lw = std::max<int>(lw, bitmap_size(m->items[i].data).cx);
      else lw = std::max(lw, text_width(dc, l));
      if (!r.empty()) rw = std::max(rw, text_width(dc, r));
    }
    // The gap of two average characters is added only if some item has right-hand text. With left
    // text 60, right text 40 and an average of 8, the width is 16 + 60 + 16 + 40 + 16 = 148;
    // without right-hand text it is 92.
    int width = kCheckWidth + lw + (rw ? tm.tmAveCharWidth * 2 + rw : 0) + kArrowWidth;
    for (size_t i = from; i < to; ++i) {
      m->items[i].rc.left = int16_t(x);
      m->items[i].rc.right = int16_t(x + width);
    }
    x += width;
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    // A break on the first item is ignored, since it would close a column with no items.
    if (i > 0 && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
      finish_column(size_t(col_start), i);
      col_start = int(i);
      y = 0;
    }
    int h = (it.flags & MF_SEPARATOR) ? kSeparator
            : (it.flags & MF_BITMAP) ? bitmap_size(it.data).cy : item_h;
    if (it.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT mis{};
      mis.CtlType = ODT_MENU;
      mis.itemID = it.id;
      // The standard height is filled in beforehand, so it stands if the owner does not answer the
      // message.
      mis.itemHeight = UINT(item_h);
      mis.itemData = it.data;
      SendMessage(owner, WM_MEASUREITEM, 0, LPARAM(&mis));
      h = int(mis.itemHeight);
    }
    it.rc.top = int16_t(y);
    it.rc.bottom = int16_t(y + h);
    y += h;
    total_h = std::max(total_h, y);
  }
  if (!m->items.empty()) finish_column(size_t(col_start), m->items.size());
  // Check and arrow columns already make 32, so the minimum matters only for a menu without items,
  // which comes out 34 wide and 2 high with its border.
  m->width = std::max(x, 32) + 2;
  m->height = total_h + 2;
  // One pixel of border around the items.
  for (MenuItem& it : m->items) {
    it.rc.left = int16_t(it.rc.left + 1);
    it.rc.right = int16_t(it.rc.right + 1);
    it.rc.top = int16_t(it.rc.top + 1);
    it.rc.bottom = int16_t(it.rc.bottom + 1);
  }
  SelectObject(dc, old);
  ReleaseDC(0, dc);
}

void draw_popup(HWND owner, HMENU menu, HDC dc, int selected) {
  Menu* m = find_menu(menu);
  if (!m) return;
  RECT all{0, 0, int16_t(m->width), int16_t(m->height)};
  fill(dc, all, COLOR_MENU);
  FrameRect(dc, &all, sys_color_brush(COLOR_WINDOWFRAME));
  SelectObject(dc, menu_font());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    RECT r = it.rc;
    // The divider lies one pixel left of the column and runs the full inner height. For the first
    // item it would fall on the popup's frame, so that one is skipped.
    if (it.flags & MF_MENUBARBREAK && i > 0) {
      RECT bar{int16_t(r.left - 1), 1, int16_t(r.left), int16_t(m->height - 1)};
      fill(dc, bar, COLOR_WINDOWFRAME);
    }
    if (it.flags & MF_SEPARATOR) {
      RECT line{r.left, int16_t((r.top + r.bottom) / 2), r.right, int16_t((r.top + r.bottom) / 2 + 1)};
      fill(dc, line, COLOR_MENUTEXT);
      continue;
    }
    bool hot = int(i) == selected;
    if (it.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_MENU;
      dis.itemID = it.id;
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (hot ? ODS_SELECTED : 0) | ((it.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                      ((it.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                      ((it.flags & MF_CHECKED) ? ODS_CHECKED : 0);
      // For a menu item this field carries the menu handle, not a window. The owner paints the
      // whole item, selection included, so nothing more is drawn for it here.
      dis.hwndItem = HWND(menu);
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      SendMessage(owner, WM_DRAWITEM, 0, LPARAM(&dis));
      continue;
    }
    if (hot) fill(dc, r, COLOR_HIGHLIGHT);
    if (it.flags & MF_BITMAP) {
      RECT pic{int16_t(r.left + kCheckWidth), r.top, r.right, r.bottom};
      // draw_picture fills its rectangle with the menu colour first, so the highlight remains
      // visible only in the check-mark column.
      draw_picture(dc, pic, it.data);
      continue;
    }
    SetTextColor(dc, GetSysColor((it.flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                 : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    std::string left, right;
    split_text(it.text, left, right);
    // Both halves of the text share this rectangle, one aligned left and one right. They do not
    // collide because layout_popup made the column wide enough for the widest of each plus a gap.
    RECT t{int16_t(r.left + kCheckWidth), r.top, int16_t(r.right - kArrowWidth), r.bottom};
    DrawText(dc, left.c_str(), int(left.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!right.empty())
      DrawText(dc, right.c_str(), int(right.size()), &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (it.flags & MF_CHECKED) {
      // The check mark.
      int cx = r.left + 4, cy = (r.top + r.bottom) / 2;
      HBRUSH b = sys_color_brush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
      // The short stroke goes down over three columns and the next loop goes up over five, each
      // column two pixels high. The second starts at cy, one pixel above the end of the first, and
      // rises to cy - 4.
      for (int k = 0; k < 3; ++k) {
        RECT a{int16_t(cx + k), int16_t(cy + k - 1), int16_t(cx + k + 1), int16_t(cy + k + 1)};
        FillRect(dc, &a, b);
      }
      for (int k = 0; k < 5; ++k) {
        RECT a{int16_t(cx + 3 + k), int16_t(cy + 1 - k - 1), int16_t(cx + 4 + k), int16_t(cy + 1 - k + 1)};
        FillRect(dc, &a, b);
      }
    }
    if (it.flags & MF_POPUP) {
      int cx = r.right - 10, cy = (r.top + r.bottom) / 2;
      HBRUSH b = sys_color_brush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
      // The columns are 7, 5, 3 and 1 pixels high, which makes a triangle pointing right. It
      // begins 10 pixels from the edge and so stays inside the 16 pixel arrow column.
      for (int k = 0; k < 4; ++k) {
        RECT a{int16_t(cx + k), int16_t(cy - 3 + k), int16_t(cx + k + 1), int16_t(cy + 4 - k)};
        FillRect(dc, &a, b);
      }
    }
  }
}

}  // namespace w16::user
