// Window classes: RegisterClass, GetClassInfo, class words and longs.
#include <w16/kernel_misc.h>
#include <w16/kernel_text.h>
#include <w16/winuser.h>

#include "kernel/handle_table.h"
#include "user/window.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace w16::user {

namespace {

// Class names and registered window messages are global atoms, as in Windows, so they
// share one numbering (0xC000 up) with GlobalAddAtom.
std::map<ATOM, std::string>& atom_names() {
  // A function-local static is built on first use, so a class or message registered while other
  // static objects are still being constructed already finds the map.
  static std::map<ATOM, std::string> names;
  return names;
}

// List order is search order: RegisterClass adds at the front and register_system_class at the
// back. The unique_ptr keeps a WindowClass at one address while the deque shifts, which the
// pointers handed out by find_class and kept in Window::cls depend on.
std::deque<std::unique_ptr<WindowClass>>& classes() {
  static std::deque<std::unique_ptr<WindowClass>> list;
  return list;
}

// The name may be an atom packed into the pointer, so IS_INTRESOURCE has to be tested before the
// text is read. Text is compared without regard to case.
bool name_matches(const WindowClass& c, LPCSTR name) {
  if (IS_INTRESOURCE(name)) return c.atom == ATOM(uintptr_t(name));
  return lstrcmpi(c.name.c_str(), name) == 0;
}

}  // namespace

ATOM string_atom(const char* name) {
  ATOM a = GlobalFindAtom(name);
  // GlobalAddAtom also runs for a name that is already a global atom but is not recorded here,
  // which gives this table a reference of its own. A recorded name is not added again.
  if (!a || !atom_names().count(a)) a = GlobalAddAtom(name);
  if (a) atom_names()[a] = name;
  return a;
}

// Falls back to the global atom table for values from 0xC000 up and records the answer. The
// pointer returned belongs to the map entry, not to the local buffer, and map entries stay put
// when others are added.
const char* atom_string(ATOM atom) {
  auto it = atom_names().find(atom);
  if (it != atom_names().end()) return it->second.c_str();
  char buf[256];
  if (atom < 0xC000 || !GlobalGetAtomName(atom, buf, sizeof buf)) return nullptr;
  return atom_names().emplace(atom, buf).first->second.c_str();
}

// A class of the caller's instance first, then a global or system class. Instance 0
// finds any.
WindowClass* find_class(LPCSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  WindowClass* any = nullptr;
  for (auto& c : classes()) {
    if (!name_matches(*c, name)) continue;
    if (c->instance == instance && !c->global && !c->system) return c.get();
    // A global or system match is only remembered, because a class private to the instance may
    // still come later in the list. The earliest match is kept, so the newest application class
    // wins over a system one.
    if (c->global || c->system || instance == 0) any = any ? any : c.get();
  }
  return any;
}

WindowClass* register_system_class(const char* name, WNDPROC proc, UINT style) {
  // When the lookup meets a system class of this name it is returned as it stands, and the
  // procedure and style passed in are ignored.
  if (WindowClass* c = find_class(name, 0); c && c->system) return c;
  auto c = std::make_unique<WindowClass>();
  c->name = name;
  c->atom = string_atom(name);
  c->proc = proc;
  c->style = style;
  c->system = true;
  classes().push_back(std::move(c));
  return classes().back().get();
}

}  // namespace w16::user

