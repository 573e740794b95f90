// Input: host events become mouse and keyboard messages, in the order they came.
//
// A mouse event is turned into a message when the pump reaches it: the window under the
// cursor is found by WM_NCHITTEST (or is the capture), it gets WM_SETCURSOR, a press in an
// inactive window (or in an MDI document that is not the active one) asks WM_MOUSEACTIVATE
// first, and presses close enough in time and place
// become double clicks (in the client area only for CS_DBLCLKS classes). Keys go to the
// focus window, or as WM_SYSKEYDOWN/UP to the active window when nothing has the focus.
//
// Key message lParam bit 25 (reserved in Windows) marks a key whose character the host
// delivers itself as WM_CHAR; TranslateMessage makes no character for it unless Ctrl or
// Alt is held.
#include <w16/winuser.h>

#include "kernel/codepage.h"
#include "user/activation.h"
#include "user/input.h"
#include "user/message_queue.h"
#include "user/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace w16::user {

namespace {

constexpr LPARAM kTextFollows = LPARAM(1) << 25;

struct InputState {
  std::deque<RawInput> raw;
  BYTE sync[256] = {};
  BYTE async[256] = {};
  POINT cursor{0, 0};
  UINT double_click_ms = 500;
  // The last press, for double clicks.
  int last_button = 0;
  DWORD last_time = 0;
  POINT last_pos{0, 0};
  HWND last_hwnd = 0;
  bool last_client = false;
  UINT last_pressed = 0;  // the last key that went down (not a repeat)
};

InputState& input() {
  static InputState s;
  return s;
}

bool down(const BYTE* state, int vk) { return state[vk & 0xFF] & 0x80; }

// Whether the window lies in a document window of an MDI client that is not the client's
// active one. A press there asks WM_MOUSEACTIVATE as a press in an inactive top-level
// window does, and DefMDIChildProc answers it by activating the document: a document that
// hands the focus on to a control of its own never lets DefMDIChildProc see the focus come.
bool in_inactive_document(Window* w) {
  for (; w && (w->style & WS_CHILD); w = find_window(w->parent)) {
    Window* parent = find_window(w->parent);
    if (!parent || !parent->cls) return false;
    if (parent->cls->name == "MDICLIENT")
      return HWND(LOWORD(SendMessage(parent->hwnd, WM_MDIGETACTIVE, 0, 0))) != w->hwnd;
  }
  return false;
}

WPARAM mouse_keys() {
  const BYTE* a = input().async;
  WPARAM k = 0;
  if (down(a, VK_LBUTTON)) k |= MK_LBUTTON;
  if (down(a, VK_RBUTTON)) k |= MK_RBUTTON;
  if (down(a, VK_MBUTTON)) k |= MK_MBUTTON;
  if (down(a, VK_SHIFT)) k |= MK_SHIFT;
  if (down(a, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// The window under a screen point and its hit-test answer, asking each candidate.
HWND hit_child(HWND parent, POINT pt, int* hit) {
  Window* p = find_window(parent);
  if (!p) return 0;
  std::vector<HWND> kids = p->children;
  for (HWND h : kids) {
    Window* c = find_window(h);
    if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    POINT o = window_origin(c);
    if (!Rect{o.x, o.y, o.x + c->rect.width(), o.y + c->rect.height()}.contains(pt.x, pt.y)) continue;
    int ht = int(int16_t(send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
    if (ht == HTTRANSPARENT) continue;
    if (ht == HTCLIENT && !is_minimized(c))
      if (HWND deeper = hit_child(h, pt, hit)) return deeper;
    *hit = ht;
    return h;
  }
  return 0;
}

HWND window_under(POINT pt, int* hit) {
  std::vector<HWND> tops = desktop_window()->children;
  for (HWND h : tops) {
    Window* t = find_window(h);
    if (!t || !(t->style & WS_VISIBLE) || !t->rect.contains(pt.x, pt.y)) continue;
    if (t->style & WS_DISABLED) {
      *hit = HTERROR;
      return h;
    }
    int ht = int(int16_t(send(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y))));
    if (ht == HTTRANSPARENT) continue;
    if (ht == HTCLIENT && !is_minimized(t))
      if (HWND child = hit_child(h, pt, hit)) return child;
    *hit = ht;
    return h;
  }
  return 0;
}

void cook_mouse(const RawInput& in) {
  InputState& s = input();
  s.cursor = {int16_t(in.x), int16_t(in.y)};
  static constexpr int kButtonVk[] = {0, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  int b = (in.button >= 1 && in.button <= 3) ? in.button : 0;
  if (b) {
    if (in.down) s.async[kButtonVk[b]] |= 0x80;
    else s.async[kButtonVk[b]] &= ~0x80;
  }
  POINT pt = s.cursor;
  int hit = HTCLIENT;
  HWND target = capture();
  bool captured = target != 0;
  if (!captured) target = window_under(pt, &hit);
  if (!target) return;
  if (hit == HTERROR) {
    if (b && in.down) MessageBeep(0);
    return;
  }
  static constexpr UINT kDown[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  UINT msg = b ? (in.down ? kDown[b] : kDown[b] + 1) : WM_MOUSEMOVE;
  if (!captured) {
    send(target, WM_SETCURSOR, target, MAKELPARAM(hit, msg));
    if (!find_window(target)) return;
  }
  if (b && in.down && !captured) {
    Window* top = top_level_of(find_window(target));
    if (top && top->hwnd != active()) {
      LRESULT r = send(target, WM_MOUSEACTIVATE, top->hwnd, MAKELPARAM(hit, msg));
      if (r != MA_NOACTIVATE && find_window(top->hwnd)) activate(top->hwnd, WA_CLICKACTIVE);
      if (r == MA_ACTIVATEANDEAT || !find_window(target)) return;
    } else if (top && in_inactive_document(find_window(target))) {
      LRESULT r = send(target, WM_MOUSEACTIVATE, top->hwnd, MAKELPARAM(hit, msg));
      if (r == MA_ACTIVATEANDEAT || !find_window(target)) return;
    }
  }
  Window* w = find_window(target);
  if (!w) return;
  bool client = captured || hit == HTCLIENT;
  if (b && in.down) {
    int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    bool second = !in.no_double && s.last_button == b && s.last_hwnd == target &&
                  s.last_client == client && DWORD(in.time - s.last_time) <= s.double_click_ms &&
                  abs(pt.x - s.last_pos.x) <= cx / 2 + 1 && abs(pt.y - s.last_pos.y) <= cy / 2 + 1;
    if (second && (!client || (w->cls->style & CS_DBLCLKS))) {
      msg = kDown[b] + 2;
      s.last_button = 0;
    } else {
      s.last_button = b;
      s.last_time = in.time;
      s.last_pos = pt;
      s.last_hwnd = target;
      s.last_client = client;
    }
  }
  MSG m{};
  m.hwnd = target;
  m.time = in.time;
  m.pt = pt;
  if (client) {
    POINT o = client_origin(w);
    m.message = msg;
    m.wParam = mouse_keys();
    m.lParam = MAKELPARAM(int16_t(pt.x - o.x), int16_t(pt.y - o.y));
    // A press in a child window is told to its ancestors.
    if (b && in.down && (w->style & WS_CHILD) && !captured) {
      HWND child = target;
      Window* cw = w;
      while (cw && (cw->style & WS_CHILD) && !(cw->exstyle & WS_EX_NOPARENTNOTIFY)) {
        HWND parent = cw->parent;
        Window* pw = find_window(parent);
        if (!pw || !pw->parent) break;
        POINT po = client_origin(pw);
        send(parent, WM_PARENTNOTIFY, WPARAM(msg == kDown[b] + 2 ? kDown[b] : msg),
             MAKELPARAM(int16_t(pt.x - po.x), int16_t(pt.y - po.y)));
        child = parent;
        cw = find_window(child);
      }
      if (!find_window(target)) return;
    }
  } else {
    m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    m.wParam = WPARAM(hit);
    m.lParam = MAKELPARAM(pt.x, pt.y);
  }
  post_input(m);
}

void cook_key(const RawInput& in) {
  InputState& s = input();
  UINT vk = in.vk & 0xFF;
  bool was_down = down(s.async, int(vk));
  if (in.down) {
    if (!was_down) s.async[vk] ^= 0x01;  // toggles (Caps Lock, Num Lock)
    if (!was_down) s.last_pressed = vk;
    s.async[vk] |= 0x80;
  } else {
    s.async[vk] &= ~0x80;
  }
  bool alt = down(s.async, VK_MENU), ctrl = down(s.async, VK_CONTROL);
  bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !ctrl);
  HWND target = focus();
  if (!target) {
    target = active();
    sys = true;
  }
  if (!target) return;
  LPARAM lp = 1 | LPARAM(in.scan & 0xFF) << 16;
  if (in.extended) lp |= LPARAM(1) << 24;
  if (in.text_follows) lp |= kTextFollows;
  if (alt) lp |= LPARAM(1) << 29;
  if (was_down) lp |= LPARAM(1) << 30;
  if (!in.down) lp |= LPARAM(1) << 31;
  UINT msg = sys ? (in.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (in.down ? WM_KEYDOWN : WM_KEYUP);
  MSG m{target, msg, WPARAM(vk), LPARAM(uint32_t(lp)), in.time, s.cursor};
  post_input(m);
}

void cook_char(const RawInput& in) {
  HWND target = focus() ? focus() : active();
  if (!target) return;
  MSG m{target, WM_CHAR, WPARAM(in.ch), 1, in.time, input().cursor};
  post_input(m);
}

// US keyboard layout: the characters of the keys that have one, unshifted and shifted.
struct KeyChars {
  UINT vk;
  char plain, shifted;
};
constexpr KeyChars kKeyChars[] = {
    {'0', '0', ')'}, {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'}, {'4', '4', '$'},
    {'5', '5', '%'}, {'6', '6', '^'}, {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('},
    {VK_SPACE, ' ', ' '}, {VK_OEM_1, ';', ':'}, {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
    {VK_OEM_2, '/', '?'}, {VK_OEM_3, '`', '~'}, {VK_OEM_4, '[', '{'}, {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'}, {VK_OEM_7, '\'', '"'}, {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},
    {VK_SUBTRACT, '-', '-'}, {VK_DIVIDE, '/', '/'},
};

}  // namespace

void push_input(const RawInput& in) {
  RawInput e = in;
  if (!e.time) e.time = now();
  input().raw.push_back(e);
}

bool cook_input() {
  InputState& s = input();
  if (s.raw.empty()) return false;
  // One event at a time, when the last one has been taken: where a click goes depends on
  // the capture and the windows as they are by then.
  RawInput e = s.raw.front();
  s.raw.pop_front();
  switch (e.kind) {
    case RawInput::Mouse: cook_mouse(e); break;
    case RawInput::Key: cook_key(e); break;
    case RawInput::Char: cook_char(e); break;
  }
  return true;
}

bool input_pending() { return !input().raw.empty(); }

void note_message_taken(const MSG& m) {
  BYTE* k = input().sync;
  auto set = [k](int vk, bool on) {
    if (on) {
      if (!(k[vk] & 0x80)) k[vk] ^= 0x01;
      k[vk] |= 0x80;
    } else {
      k[vk] &= ~0x80;
    }
  };
  if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) {
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR || m.message == WM_DEADCHAR ||
        m.message == WM_SYSDEADCHAR)
      return;
    bool up = m.message == WM_KEYUP || m.message == WM_SYSKEYUP;
    set(m.wParam & 0xFF, !up);
  } else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
    set(VK_LBUTTON, m.wParam & MK_LBUTTON);
    set(VK_RBUTTON, m.wParam & MK_RBUTTON);
    set(VK_MBUTTON, m.wParam & MK_MBUTTON);
    set(VK_SHIFT, m.wParam & MK_SHIFT);
    set(VK_CONTROL, m.wParam & MK_CONTROL);
  } else if (m.message >= WM_NCLBUTTONDOWN && m.message <= WM_NCMBUTTONDBLCLK) {
    static constexpr int kVk[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    int i = (m.message - WM_NCLBUTTONDOWN) / 3;
    set(kVk[i], (m.message - WM_NCLBUTTONDOWN) % 3 != 1);
  }
}

bool key_down_now(UINT vk) { return down(input().async, int(vk)); }
POINT cursor_pos() { return input().cursor; }

void set_cursor_pos(int x, int y) {
  input().cursor = {int16_t(std::clamp(x, 0, screen_width() - 1)),
                    int16_t(std::clamp(y, 0, screen_height() - 1))};
}

void cancel_double_click() { input().last_button = 0; }

int translate_key(UINT vk, const BYTE* state) {
  bool shift = down(state, VK_SHIFT), ctrl = down(state, VK_CONTROL), alt = down(state, VK_MENU);
  bool caps = state[VK_CAPITAL] & 0x01;
  if (ctrl && alt) return -1;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return int(vk - 'A' + 1);
    bool upper = shift != caps;
    return upper ? int(vk) : int(vk - 'A' + 'a');
  }
  switch (vk) {
    case VK_RETURN: return ctrl ? '\n' : '\r';
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? -1 : '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_CANCEL: return ctrl ? 0x03 : -1;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return ctrl ? -1 : int('0' + vk - VK_NUMPAD0);
  if (vk == VK_DECIMAL) return ctrl ? -1 : '.';
  if (ctrl) {
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    if (vk == VK_SPACE) return ' ';
    return -1;
  }
  for (const KeyChars& k : kKeyChars)
    if (k.vk == vk) return uint8_t(shift ? k.shifted : k.plain);
  return -1;
}

bool key_for_char(uint8_t ch, UINT* vk, bool* shift) {
  *shift = false;
  if (ch >= 'a' && ch <= 'z') {
    *vk = UINT(ch - 'a' + 'A');
    return true;
  }
  if (ch >= 'A' && ch <= 'Z') {
    *vk = ch;
    *shift = true;
    return true;
  }
  switch (ch) {
    case '\r': case '\n': *vk = VK_RETURN; return true;
    case '\t': *vk = VK_TAB; return true;
    case '\b': *vk = VK_BACK; return true;
    case 0x1B: *vk = VK_ESCAPE; return true;
  }
  for (const KeyChars& k : kKeyChars) {
    if (k.vk >= VK_MULTIPLY && k.vk <= VK_DIVIDE) continue;  // the main keys first
    if (uint8_t(k.plain) == ch) { *vk = k.vk; return true; }
    if (uint8_t(k.shifted) == ch) { *vk = k.vk; *shift = true; return true; }
  }
  return false;
}

UINT scan_code_for(UINT vk, bool* extended) {
  // Scan codes of the PC keyboard (set 1) for the keys that have a virtual key here.
  static constexpr struct { UINT vk; UINT scan; bool ext; } kScans[] = {
      {VK_ESCAPE, 0x01, false}, {'1', 0x02, false}, {'2', 0x03, false}, {'3', 0x04, false},
      {'4', 0x05, false}, {'5', 0x06, false}, {'6', 0x07, false}, {'7', 0x08, false},
      {'8', 0x09, false}, {'9', 0x0A, false}, {'0', 0x0B, false}, {VK_OEM_MINUS, 0x0C, false},
      {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false}, {VK_TAB, 0x0F, false},
      {'Q', 0x10, false}, {'W', 0x11, false}, {'E', 0x12, false}, {'R', 0x13, false},
      {'T', 0x14, false}, {'Y', 0x15, false}, {'U', 0x16, false}, {'I', 0x17, false},
      {'O', 0x18, false}, {'P', 0x19, false}, {VK_OEM_4, 0x1A, false}, {VK_OEM_6, 0x1B, false},
      {VK_RETURN, 0x1C, false}, {VK_CONTROL, 0x1D, false}, {'A', 0x1E, false},
      {'S', 0x1F, false}, {'D', 0x20, false}, {'F', 0x21, false}, {'G', 0x22, false},
      {'H', 0x23, false}, {'J', 0x24, false}, {'K', 0x25, false}, {'L', 0x26, false},
      {VK_OEM_1, 0x27, false}, {VK_OEM_7, 0x28, false}, {VK_OEM_3, 0x29, false},
      {VK_SHIFT, 0x2A, false}, {VK_OEM_5, 0x2B, false}, {'Z', 0x2C, false}, {'X', 0x2D, false},
      {'C', 0x2E, false}, {'V', 0x2F, false}, {'B', 0x30, false}, {'N', 0x31, false},
      {'M', 0x32, false}, {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false},
      {VK_OEM_2, 0x35, false}, {VK_MULTIPLY, 0x37, false}, {VK_MENU, 0x38, false},
      {VK_SPACE, 0x39, false}, {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false},
      {VK_F2, 0x3C, false}, {VK_F3, 0x3D, false}, {VK_F4, 0x3E, false}, {VK_F5, 0x3F, false},
      {VK_F6, 0x40, false}, {VK_F7, 0x41, false}, {VK_F8, 0x42, false}, {VK_F9, 0x43, false},
      {VK_F10, 0x44, false}, {VK_NUMLOCK, 0x45, false}, {VK_SCROLL, 0x46, false},
      {VK_NUMPAD7, 0x47, false}, {VK_NUMPAD8, 0x48, false}, {VK_NUMPAD9, 0x49, false},
      {VK_SUBTRACT, 0x4A, false}, {VK_NUMPAD4, 0x4B, false}, {VK_NUMPAD5, 0x4C, false},
      {VK_NUMPAD6, 0x4D, false}, {VK_ADD, 0x4E, false}, {VK_NUMPAD1, 0x4F, false},
      {VK_NUMPAD2, 0x50, false}, {VK_NUMPAD3, 0x51, false}, {VK_NUMPAD0, 0x52, false},
      {VK_DECIMAL, 0x53, false}, {VK_F11, 0x57, false}, {VK_F12, 0x58, false},
      {VK_HOME, 0x47, true}, {VK_UP, 0x48, true}, {VK_PRIOR, 0x49, true}, {VK_LEFT, 0x4B, true},
      {VK_RIGHT, 0x4D, true}, {VK_END, 0x4F, true}, {VK_DOWN, 0x50, true},
      {VK_NEXT, 0x51, true}, {VK_INSERT, 0x52, true}, {VK_DELETE, 0x53, true},
      {VK_DIVIDE, 0x35, true},
  };
  for (const auto& s : kScans)
    if (s.vk == vk) {
      if (extended) *extended = s.ext;
      return s.scan;
    }
  if (extended) *extended = false;
  return 0;
}

UINT last_key_pressed() { return input().last_pressed; }

}  // namespace w16::user

using namespace w16::user;

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  UINT m = msg->message;
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  const BYTE* state = input().sync;
  bool modified = down(state, VK_CONTROL) || down(state, VK_MENU);
  if ((msg->lParam & kTextFollows) && !modified) return TRUE;
  int c = translate_key(msg->wParam, state);
  if (c < 0 && m == WM_SYSKEYDOWN && !down(state, VK_CONTROL)) {
    // Alt with a letter or digit: the character the key makes without Alt.
    BYTE plain[256];
    memcpy(plain, state, sizeof plain);
    plain[VK_MENU] = 0;
    c = translate_key(msg->wParam, plain);
  }
  if (c < 0) return TRUE;
  MSG out = *msg;
  out.message = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  out.wParam = WPARAM(c);
  post_front(out);
  return TRUE;
}

int GetKeyState(int vk) {
  BYTE b = input().sync[vk & 0xFF];
  return int(int16_t((b & 0x80 ? 0x8000 : 0) | (b & 0x01)));
}

int GetAsyncKeyState(int vk) {
  BYTE b = input().async[vk & 0xFF];
  return int(int16_t((b & 0x80) ? 0x8000 : 0));
}

void GetKeyboardState(BYTE* state) {
  if (state) memcpy(state, input().sync, 256);
}

void SetKeyboardState(BYTE* state) {
  if (state) memcpy(input().sync, state, 256);
}

UINT GetDoubleClickTime(void) { return input().double_click_ms; }
void SetDoubleClickTime(UINT ms) { input().double_click_ms = ms ? ms : 500; }

void GetCursorPos(LPPOINT pt) {
  if (pt) *pt = cursor_pos();
}
