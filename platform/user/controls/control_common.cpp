/*
 * Keeps the fonts of the control windows in one shared map keyed by window handle, and gives the
 * control procedures their common font, colour, text and notification helpers. A static object
 * registers those procedures as window classes during static initialization. take_font writes the
 * map, drawing and measuring read it through control_font, and a control erases its entry when its
 * window is destroyed.
 */
#include "user/controls/control_common.h"

#include "user/system_colors.h"
#include "user/window.h"

namespace w16::controls {

namespace {

// A function-local static is built on first use, so it is ready even for a call made during static
// initialization. The map only refers to the fonts; erasing an entry deletes no GDI object.
std::unordered_map<HWND, HFONT>& fonts() {
  static std::unordered_map<HWND, HFONT> map;
  return map;
}

// The classes exist as soon as the layer is loaded, like the rest of the system classes.
struct Registrar {
  Registrar() {
    using user::register_system_class;
    register_system_class("BUTTON", button_proc, CS_DBLCLKS | CS_PARENTDC);
    register_system_class("STATIC", static_proc, CS_PARENTDC);
    register_system_class("EDIT", edit_proc, CS_DBLCLKS | CS_PARENTDC);
    register_system_class("LISTBOX", list_box_proc, CS_DBLCLKS | CS_PARENTDC);
    register_system_class("COMBOBOX", combo_box_proc, CS_DBLCLKS | CS_PARENTDC);
    register_system_class("ComboLBox", combo_list_proc, CS_DBLCLKS | CS_SAVEBITS);
    register_system_class("SCROLLBAR", scroll_bar_proc, CS_DBLCLKS | CS_PARENTDC);
  }
};
Registrar registrar;

}  // namespace

DWORD style_of(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }

void notify_parent(HWND hwnd, int code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, WPARAM(GetWindowWord(hwnd, GWW_ID)),
              MAKELPARAM(hwnd, WORD(code)));
}

HBRUSH parent_color(HWND hwnd, HDC dc, int type) {
  HWND parent = GetParent(hwnd);
  HBRUSH brush = 0;
  if (parent) brush = HBRUSH(SendMessage(parent, WM_CTLCOLOR, WPARAM(dc), MAKELPARAM(hwnd, type)));
  if (!brush) brush = HBRUSH(DefWindowProc(hwnd, WM_CTLCOLOR, WPARAM(dc), MAKELPARAM(hwnd, type)));
  return brush;
}

HFONT control_font(HWND hwnd) {
  auto it = fonts().find(hwnd);
  // A WM_SETFONT with a zero handle leaves a null entry, which counts as no font.
  if (it != fonts().end() && it->second) return it->second;
  return HFONT(GetStockObject(SYSTEM_FONT));
}

void set_control_font(HWND hwnd, HFONT font) { fonts()[hwnd] = font; }
// Without this, a later window given the same handle value would inherit the font.
void forget_control_font(HWND hwnd) { fonts().erase(hwnd); }

int font_height(HWND hwnd, HFONT font) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The old font goes back first, so the DC is not released with the caller's font still selected.
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return tm.tmHeight;
}

int control_font_height(HWND hwnd) { return font_height(hwnd, control_font(hwnd)); }

LRESULT set_text_and_repaint(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
  InvalidateRect(hwnd, nullptr, TRUE);
  return r;
}

void take_font(HWND hwnd, WPARAM wParam) { set_control_font(hwnd, HFONT(wParam)); }

LRESULT set_font_and_repaint(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL erase) {
  take_font(hwnd, wParam);
  if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, erase);
  return 0;
}

LRESULT font_given(HWND hwnd) {
  HFONT font = control_font(hwnd);
  // A system font set explicitly also answers 0.
  return LRESULT(font == GetStockObject(SYSTEM_FONT) ? 0 : font);
}

char to_lower_ansi(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // In the ANSI set 0xC0 to 0xDE are capitals, 32 below their small forms (0xC4 becomes 0xE4),
  // except 0xD7, the multiplication sign.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 32);
  return c;
}

char mnemonic_of(const std::string& text) {
  // A doubled ampersand is skipped as a pair and a trailing one is ignored: "A&&B &Cd" gives 'c'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return to_lower_ansi(text[i + 1]);
  }
  return 0;
}

HBRUSH system_brush(int color) { return user::sys_color_brush(color); }

void frame_rect(HDC dc, const RECT& rc, int color) { FrameRect(dc, &rc, system_brush(color)); }
void fill_rect(HDC dc, const RECT& rc, int color) { FillRect(dc, &rc, system_brush(color)); }

std::string window_text(HWND hwnd) {
  user::Window* w = user::find_window(hwnd);
  return w ? w->text : std::string();
}

}  // namespace w16::controls