using namespace w16::user;

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
  // The text may be dereferenced only after IS_INTRESOURCE has ruled out an atom.
  if (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName) return 0;
  if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 || wc->cbWndExtra > 4096)
    return 0;
  bool global = wc->style & CS_GLOBALCLASS;
  for (auto& c : classes()) {
    if (!name_matches(*c, wc->lpszClassName)) continue;
    if (c->system) continue;  // an application class may stand in front of a system one
    // A global class collides with another global one whatever its instance; a private class
    // collides only with a private one of the same instance. Instances 5 and 6 can therefore both
    // own a private "Chart".
    if (global ? c->global : (!c->global && c->instance == wc->hInstance)) return 0;
  }
  auto c = std::make_unique<WindowClass>();
  // A class registered by atom takes the atom's recorded text as its name. An atom without text
  // gets a decimal name: 0x0123 becomes "#291".
  if (IS_INTRESOURCE(wc->lpszClassName)) {
    c->atom = ATOM(uintptr_t(wc->lpszClassName));
    if (const char* n = atom_string(c->atom)) c->name = n;
    else c->name = "#" + std::to_string(c->atom);
  } else {
    c->name = wc->lpszClassName;
    c->atom = string_atom(wc->lpszClassName);
  }
  // Zero means the name could not be made an atom. Nothing is in the list yet, so the new class is
  // simply freed on return.
  if (!c->atom) return 0;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // The menu is kept either as a number or as a copied string, so the caller's text need not
  // outlive this call. GetClassInfo turns it back into one pointer.
  if (wc->lpszMenuName) {
    if (IS_INTRESOURCE(wc->lpszMenuName)) c->menu_id = WORD(uintptr_t(wc->lpszMenuName));
    else c->menu_name = wc->lpszMenuName;
  }
  c->wnd_extra = wc->cbWndExtra;
  c->extra.assign(size_t(wc->cbClsExtra), 0);
  c->global = global;
  // Read before the move below, which leaves c empty.
  ATOM atom = c->atom;
  // Newest first, so a class registered again after UnregisterClass is found.
  classes().push_front(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
  auto& list = classes();
  for (auto it = list.begin(); it != list.end(); ++it) {
    WindowClass& c = **it;
    if (c.system || !name_matches(c, className)) continue;
    if (!c.global && c.instance != instance) continue;
    // Erasing destroys the WindowClass, and windows hold a bare pointer to it, so a class still in
    // use is refused. The search stops here and does not try a later match.
    if (c.windows > 0) return FALSE;
    list.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS wc) {
  WindowClass* c = find_class(className, instance);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = int(c->extra.size());
  wc->cbWndExtra = c->wnd_extra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // The menu and class names point into the class itself, so they last only as long as the class
  // stays registered.
  wc->lpszMenuName = c->menu_name.empty() ? (c->menu_id ? MAKEINTRESOURCE(c->menu_id) : nullptr)
                                          : c->menu_name.c_str();
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Window* w = find_window(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Keeps one byte for the terminator: a size of 5 turns "Button" into "Butt" and returns 4.
  size_t n = std::min(w->cls->name.size(), size_t(size - 1));
  memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return int(n);
}

namespace {

// The negative test comes first, since the conversion to size_t would make such an index huge.
// With 4 extra bytes and a size of 2, index 2 fits and index 3 does not.
bool extra_fits(const std::vector<uint8_t>& extra, int index, int size) {
  return index >= 0 && size_t(index) + size_t(size) <= extra.size();
}

}  // namespace

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  WindowClass* c = w->cls;
  // The named indexes are negative, while zero and up address the class's extra bytes. An unknown
  // negative index fails extra_fits and gives 0.
  switch (index) {
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HICON: return c->icon;
    case GCW_HMODULE: return c->instance;
    case GCW_CBWNDEXTRA: return WORD(c->wnd_extra);
    case GCW_CBCLSEXTRA: return WORD(c->extra.size());
    case GCW_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
  }
  if (!extra_fits(c->extra, index, 2)) return 0;
  // Low byte first, as SetClassWord stores it: bytes 0x34, 0x12 read as 0x1234.
  return WORD(c->extra[index] | c->extra[index + 1] << 8);
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = find_window(hwnd);
  // System classes are shared by all their windows, so the setters here refuse to change them.
  if (!w || w->cls->system) return 0;
  WindowClass* c = w->cls;
  // Fetched before the switch overwrites it. The atom and the two extra sizes have no case below,
  // so setting them changes nothing and returns 0.
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
    case GCW_HBRBACKGROUND: c->background = value; return old;
    case GCW_HCURSOR: c->cursor = value; return old;
    case GCW_HICON: c->icon = value; return old;
    case GCW_STYLE: c->style = value; return old;
    case GCW_HMODULE: c->instance = value; return old;
  }
  if (!extra_fits(c->extra, index, 2)) return 0;
  c->extra[index] = uint8_t(value);
  c->extra[index + 1] = uint8_t(value >> 8);
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  WindowClass* c = w->cls;
  // A LONG carries a cookie in place of the procedure's address; GetClassLongPtr returns the
  // address itself.
  if (index == GCL_WNDPROC) return proc_cookie(c->proc);
  if (index == GCL_MENUNAME) return 0;  // a pointer: GetClassLongPtr answers it
  if (index < 0) return GetClassWord(hwnd, index);
  if (!extra_fits(c->extra, index, 4)) return 0;
  LONG v;
  memcpy(&v, &c->extra[index], 4);
  return v;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = find_window(hwnd);
  if (!w || w->cls->system) return 0;
  WindowClass* c = w->cls;
  if (index == GCL_WNDPROC) {
    // A value that yields no procedure leaves the class unchanged.
    WNDPROC p = proc_from_long(value);
    if (!p) return 0;
    LONG old = proc_cookie(c->proc);
    c->proc = p;
    return old;
  }
  if (index < 0) return SetClassWord(hwnd, index, WORD(value));
  if (!extra_fits(c->extra, index, 4)) return 0;
  LONG old;
  memcpy(&old, &c->extra[index], 4);
  memcpy(&c->extra[index], &value, 4);
  return old;
}

LONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Window* w = find_window(hwnd);
  if (!w) return 0;
  WindowClass* c = w->cls;
  if (index == GCL_WNDPROC) return LONG_PTR(c->proc);
  if (index == GCL_MENUNAME)
    return c->menu_name.empty() ? LONG_PTR(c->menu_id) : LONG_PTR(c->menu_name.c_str());
  // Eight bytes are read where they fit, otherwise the call drops to the four-byte read. With 8
  // extra bytes, index 0 gives eight bytes and index 4 gives four.
  if (index >= 0 && extra_fits(c->extra, index, 8)) {
    LONG_PTR v;
    memcpy(&v, &c->extra[index], 8);
    return v;
  }
  return GetClassLong(hwnd, index);
}

LONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Window* w = find_window(hwnd);
  if (!w || w->cls->system) return 0;
  WindowClass* c = w->cls;
  if (index == GCL_WNDPROC) {
    WNDPROC p = proc_from_pointer(value);
    if (!p) return 0;
    LONG_PTR old = LONG_PTR(c->proc);
    c->proc = p;
    return old;
  }
  // Uses the same width rule as GetClassLongPtr, so a value reads back as it was written. Where
  // only four bytes fit, the last line narrows the value to a LONG.
  if (index >= 0 && extra_fits(c->extra, index, 8)) {
    LONG_PTR old;
    memcpy(&old, &c->extra[index], 8);
    memcpy(&c->extra[index], &value, 8);
    return old;
  }
  return SetClassLong(hwnd, index, LONG(value));
}
