// An edit and the clipboard: the selection copied as CF_TEXT (never a password's), text
// pasted over the selection, and the messages that cut, paste and clear.
#include "user/controls/edit_state.h"

#include <cstring>

namespace w16::controls::edit {

void copy_selection(HWND hwnd, Edit& e) {
  const int from = sel_min(e), to = sel_max(e);
  if (from == to || e.password) return;
  std::string part = e.text.substr(size_t(from), size_t(to - from));
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(part.size() + 1));
  if (!block) return;
  char* p = static_cast<char*>(GlobalLock(block));
  memcpy(p, part.c_str(), part.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

void paste(HWND hwnd) {
  if (!OpenClipboard(hwnd)) return;
  std::string text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (p) text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  // Reading the clipboard may ask its owner to render the text, and that may close this edit.
  Edit* again = edits().get(hwnd);
  if (again && !text.empty()) replace_selection(hwnd, *again, text, false, true);
}

void cut_selection(HWND hwnd, Edit& e, bool keep_hidden) {
  copy_selection(hwnd, e);
  Edit* again = edits().get(hwnd);
  if (!again || again->anchor == again->caret) return;
  if (keep_hidden && again->password) return;
  replace_selection(hwnd, *again, "", false, true);
}

LRESULT on_cut(HWND hwnd, Edit& e) {
  if (!read_only(hwnd)) cut_selection(hwnd, e, false);
  return 0;
}

LRESULT on_paste(HWND hwnd) {
  if (!read_only(hwnd)) paste(hwnd);
  return 0;
}

LRESULT on_clear(HWND hwnd, Edit& e) {
  if (!read_only(hwnd) && e.anchor != e.caret) replace_selection(hwnd, e, "", false, true);
  return 0;
}

}  // namespace w16::controls::edit
