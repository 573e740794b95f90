// The EDIT class's per-window state and what its files share. The window procedure
// (edit.cpp) hands each message to one handler; the handlers live with their concern: the
// text, its selection and undo (edit_text.cpp), lines and positions (edit_lines.cpp),
// scrolling and the caret (edit_scroll.cpp), painting, the clipboard, the keys and the mouse.
//
// A handler takes the state looked up on entry. Anything that can send a message (a
// notification to the parent, the focus, the capture, the clipboard) may destroy the edit,
// so the state is looked up again after it and the old reference is not used.
#pragma once

#include "user/controls/control_common.h"

#include <array>
#include <string>
#include <vector>

namespace w16::controls::edit {

struct Line {
  int start = 0;   // first character
  int length = 0;  // characters shown, the break left out
  int brk = 0;     // characters of the line break after it: 2 for CR LF, 0 for a wrap
};

struct Edit {
  std::string text;
  int anchor = 0, caret = 0;
  int limit = 30000;
  bool modified = false;
  // One level of undo: the text and selection before the last change; undoing swaps.
  std::string undo_text;
  int undo_anchor = 0, undo_caret = 0;
  bool can_undo = false;
  bool typing = false;  // the last change was typed characters that undo groups together
  char password = 0;
  bool focus = false;
  bool fmtlines = false;
  bool selecting = false;  // the mouse drags a selection
  int first_line = 0;
  int x_offset = 0;        // pixels scrolled sideways
  RECT format{};
  bool format_set = false;
  std::vector<int> tabs;   // dialog units; empty: every 32
  std::vector<Line> lines;
  std::array<int, 256> widths{};
  HFONT widths_font = 0xFFFF;
  int line_height = 16;
  HWND combo = 0;          // the combo box this edit is part of
};

StateTable<Edit>& edits();

inline bool multiline(HWND hwnd) { return style_of(hwnd) & ES_MULTILINE; }
inline bool read_only(HWND hwnd) { return style_of(hwnd) & ES_READONLY; }
inline int sel_min(const Edit& e) { return e.anchor < e.caret ? e.anchor : e.caret; }
inline int sel_max(const Edit& e) { return e.anchor < e.caret ? e.caret : e.anchor; }

// Lines and positions (edit_lines.cpp).
// Breaks the text into lines in the current font and format rectangle.
void layout(HWND hwnd, Edit& e);
// Width in pixels of text[from, to) on one line, tabs expanded.
int text_width(const Edit& e, int from, int to);
// Where the text is drawn: the one EM_SETRECT gave, else the client area inside the border,
// a single line centred in its height.
RECT format_rect(HWND hwnd, Edit& e);
int line_of(const Edit& e, int index);
int visible_lines(HWND hwnd, Edit& e);
// Left end of a line on the screen, after its alignment and the sideways scroll.
int line_x(HWND hwnd, Edit& e, const Line& l);
POINT position_of(HWND hwnd, Edit& e, int index);
int index_at(HWND hwnd, Edit& e, int x, int y);

// The text, the selection and undo (edit_text.cpp).
void set_text(HWND hwnd, Edit& e, const char* text);
// The text WM_GETTEXT answers: with soft breaks as CR CR LF when EM_FMTLINES asks them.
std::string formatted_text(const Edit& e);
void redraw(HWND hwnd);
void set_selection(HWND hwnd, Edit& e, int anchor, int caret);
// Replaces the selection with `insert` (cut to the limit); the caret follows it.
// Answers false when nothing could change.
bool replace_selection(HWND hwnd, Edit& e, std::string insert, bool typing, bool notify);
void undo(HWND hwnd, Edit& e);
bool is_word_char(char c);
int word_left(const Edit& e, int i);
int word_right(const Edit& e, int i);
// The position one character before or after, a CR LF counting as one.
int prev_index(const Edit& e, int i);
int next_index(const Edit& e, int i);

// Scrolling and the caret (edit_scroll.cpp).
void place_caret(HWND hwnd, Edit& e);
// Scrolls so that the caret shows; true when the view moved.
bool scroll_to_caret(HWND hwnd, Edit& e);
void scroll_lines(HWND hwnd, Edit& e, int lines, int chars);
// The first line shown when the last line is at the bottom.
int last_first_line(HWND hwnd, Edit& e);
// A multiline edit's vertical scroll bar runs from 0 to that line, its thumb at the first
// line shown.
void update_scroll_bar(HWND hwnd, Edit& e);

// The clipboard (edit_clipboard.cpp).
void copy_selection(HWND hwnd, Edit& e);
// Replaces the selection with the clipboard's text.
void paste(HWND hwnd);
// Copies the selection, then removes it unless `keep_hidden` and the text is a password's.
void cut_selection(HWND hwnd, Edit& e, bool keep_hidden);

// One handler per message, in the file of its concern.
LRESULT on_paint(HWND hwnd);

LRESULT on_get_dlg_code(HWND hwnd, const Edit& e, LPARAM lParam);
LRESULT on_key_down(HWND hwnd, Edit& e, UINT vk);
LRESULT on_char(HWND hwnd, Edit& e, UINT ch);
LRESULT on_sys_key_down(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam);
LRESULT on_sys_char(HWND hwnd, WPARAM wParam, LPARAM lParam);

LRESULT on_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT on_button_down(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT on_mouse_move(HWND hwnd, Edit& e, LPARAM lParam);
LRESULT on_button_up(HWND hwnd, Edit& e);
LRESULT on_double_click(HWND hwnd, Edit& e, LPARAM lParam);

LRESULT on_cut(HWND hwnd, Edit& e);
LRESULT on_paste(HWND hwnd);
LRESULT on_clear(HWND hwnd, Edit& e);

LRESULT on_vscroll(HWND hwnd, Edit& e, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT on_hscroll(HWND hwnd, Edit& e, WPARAM wParam);
LRESULT on_line_scroll(HWND hwnd, Edit& e, LPARAM lParam);

LRESULT on_line_index(const Edit& e, WPARAM wParam);
LRESULT on_line_length(const Edit& e, WPARAM wParam);
LRESULT on_line_from_char(const Edit& e, WPARAM wParam);
LRESULT on_get_line(HWND hwnd, const Edit& e, WPARAM wParam, LPARAM lParam);

}  // namespace w16::controls::edit
