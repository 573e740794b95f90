// Formatted text: DrawText (lines, word breaks, tabs, alignment, "&" prefixes),
// TabbedTextOut and GetTabbedTextExtent, and GrayString.
#include "gdi/mapping.h"
#include "gdi/raster.h"
#include "gdi/text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace w16::gdi {

namespace {

// Tab stops in device pixels relative to the text's start.
struct Tabs {
  int every = 0;             // equal spacing, when positive
  std::vector<int> stops;    // explicit stops otherwise
  int space = 0;             // the advance of a tab past the last stop
  int offset = 0;            // how far the text starts after the tab origin
  int next(int x) const {
    if (every > 0) return ((x + offset) / every + 1) * every - offset;
    for (int s : stops)
      if (s > x) return s;
    return x + space;
  }
};

// Advances of the text with tabs jumping to the next stop; returns the total width.
int layout(const Dc& d, const RealFont& f, const char* text, int n, const Tabs* tabs,
           std::vector<int>& adv) {
  adv.resize(size_t(n));
  advances(d, f, text, n, adv.data());
  int x = 0;
  for (int i = 0; i < n; ++i) {
    if (tabs && text[i] == '\t') adv[size_t(i)] = tabs->next(x) - x;
    x += adv[size_t(i)];
  }
  return x;
}

void draw_line(Dc& d, const RealFont& f, int x, int top, const std::string& s, const std::vector<int>& adv,
               const Rect* clip) {
  const TEXTMETRIC& tm = f.tm;
  int width = 0;
  for (int a : adv) width += a;
  if (d.a.bk_mode == OPAQUE && width > 0) {
    Paint bk;
    bk.none = false;
    bk.color = device_pixel(d, d.a.bk_color);
    Rect cell{x, top, x + width, top + tm.tmHeight};
    if (clip)
      cell = {std::max(cell.left, clip->left), std::max(cell.top, clip->top),
              std::min(cell.right, clip->right), std::min(cell.bottom, clip->bottom)};
    fill_rect(d, cell, bk);
  }
  // Tabs are gaps, not glyphs.
  std::string shown = s;
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  draw_run(d, f, x, top + tm.tmAscent, shown.data(), int(shown.size()), adv.data(), clip);
}

struct Line {
  std::string text;
  int underline = -1;  // index of the character after "&"
};

// Removes the "&" prefixes ("&&" stands for "&"), remembering the underlined character.
Line strip_prefixes(const char* s, int n) {
  Line out;
  for (int i = 0; i < n; ++i) {
    if (s[i] == '&' && i + 1 < n) {
      ++i;
      if (s[i] != '&') out.underline = int(out.text.size());
    } else if (s[i] == '&') {
      continue;
    }
    out.text.push_back(s[i]);
  }
  return out;
}

}  // namespace

}  // namespace w16::gdi

using namespace w16::gdi;

