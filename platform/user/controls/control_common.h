// What the built-in controls share: their per-window state, notifications to the parent,
// colours asked of the parent, fonts and mnemonics.
#pragma once

#include <w16/windows.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace w16::controls {

// Per-window state of one control class, made at WM_NCCREATE and dropped at WM_NCDESTROY.
template <typename T>
class StateTable {
 public:
  T* get(HWND hwnd) {
    auto it = map_.find(hwnd);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* make(HWND hwnd) {
    auto& slot = map_[hwnd];
    slot = std::make_unique<T>();
    return slot.get();
  }
  void drop(HWND hwnd) { map_.erase(hwnd); }

 private:
  std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

DWORD style_of(HWND hwnd);
// WM_COMMAND to the parent: the control's id, MAKELPARAM(control, code).
void notify_parent(HWND hwnd, int code);
// WM_CTLCOLOR to the parent; answers the brush to paint with (a system brush when the
// parent gives none).
HBRUSH parent_color(HWND hwnd, HDC dc, int type);
// The font a control draws with: the one given by WM_SETFONT, else the system font.
HFONT control_font(HWND hwnd);
void set_control_font(HWND hwnd, HFONT font);
void forget_control_font(HWND hwnd);
// The height of a line (tmHeight) in a font, measured on the window's DC; in the control's
// own font.
int font_height(HWND hwnd, HFONT font);
int control_font_height(HWND hwnd);

// The messages every control answers alike.
// WM_PAINT: `draw(dc)` draws between BeginPaint and EndPaint.
template <typename Draw>
LRESULT paint_control(HWND hwnd, Draw&& draw) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  draw(dc);
  EndPaint(hwnd, &ps);
  return 0;
}
// WM_SETTEXT of a control whose window holds its text: stores it and repaints.
LRESULT set_text_and_repaint(HWND hwnd, WPARAM wParam, LPARAM lParam);
// WM_SETFONT: remembers the font; repaints when lParam asks it and `erase` says how.
void take_font(HWND hwnd, WPARAM wParam);
LRESULT set_font_and_repaint(HWND hwnd, WPARAM wParam, LPARAM lParam, BOOL erase = TRUE);
// WM_GETFONT: the font given by WM_SETFONT, 0 while the control draws with the system font.
LRESULT font_given(HWND hwnd);
// The lower-case mnemonic character of a text ("&File" gives 'f'), 0 for none.
char mnemonic_of(const std::string& text);
char to_lower_ansi(char c);
HBRUSH system_brush(int color);
// Frames and the 3.1 button look.
void frame_rect(HDC dc, const RECT& rc, int color);
void fill_rect(HDC dc, const RECT& rc, int color);
std::string window_text(HWND hwnd);
// Whether a combo box shows its drop-down list.
bool combo_dropped(HWND combo);

// The window procedures of the classes; registered when the layer loads.
LRESULT button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT list_box_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_box_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT combo_list_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT scroll_bar_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace w16::controls
