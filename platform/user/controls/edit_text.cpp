// The text of an edit and its selection: replacing the selection as the edit's styles and
// limit allow, one level of undo, and the steps by character and by word the keys take.
#include "user/controls/edit_state.h"

#include <algorithm>

namespace w16::controls::edit {

namespace {

// Keeps `before` (the text before a change, the selection still the one before it) for
// undo, unless the change continues the typing undo already holds.
void remember_for_undo(Edit& e, std::string before, bool typing) {
  if (typing && e.typing && e.can_undo) return;
  e.undo_text = std::move(before);
  e.undo_anchor = e.anchor;
  e.undo_caret = e.caret;
  e.can_undo = true;
  e.typing = typing;
}

// What the styles make of inserted text: one line only in a single-line edit, the case and
// the OEM round trip the styles ask for.
void convert_for_styles(HWND hwnd, std::string& insert) {
  DWORD s = style_of(hwnd);
  if (!multiline(hwnd)) {
    size_t cut = insert.find_first_of("\r\n");
    if (cut != std::string::npos) insert.resize(cut);
  }
  for (char& c : insert) {
    if (s & ES_UPPERCASE) AnsiUpperBuff(&c, 1);
    else if (s & ES_LOWERCASE) AnsiLowerBuff(&c, 1);
    if (s & ES_OEMCONVERT) {
      char one[2] = {c, 0}, oem[2];
      AnsiToOem(one, oem);
      OemToAnsi(oem, one);
      c = one[0];
    }
  }
}

}  // namespace

StateTable<Edit>& edits() {
  static StateTable<Edit> table;
  return table;
}

void set_text(HWND hwnd, Edit& e, const char* text) {
  e.text = text ? text : "";
  if (int(e.text.size()) > 65535) e.text.resize(65535);
  e.anchor = e.caret = 0;
  e.first_line = 0;
  e.x_offset = 0;
  e.modified = false;
  e.can_undo = false;
  e.typing = false;
  layout(hwnd, e);
}

std::string formatted_text(const Edit& e) {
  if (!e.fmtlines) return e.text;
  std::string out;
  for (const Line& l : e.lines) {
    out.append(e.text, size_t(l.start), size_t(l.length));
    if (l.brk) out += "\r\n";
    else if (&l != &e.lines.back()) out += "\r\r\n";
  }
  return out;
}

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

void set_selection(HWND hwnd, Edit& e, int anchor, int caret) {
  int n = int(e.text.size());
  e.anchor = std::clamp(anchor, 0, n);
  e.caret = std::clamp(caret, 0, n);
  scroll_to_caret(hwnd, e);
  redraw(hwnd);
  if (Edit* again = edits().get(hwnd)) place_caret(hwnd, *again);
}

bool replace_selection(HWND hwnd, Edit& e, std::string insert, bool typing, bool notify) {
  const int from = sel_min(e), to = sel_max(e);
  convert_for_styles(hwnd, insert);
  int room = e.limit - (int(e.text.size()) - (to - from));
  bool too_long = int(insert.size()) > std::max(room, 0);
  if (too_long) {
    insert.resize(size_t(std::max(room, 0)));
    if (!insert.empty() && insert.back() == '\r') insert.pop_back();
  }
  if (insert.empty() && from == to) {
    if (too_long && notify) notify_parent(hwnd, EN_MAXTEXT);
    return false;
  }
  std::string before = e.text;
  e.text.replace(size_t(from), size_t(to - from), insert);
  // A single-line edit that does not scroll takes no more than it can show. A refused key
  // leaves the text, the caret and what undo holds as they were.
  if (typing && !multiline(hwnd) && !(style_of(hwnd) & ES_AUTOHSCROLL)) {
    layout(hwnd, e);
    RECT fr = format_rect(hwnd, e);
    if (text_width(e, 0, int(e.text.size())) > fr.right - fr.left) {
      e.text = std::move(before);
      layout(hwnd, e);
      if (notify) notify_parent(hwnd, EN_MAXTEXT);
      return false;
    }
  }
  remember_for_undo(e, std::move(before), typing);
  e.anchor = e.caret = from + int(insert.size());
  e.modified = true;
  layout(hwnd, e);
  scroll_to_caret(hwnd, e);
  if (notify) notify_parent(hwnd, EN_UPDATE);
  Edit* again = edits().get(hwnd);
  if (!again) return true;
  redraw(hwnd);
  place_caret(hwnd, *again);
  if (notify) notify_parent(hwnd, EN_CHANGE);
  if (too_long && notify) notify_parent(hwnd, EN_MAXTEXT);
  return true;
}

void undo(HWND hwnd, Edit& e) {
  if (!e.can_undo) return;
  std::swap(e.text, e.undo_text);
  std::swap(e.anchor, e.undo_anchor);
  std::swap(e.caret, e.undo_caret);
  e.typing = false;
  e.modified = true;
  layout(hwnd, e);
  scroll_to_caret(hwnd, e);
  notify_parent(hwnd, EN_UPDATE);
  Edit* again = edits().get(hwnd);
  if (!again) return;
  redraw(hwnd);
  place_caret(hwnd, *again);
  notify_parent(hwnd, EN_CHANGE);
}

bool is_word_char(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; }

int word_left(const Edit& e, int i) {
  while (i > 0 && !is_word_char(e.text[size_t(i - 1)])) --i;
  while (i > 0 && is_word_char(e.text[size_t(i - 1)])) --i;
  return i;
}

int word_right(const Edit& e, int i) {
  int n = int(e.text.size());
  while (i < n && is_word_char(e.text[size_t(i)])) ++i;
  while (i < n && !is_word_char(e.text[size_t(i)])) ++i;
  return i;
}

int prev_index(const Edit& e, int i) {
  if (i >= 2 && e.text[size_t(i - 2)] == '\r' && e.text[size_t(i - 1)] == '\n') return i - 2;
  return std::max(0, i - 1);
}

int next_index(const Edit& e, int i) {
  int n = int(e.text.size());
  if (i + 1 < n && e.text[size_t(i)] == '\r' && e.text[size_t(i + 1)] == '\n') return i + 2;
  return std::min(n, i + 1);
}

}  // namespace w16::controls::edit