int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  Dc* d = get_dc(dc);
  if (!d || !text || !rect) return 0;
  int n = count < 0 ? int(std::strlen(text)) : count;
  auto f = realize_font(*d);
  const TEXTMETRIC& tm = f->tm;
  int line_h = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  Rect box = to_dev_rect(d->a, rect->left, rect->top, rect->right, rect->bottom);
  Tabs tabs;
  int tab_chars = (format & DT_TABSTOP) ? int((format >> 8) & 0xFF) : 8;
  tabs.every = std::max(1, tab_chars) * tm.tmAveCharWidth;
  const Tabs* use_tabs = (format & DT_EXPANDTABS) ? &tabs : nullptr;
  bool single = format & DT_SINGLELINE;
  bool prefixes = !(format & DT_NOPREFIX);

  // Paragraphs, then lines within them.
  std::vector<Line> lines;
  std::vector<int> adv;
  int start = 0;
  while (start <= n) {
    int end = start;
    if (!single)
      while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    else
      end = n;
    Line para = prefixes ? strip_prefixes(text + start, end - start) : Line{std::string(text + start, size_t(end - start))};
    if (single) std::replace_if(para.text.begin(), para.text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!(format & DT_WORDBREAK) || single) {
      lines.push_back(para);
    } else {
      const std::string& s = para.text;
      int len = int(s.size()), i = 0;
      if (len == 0) lines.push_back({});
      while (i < len) {
        int x = 0, j = i, last_space = -1;
        layout(*d, *f, s.data() + i, len - i, use_tabs, adv);
        while (j < len) {
          if (s[size_t(j)] == ' ') last_space = j;
          if (x + adv[size_t(j - i)] > box.right - box.left && j > i && s[size_t(j)] != ' ') break;
          x += adv[size_t(j - i)];
          ++j;
        }
        int line_end, next;
        if (j >= len) {
          line_end = next = len;
        } else if (last_space > i) {
          line_end = last_space;
          next = last_space;
        } else {
          // A word wider than the box stays whole.
          line_end = j;
          while (line_end < len && s[size_t(line_end)] != ' ') ++line_end;
          next = line_end;
        }
        while (next < len && s[size_t(next)] == ' ') ++next;
        while (line_end > i && s[size_t(line_end - 1)] == ' ') --line_end;
        Line l{s.substr(size_t(i), size_t(line_end - i))};
        if (para.underline >= i && para.underline < line_end) l.underline = para.underline - i;
        lines.push_back(std::move(l));
        i = next;
      }
    }
    if (single || end >= n) break;
    start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
  }

  int height = line_h * int(lines.size());
  int top = box.top;
  if (single && (format & DT_VCENTER)) top = box.top + (box.bottom - box.top - line_h) / 2;
  else if (single && (format & DT_BOTTOM)) top = box.bottom - line_h;

  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, layout(*d, *f, l.text.data(), int(l.text.size()), use_tabs, adv));
    Rect out{box.left, box.top, box.left + widest, box.top + height};
    int l = to_log_x(d->a, out.left), r = to_log_x(d->a, out.right);
    int t = to_log_y(d->a, out.top), b = to_log_y(d->a, out.bottom);
    rect->right = int16_t(rect->left + (r - l));
    rect->bottom = int16_t(rect->top + (b - t));
    return log_len_y(d->a, height);
  }

  const Rect* clip = (format & DT_NOCLIP) ? nullptr : &box;
  Paint ink;
  ink.none = false;
  ink.color = device_pixel(*d, d->a.text_color);
  for (const Line& l : lines) {
    int w = layout(*d, *f, l.text.data(), int(l.text.size()), use_tabs, adv);
    int x = box.left;
    if (format & DT_CENTER) x = box.left + (box.right - box.left - w) / 2;
    else if (format & DT_RIGHT) x = box.right - w;
    draw_line(*d, *f, x, top, l.text, adv, clip);
    if (l.underline >= 0) {
      int ux = x;
      for (int i = 0; i < l.underline; ++i) ux += adv[size_t(i)];
      int y = top + tm.tmAscent + 1;
      Rect u{ux, y, ux + adv[size_t(l.underline)], y + 1};
      if (clip) u = {std::max(u.left, clip->left), std::max(u.top, clip->top),
                     std::min(u.right, clip->right), std::min(u.bottom, clip->bottom)};
      fill_rect(*d, u, ink);
    }
    top += line_h;
  }
  return log_len_y(d->a, height);
}

namespace {

Tabs tabs_for(const Dc& d, const RealFont& f, int count, const int* positions, int origin_dev) {
  Tabs t;
  t.space = f.widths[' '];
  if (count <= 0 || !positions) {
    t.every = 8 * f.tm.tmAveCharWidth;
  } else if (count == 1) {
    t.every = std::max(1, dev_len_x(d.a, positions[0]));
    t.offset = std::max(0, origin_dev);
  } else {
    for (int i = 0; i < count; ++i) t.stops.push_back(dev_len_x(d.a, positions[i]) - origin_dev);
  }
  return t;
}

LONG tabbed(HDC dc, int x, int y, LPCSTR text, int count, int tab_count, const int* tabs,
            int origin, bool draw) {
  Dc* d = get_dc(dc);
  if (!d || (!text && count > 0)) return 0;
  int n = count < 0 ? int(std::strlen(text)) : count;
  auto f = realize_font(*d);
  int dx = to_dev_x(d->a, x), dy = to_dev_y(d->a, y);
  Tabs t = tabs_for(*d, *f, tab_count, tabs, dx - to_dev_x(d->a, origin));
  std::vector<int> adv;
  int w = layout(*d, *f, text, n, &t, adv);
  if (draw && d->kind != DcKind::Info) {
    int top = dy;
    UINT align = d->a.text_align;
    if ((align & TA_BASELINE) == TA_BASELINE) top = dy - f->tm.tmAscent;
    else if (align & TA_BOTTOM) top = dy - f->tm.tmHeight;
    draw_line(*d, *f, dx, top, std::string(text, size_t(n)), adv, nullptr);
  }
  return LONG(DWORD(WORD(log_len_x(d->a, w))) | DWORD(WORD(log_len_y(d->a, f->tm.tmHeight))) << 16);
}

}  // namespace

LONG TabbedTextOut(HDC dc, int x, int y, LPCSTR text, int count, int tab_count, const int* tabs,
                   int origin) {
  return tabbed(dc, x, y, text, count, tab_count, tabs, origin, true);
}

DWORD GetTabbedTextExtent(HDC dc, LPCSTR text, int count, int tab_count, const int* tabs) {
  Dc* d = get_dc(dc);
  if (!d) return 0;
  return DWORD(tabbed(dc, 0, 0, text, count, tab_count, tabs, 0, false));
}

BOOL GrayString(HDC dc, HBRUSH brush, GRAYSTRINGPROC proc, LPARAM data, int count, int x, int y,
                int w, int h) {
  Dc* d = get_dc(dc);
  if (!d) return FALSE;
  const char* text = reinterpret_cast<const char*>(data);
  if (!proc && !text) return FALSE;
  if (!proc && count == 0) count = int(std::strlen(text));
  if (w == 0 || h == 0) {
    if (!text || proc) return FALSE;
    DWORD e = GetTextExtent(dc, text, count);
    if (w == 0) w = LOWORD(e);
    if (h == 0) h = HIWORD(e);
  }
  int dw = dev_len_x(d->a, w), dh = dev_len_y(d->a, h);
  if (dw <= 0 || dh <= 0) return TRUE;
  // The text is drawn black on white into a monochrome bitmap, then every other inked pixel
  // is painted in the brush's colour.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bm = CreateBitmap(dw, dh, 1, 1, nullptr);
  HGDIOBJ old_bm = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, dw, dh, WHITENESS);
  HGDIOBJ old_font = SelectObject(mem, d->a.font);
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  BOOL ok = proc ? proc(mem, data, count) : TextOut(mem, 0, 0, text, count);
  if (ok && d->kind != DcKind::Info) {
    const Brush* b = get<Brush>(brush);
    uint32_t color = device_pixel(*d, b && b->style != BS_NULL ? b->color : d->a.text_color);
    cairo_surface_t* s = get_bitmap(bm)->surface;
    cairo_surface_flush(s);
    const uint8_t* data_px = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    Pixels px(*d);
    int ox = to_dev_x(d->a, x) + d->origin_x, oy = to_dev_y(d->a, y) + d->origin_y;
    if (px.ok())
      for (int j = 0; j < dh; ++j) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data_px + size_t(j) * size_t(stride));
        for (int i = 0; i < dw; ++i) {
          int sx = ox + i, sy = oy + j;
          if ((row[i] & 0xFFFFFF) || ((sx + sy) & 1) || !px.clip().contains(sx, sy)) continue;
          px.row(sy)[sx] = color | 0xFF000000u;
        }
      }
  }
  SelectObject(mem, old_font);
  SelectObject(mem, old_bm);
  DeleteObject(bm);
  DeleteDC(mem);
  return ok;
}
