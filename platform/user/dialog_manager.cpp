// Dialog boxes: creation from templates, the modal loop, DefDlgProc, the keyboard
// interface of IsDialogMessage and the dialog item helpers.
#include "user/dialog_internal.h"

#include "user/host_backend.h"
#include "kernel/resource_access.h"
#include "user/controls/control_common.h"
#include "user/controls/control_messages.h"
#include "user/message_queue.h"
#include "user/window.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace w16::user {

namespace {

// Builds dialogs from parsed templates and runs them, keeping per-window state in one map from the
// end of window creation until WM_NCDESTROY. The public creation calls turn a resource, global
// block or pointer into a parsed template and hand it to create_dialog; the modal ones then pass
// the window to run_modal_dialog. There messages go through handle_dialog_message, which turns
// keys into focus moves, mnemonics and commands, while DefDlgProc offers each message to the
// dialog procedure before its own defaults. EndDialog only marks the state as ended, and the modal
// loop sees the mark and destroys the window. Program code can destroy a dialog during nearly any
// sent message, so state and handles are looked up again afterwards.
struct DialogState {
  HFONT font = 0;
  // True while the dialog must delete the font itself; a font handed in later by WM_SETFONT stays
  // with its sender.
  bool owns_font = false;
  // Pixels per 4 horizontal and 8 vertical dialog units, measured from the template's font when it
  // has one.
  POINT units{8, 16};
  // Meaningful only while has_def is true, because 0 could also be a real control id.
  WORD def_id = 0;
  bool has_def = false;
  // Set by EndDialog; the modal loop stops on it, and a dialog ended during WM_INITDIALOG is never
  // shown by run_modal_dialog.
  bool ended = false;
  int result = 0;
  // A direct child of the dialog, not a window nested deeper. It may have been destroyed since, so
  // it is checked with IsWindow and IsChild before use.
  HWND saved_focus = 0;
};

// Inserting another dialog leaves references to the entries valid, but erasing an entry ends its
// own. A nested dialog may therefore be created while a state pointer is held, whereas destroying
// the same dialog makes that pointer stale.
std::unordered_map<HWND, DialogState>& dialogs() {
  static std::unordered_map<HWND, DialogState> map;
  return map;
}

// Null for a window that is no dialog, and also for a dialog whose CreateWindowEx has not returned
// yet, so messages sent during creation run without state.
DialogState* state_of(HWND hwnd) {
  auto it = dialogs().find(hwnd);
  return it == dialogs().end() ? nullptr : &it->second;
}

// The procedure that DefDlgProc picks up at WM_NCCREATE of the dialog being made.
DLGPROC& pending_proc() {
  // One slot is enough because create_dialog fills it just before CreateWindowEx and DefDlgProc
  // empties it at WM_NCCREATE.
  static DLGPROC proc = nullptr;
  return proc;
}

LRESULT dialog_class_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, msg, wParam, lParam);
}

// Registers the dialog class during static initialization, before any dialog can be created. The
// extra window bytes hold the dialog procedure and its message result, which DefDlgProc reads and
// writes.
struct Registrar {
  Registrar() {
    WindowClass* c = register_system_class("#32770", dialog_class_proc, CS_SAVEBITS | CS_DBLCLKS);
    c->wnd_extra = DLGWINDOWEXTRA;
    c->background = HBRUSH(COLOR_WINDOW + 1);
  }
};
Registrar registrar;

// Gives the arrow to system classes that have no cursor yet. It runs once, from the first
// create_dialog, and leaves a cursor that is already set alone.
void ensure_cursors() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* name : {"#32770", "BUTTON", "STATIC", "LISTBOX", "COMBOBOX", "ComboLBox",
                           "SCROLLBAR"})
    if (WindowClass* c = find_class(name, 0); c && c->system && !c->cursor)
      c->cursor = LoadCursor(0, IDC_ARROW);
}

DWORD style(HWND hwnd) { return DWORD(GetWindowLong(hwnd, GWL_STYLE)); }

bool usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

// Asks a control which keys it wants and what kind it is. With a message, the key and the message
// itself go along, so a control can answer differently for each key.
UINT dlg_code(HWND hwnd, MSG* msg = nullptr) {
  return UINT(SendMessage(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, LPARAM(msg)));
}

// The dialog's child that holds `hwnd` (itself when it is one).
HWND dialog_child(HWND dialog, HWND hwnd) {
  // Climbs parent by parent. For the edit field inside a combo box it answers the combo box, which
  // is what tab order and groups are made of. The dialog itself, or a window outside it, gives 0.
  while (hwnd && GetParent(hwnd) != dialog) {
    HWND parent = GetParent(hwnd);
    if (!parent || !IsChild(dialog, parent)) return 0;
    hwnd = parent;
  }
  return hwnd;
}

HWND first_child(HWND dialog) { return GetWindow(dialog, GW_CHILD); }

std::vector<HWND> children(HWND dialog) {
  std::vector<HWND> out;
  for (HWND h = first_child(dialog); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

HWND find_dialog_of(HWND control) {
  // The nearest ancestor with state wins, so a control in a nested dialog belongs to the inner
  // one.
  for (HWND h = GetParent(control); h; h = GetParent(h))
    if (state_of(h)) return h;
  return 0;
}

HWND button_with_id(HWND dialog, WORD id) {
  HWND h = GetDlgItem(dialog, id);
  return h;
}

// Restyles only a push button whose state really differs, going by its dialog code. Other controls
// answer neither flag and are left as they are, so any control may be passed.
void set_button_default(HWND button, bool def) {
  if (!button) return;
  UINT code = dlg_code(button);
  if (def && (code & DLGC_UNDEFPUSHBUTTON))
    SendMessage(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  else if (!def && (code & DLGC_DEFPUSHBUTTON))
    SendMessage(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
}

// The default push button follows the focus: a focused push button is the default; when
// the focus is elsewhere the dialog's default id has it.
void check_default(HWND dialog, HWND focus) {
  DialogState* st = state_of(dialog);
  if (!st) return;
  HWND def = st->has_def ? button_with_id(dialog, st->def_id) : 0;
  UINT code = focus ? dlg_code(focus) : 0;
  bool focus_is_push = code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
  // Strips the default look from every child except the one that should have it, before giving it
  // out below. If OK is the default id and Help takes the focus, OK becomes plain and Help
  // default; when the focus moves to an edit field, Help becomes plain and OK default again.
  for (HWND h : children(dialog)) {
    if (!(dlg_code(h) & DLGC_DEFPUSHBUTTON)) continue;
    if (focus_is_push ? h != focus : h != def) set_button_default(h, false);
  }
  if (focus_is_push) set_button_default(focus, true);
  else set_button_default(def, true);
}

// Moves the focus the way the keyboard does: a control that reports DLGC_HASSETSEL also gets its
// whole text selected, so typing replaces it.
void set_dialog_focus(HWND dialog, HWND control) {
  if (!control) return;
  UINT code = dlg_code(control);
  SetFocus(control);
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
  // The real focus is read back instead of using `control`, since a focus handler may have moved
  // it on.
  check_default(dialog, dialog_child(dialog, GetFocus()));
}

HWND first_tab_item(HWND dialog) { return GetNextDlgTabItem(dialog, 0, FALSE); }

// The command's lParam carries the button handle in the low word and BN_CLICKED in the high word.
// The handle is 0 when no control has the id, and the command is sent all the same.
void send_click(HWND dialog, HWND button, WORD id) {
  SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(button, BN_CLICKED));
}

// A press of Enter: the focused push button, else the default id, else IDOK.
void press_default(HWND dialog, HWND focus) {
  WORD id = IDOK;
  HWND button = 0;
  UINT code = focus ? dlg_code(focus) : 0;
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    button = focus;
    id = WORD(GetDlgCtrlID(focus));
  } else {
    // Asked by message rather than from the state, so that a dialog procedure can answer
    // DM_GETDEFID itself. Without DC_HASDEFID in the high word the id stays IDOK.
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
    button = GetDlgItem(dialog, id);
  }
  // A disabled default button blocks Enter: a beep and no command. A missing button does not block
  // it.
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  if (button && (dlg_code(button) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    // The button shows the press.
    SendMessage(button, BM_SETSTATE, TRUE, 0);
    SendMessage(button, BM_SETSTATE, FALSE, 0);
  }
  send_click(dialog, button, id);
}

// Escape and WM_CLOSE both come here. The dialog is not closed, it only receives IDCANCEL and
// decides for itself; a disabled Cancel button turns the request into a beep.
void press_cancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  send_click(dialog, cancel, IDCANCEL);
}

// A mnemonic: the control whose text underlines `ch`; a static or group box hands the
// focus on to the next control that takes it.
bool do_mnemonic(HWND dialog, HWND focus, char ch) {
  std::vector<HWND> all = children(dialog);
  if (all.empty()) return false;
  char want = controls::to_lower_ansi(ch);
  size_t start = 0;
  HWND from = dialog_child(dialog, focus);
  // The search starts behind the focused control and wraps, so the focused one is tried last.
  // Repeating a mnemonic shared by several controls therefore steps through them. With the focus
  // on no child, it starts at the first.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == from) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    HWND h = all[(start + k) % all.size()];
    if (!IsWindowVisible(h)) continue;
    UINT code = dlg_code(h);
    char cls[16] = "";
    GetClassName(h, cls, sizeof cls);
    bool is_static = lstrcmpi(cls, "STATIC") == 0;
    // With SS_NOPREFIX an ampersand is plain text, so there is no mnemonic to find.
    if (is_static && (style(h) & SS_NOPREFIX)) continue;
    if (is_static && (style(h) & 0x0F) == SS_ICON) continue;
    if (!is_static && !(code & DLGC_BUTTON) && !(code & DLGC_STATIC)) continue;
    std::string text = controls::window_text(h);
    if (controls::mnemonic_of(text) != want) continue;
    // A disabled button is passed over, but a disabled static still serves as the label of the
    // control after it.
    if (!IsWindowEnabled(h) && !is_static) continue;
    if (is_static || (code & DLGC_STATIC)) {
      // The next control after it that takes the focus.
      size_t at = std::find(all.begin(), all.end(), h) - all.begin();
      for (size_t j = 1; j < all.size(); ++j) {
        HWND next = all[(at + j) % all.size()];
        if (!usable(next)) continue;
        if (dlg_code(next) & DLGC_STATIC) continue;
        set_dialog_focus(dialog, next);
        return true;
      }
      // The label matched but nothing after it can take the focus; the key still counts as used,
      // so no beep follows.
      return true;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      // A push button acts at once.
      SendMessage(h, controls::kButtonClick, 0, 0);
      return true;
    }
    set_dialog_focus(dialog, h);
    // Setting the focus runs program code that may destroy the control, hence the check before the
    // click that toggles a check box or selects a radio button.
    if (IsWindow(h)) SendMessage(h, controls::kButtonClick, 0, 0);
    return true;
  }
  return false;
}

// True means the message has been fully dealt with, including translation and dispatch, so a
// caller must not dispatch it again. False is left for messages of windows outside the dialog, or
// for a dialog that is gone.
bool handle_dialog_message(HWND dialog, MSG* msg) {
  if (!IsWindow(dialog)) return false;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  bool key = msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
  if (!key) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
  }
  HWND focus = msg->hwnd;
  UINT code = dlg_code(focus, msg);
  // Such a control gets every key untouched, even Tab, Enter and Escape.
  if (code & DLGC_WANTALLKEYS) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
  }
  if (msg->message == WM_KEYDOWN) {
    switch (msg->wParam) {
      case VK_TAB:
        // Leaving the switch here, as for the arrows below, falls through to the normal dispatch
        // at the end, so the control receives the key.
        if (code & DLGC_WANTTAB) break;
        {
          bool back = GetKeyState(VK_SHIFT) < 0;
          HWND next = GetNextDlgTabItem(dialog, dialog_child(dialog, focus), back);
          set_dialog_focus(dialog, next);
        }
        return true;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (code & DLGC_WANTARROWS) break;
        {
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, dialog_child(dialog, focus), back);
          // A group with one usable control answers that same control; skipping it avoids a second
          // click on a radio button that already has the focus.
          if (next && next != dialog_child(dialog, focus)) {
            set_dialog_focus(dialog, next);
            // Radio buttons are selected as the arrows reach them, while other controls in a group
            // only take the focus.
            if (IsWindow(next) && (dlg_code(next) & DLGC_RADIOBUTTON))
              SendMessage(next, controls::kButtonClick, 0, 0);
          }
        }
        return true;
      case VK_RETURN:
        press_default(dialog, dialog_child(dialog, focus));
        return true;
      case VK_ESCAPE:
        press_cancel(dialog);
        return true;
    }
  } else if (msg->message == WM_CHAR) {
    // Blanks and control characters go on to the control, so the space bar still works a button.
    // Other characters act as mnemonics without Alt, unless the control wants characters.
    if (!(code & DLGC_WANTCHARS) && msg->wParam > ' ') {
      if (do_mnemonic(dialog, focus, char(msg->wParam))) return true;
      MessageBeep(0);
      return true;
    }
  } else if (msg->message == WM_SYSCHAR) {
    // An unmatched Alt key is dispatched without a beep, so that the default handling can still
    // use it, for example for a menu.
    if (do_mnemonic(dialog, focus, char(msg->wParam))) return true;
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

// The negative height asks for a character height without internal leading. At 96 pixels per inch,
// 8 points give MulDiv(8, 96, 72) = 11, so the height is -11.
HFONT make_dialog_font(const DialogTemplate& t, HDC dc) {
  int height = -MulDiv(t.points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                    VARIABLE_PITCH | FF_SWISS, t.face.c_str());
}

POINT font_units(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  DWORD ext = GetTextExtent(dc, kLetters, 52);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  // The average width over the 52 letters, with half of 52 added so that it rounds to nearest: an
  // extent of 390 gives 416 / 52 = 8.
  return POINT{int16_t((LOWORD(ext) + 26) / 52), int16_t(tm.tmHeight)};
}

}  // namespace

HWND owner_window(HWND owner) {
  Window* w = find_window(owner);
  if (!w) return 0;
  Window* top = top_level_of(w);
  return top ? top->hwnd : 0;
}

POINT dialog_base_units(HWND dialog) {
  // A window without state gets the fixed system units, so MapDialogRect also works on ordinary
  // windows.
  if (DialogState* st = state_of(dialog)) return st->units;
  DWORD u = GetDialogBaseUnits();
  return POINT{int16_t(LOWORD(u)), int16_t(HIWORD(u))};
}

void dialog_focus_moved(HWND control) {
  HWND dialog = find_dialog_of(control);
  if (!dialog) return;
  HWND child = dialog_child(dialog, control);
  // Stored before the default button is updated, so that a later activation returns to this
  // control.
  if (DialogState* st = state_of(dialog)) st->saved_focus = child;
  check_default(dialog, child);
}

HWND create_dialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param) {
  ensure_cursors();
  HDC screen = GetDC(0);
  HFONT font = 0;
  POINT units{int16_t(LOWORD(GetDialogBaseUnits())), int16_t(HIWORD(GetDialogBaseUnits()))};
  if (t.style & DS_SETFONT) {
    font = make_dialog_font(t, screen);
    if (font) units = font_units(screen, font);
  }
  ReleaseDC(0, screen);
  auto px = [&](int v) { return MulDiv(v, units.x, 4); };
  auto py = [&](int v) { return MulDiv(v, units.y, 8); };

  // The dialog is created hidden and shown only after its controls exist and WM_INITDIALOG has
  // run.
  DWORD dstyle = t.style & ~(WS_VISIBLE);
  DWORD ex = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
  HMENU menu = 0;
  if (!t.menu.empty() || t.menu_id)
    menu = LoadMenu(instance, t.menu_id ? MAKEINTRESOURCE(t.menu_id) : t.menu.c_str());
  // The template gives the size of the client area, so the frame, caption and menu are added
  // around it. The adjusted left and top are zero or negative, and adding them puts the client
  // area's corner, not the frame's, at the template position. With units of 8 by 16, a size of 100
  // by 50 dialog units is a client area of 200 by 100 pixels.
  RECT rc{0, 0, int16_t(px(t.cx)), int16_t(py(t.cy))};
  AdjustWindowRectEx(&rc, dstyle, menu != 0, ex);
  int x = px(t.x) + rc.left, y = py(t.y) + rc.top;
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  HWND top_owner = owner_window(owner);
  if (!(dstyle & WS_CHILD)) {
    // The position counts from the client area of the window given as owner, even when that is a
    // child and its top-level window becomes the real owner.
    if (owner && !(t.style & DS_ABSALIGN)) {
      POINT p{int16_t(x), int16_t(y)};
      ClientToScreen(owner, &p);
      x = p.x;
      y = p.y;
    }
    // Kept on the screen.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    // The inner max keeps the upper bound from going below 0, which std::clamp does not allow. A
    // dialog 500 high on a 480 screen gets the range 0 to 0 and so starts at the top edge.
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  }
  const char* cls = t.class_name.empty() ? "#32770" : t.class_name.c_str();
  pending_proc() = proc;
  HWND parent = (dstyle & WS_CHILD) ? owner : top_owner;
  HWND dlg = CreateWindowEx(ex, cls, t.caption.c_str(), dstyle, x, y, w, h, parent, menu,
                            instance, reinterpret_cast<LPVOID>(param));
  // Cleared again in case the class never passed WM_NCCREATE to DefDlgProc; otherwise the next
  // dialog window would pick up this procedure.
  pending_proc() = nullptr;
  if (!dlg) {
    if (font) DeleteObject(font);
    if (menu) DestroyMenu(menu);
    return 0;
  }
  // State exists only from here on, before the first control is made, so that focus changes and
  // default buttons are tracked while the controls are created.
  DialogState& st = dialogs()[dlg];
  st.font = font;
  st.owns_font = font != 0;
  st.units = units;
  if (font) SendMessage(dlg, WM_SETFONT, WPARAM(font), 0);
  for (const DialogItemTemplate& item : t.items) {
    // An earlier control's creation may have destroyed the dialog. WM_NCDESTROY has then already
    // removed the state and the font, so nothing is left to release.
    if (!IsWindow(dlg)) return 0;
    LPCSTR text = item.text_is_id ? MAKEINTRESOURCE(item.text_id) : item.text.c_str();
    HWND c = CreateWindowEx(WS_EX_NOPARENTNOTIFY, item.class_name.c_str(), text,
                            item.style | WS_CHILD, px(item.x), py(item.y), px(item.cx),
                            py(item.cy), dlg, HMENU(item.id), instance, nullptr);
    // A control that cannot be created is left out and the dialog goes on without it.
    if (!c) continue;
    if (font) SendMessage(c, WM_SETFONT, WPARAM(font), 0);
    // The first control that reports itself as default push button sets the default id; later ones
    // do not replace it. The state is fetched anew because creating the control ran program code.
    if (DialogState* s = state_of(dlg); s && !s->has_def && (dlg_code(c) & DLGC_DEFPUSHBUTTON)) {
      s->def_id = item.id;
      s->has_def = true;
    }
  }
  if (!IsWindow(dlg)) return 0;
  HWND first = first_tab_item(dlg);
  // The procedure gets the proposed focus control in wParam. A nonzero answer accepts the default
  // focus; zero means it has placed the focus itself, which is then left alone.
  LRESULT focus = SendMessage(dlg, WM_INITDIALOG, WPARAM(first), param);
  if (!IsWindow(dlg)) return 0;
  if (focus) {
    // Looked up again, since the procedure may have hidden, disabled or added controls.
    first = first_tab_item(dlg);
    if (first) set_dialog_focus(dlg, first);
  }
  if (t.style & WS_VISIBLE) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
  }
  return dlg;
}

int run_modal_dialog(HWND dlg, HWND owner) {
  HWND top_owner = owner_window(owner);
  bool disabled_owner = false;
  // Only an owner that was enabled is disabled, and only that one is enabled again at the end. A
  // dialog opened over an already disabled window thus leaves it disabled.
  if (top_owner && IsWindowEnabled(top_owner)) {
    EnableWindow(top_owner, FALSE);
    disabled_owner = true;
  }
  DialogState* st = state_of(dlg);
  if (st && !st->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
    // The focus is set only when it is not in the dialog yet, which keeps a choice made during
    // WM_INITDIALOG.
    if (!GetFocus() || !IsChild(dlg, GetFocus())) {
      if (HWND first = first_tab_item(dlg)) set_dialog_focus(dlg, first);
    }
  }
  // The state is fetched again before each step, because showing the window and the host callback
  // can both end or destroy the dialog.
  if ((st = state_of(dlg)) && !st->ended) host::modal_opened(dlg);
  if ((st = state_of(dlg)) && !st->ended) {
    ModalLoop loop;
    loop.filter_code = MSGF_DIALOGBOX;
    // The idle settings name the owner and this dialog; a dialog with DS_NOIDLEMSG leaves them
    // unset.
    if (!(GetWindowLong(dlg, GWL_STYLE) & DS_NOIDLEMSG)) {
      loop.idle_owner = top_owner;
      loop.idle_window = dlg;
    }
    loop.on_message = [dlg](MSG& m) { return handle_dialog_message(dlg, &m); };
    // A missing state counts as done too, so a dialog destroyed without EndDialog does not keep
    // the loop running.
    loop.done = [dlg] {
      DialogState* s = state_of(dlg);
      return !s || s->ended || !IsWindow(dlg);
    };
    run_modal_loop(loop);
  }
  // Read before DestroyWindow, which erases the state. A dialog that vanished without its state
  // gives -1, the same answer as a failed creation.
  int result = (st = state_of(dlg)) ? st->result : -1;
  // The owner is enabled again before the dialog goes, so that it is activated next.
  if (disabled_owner && IsWindow(top_owner)) EnableWindow(top_owner, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (top_owner && IsWindow(top_owner) && GetActiveWindow() != top_owner) SetActiveWindow(top_owner);
  return result;
}

}  // namespace w16::user

using namespace w16::user;

namespace {

// Hands back the locked pointer so that the caller knows whether to unlock. A block that cannot be
// locked gives an empty span, which the creation code refuses.
std::span<const uint8_t> global_bytes(HGLOBAL block, const void** locked) {
  *locked = GlobalLock(block);
  if (!*locked) return {};
  return {static_cast<const uint8_t*>(*locked), size_t(GlobalSize(block))};
}

HWND create_from_resource(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                          LPARAM param) {
  std::span<const uint8_t> bytes = w16::find_resource_bytes(instance, RT_DIALOG, name);
  DialogTemplate t;
  if (bytes.empty() || !parse_dialog_template(bytes, t)) return 0;
  return create_dialog(instance, t, owner, proc, param);
}

HWND create_from_bytes(HINSTANCE instance, std::span<const uint8_t> bytes, HWND owner,
                       DLGPROC proc, LPARAM param) {
  DialogTemplate t;
  if (bytes.empty() || !parse_dialog_template(bytes, t)) return 0;
  return create_dialog(instance, t, owner, proc, param);
}

// A template that is only a pointer: within its global block when it starts one (as a
// locked block does); else its length is not known, and it is read up to the most a
// template can hold.
std::span<const uint8_t> pointer_bytes(const void* p) {
  const auto* bytes = static_cast<const uint8_t*>(p);
  if (HGLOBAL block = HGLOBAL(LOWORD(GlobalHandle(p)))) return {bytes, std::min<size_t>(GlobalSize(block), 65535)};
  return {bytes, 65535};
}

}  // namespace

int DialogBox(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templ, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc, LPARAM param) {
  // An owner that is no window counts as none, so the template position is not converted from its
  // client area.
  HWND dlg = create_from_resource(instance, templ, owner_window(owner) ? owner : 0, proc, param);
  if (!dlg) return -1;
  return run_modal_dialog(dlg, owner);
}

int DialogBoxIndirect(HINSTANCE instance, HGLOBAL templ, HWND owner, DLGPROC proc) {
  return DialogBoxIndirectParam(instance, templ, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, HGLOBAL templ, HWND owner, DLGPROC proc,
                           LPARAM param) {
  const void* locked = nullptr;
  std::span<const uint8_t> bytes = global_bytes(templ, &locked);
  HWND dlg = create_from_bytes(instance, bytes, owner, proc, param);
  // The lock covers parsing and creation only and is released before the modal loop, not held
  // while the dialog is open.
  if (locked) GlobalUnlock(templ);
  if (!dlg) return -1;
  return run_modal_dialog(dlg, owner);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, templ, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templ, HWND owner, DLGPROC proc,
                       LPARAM param) {
  return create_from_resource(instance, templ, owner, proc, param);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* templ, HWND owner, DLGPROC proc) {
  return CreateDialogIndirectParam(instance, templ, owner, proc, 0);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templ, HWND owner, DLGPROC proc,
                               LPARAM param) {
  if (!templ) return 0;
  return create_from_bytes(instance, pointer_bytes(templ), owner, proc, param);
}

HWND w16_create_dialog_indirect(HINSTANCE instance, const void* templ, UINT size, HWND owner,
                                DLGPROC proc, LPARAM param) {
  if (!templ) return 0;
  return create_from_bytes(instance, {static_cast<const uint8_t*>(templ), size}, owner, proc, param);
}

// The result is stored before the window is hidden, because hiding sends messages. Destruction is
// left to run_modal_dialog, so a dialog made with CreateDialog stays in existence, hidden. Calling
// it for a window without state does nothing.
void EndDialog(HWND dialog, int result) {
  DialogState* st = state_of(dialog);
  if (!st) return;
  st->ended = true;
  st->result = result;
  ShowWindow(dialog, SW_HIDE);
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The procedure is attached at the first chance, so it already sees WM_NCCREATE. The slot is
  // emptied before the procedure runs, so a window it creates cannot take the same one.
  if (msg == WM_NCCREATE && pending_proc()) {
    SetWindowLongPtr(hwnd, DWL_DLGPROC, LONG_PTR(pending_proc()));
    pending_proc() = nullptr;
  }
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWL_DLGPROC));
  if (proc) {
    // Cleared before each call, so that a procedure which handles a message without setting a
    // result answers 0 and not the value of an earlier message.
    SetWindowLong(hwnd, DWL_MSGRESULT, 0);
    BOOL handled = proc(hwnd, msg, wParam, lParam);
    // The procedure destroyed the dialog, so its window bytes can no longer be read for a result.
    if (!IsWindow(hwnd)) return handled;
    switch (msg) {
      case WM_CTLCOLOR:
      case WM_COMPAREITEM:
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
      case WM_QUERYDRAGICON:
      case WM_INITDIALOG:
        // These answer with the procedure's own value.
        if (handled || msg == WM_INITDIALOG) return handled;
        break;
      default:
        if (handled) return GetWindowLong(hwnd, DWL_MSGRESULT);
    }
  } else if (msg == WM_INITDIALOG) {
    // Without a procedure the default focus is accepted.
    return TRUE;
  }
  DialogState* st = state_of(hwnd);
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = HDC(wParam);
      // The brush is asked for by message so that the dialog procedure can choose the color; the
      // default handling supplies one when the answer is 0.
      HBRUSH brush = HBRUSH(SendMessage(hwnd, WM_CTLCOLOR, WPARAM(dc), MAKELPARAM(hwnd, CTLCOLOR_DLG)));
      if (!brush) brush = HBRUSH(DefWindowProc(hwnd, WM_CTLCOLOR, WPARAM(dc), MAKELPARAM(hwnd, CTLCOLOR_DLG)));
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(dc, &rc, brush);
      return 1;
    }
    case WM_CLOSE:
      press_cancel(hwnd);
      return 0;
    case WM_ACTIVATE:
      if (!st) break;
      // Leaving stores the child that holds the focus, and returning restores it. If that child is
      // gone the first tab item takes over, and a focus already inside the dialog is not moved.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) st->saved_focus = dialog_child(hwnd, f);
      } else {
        HWND to = st->saved_focus && IsWindow(st->saved_focus) && IsChild(hwnd, st->saved_focus)
                      ? st->saved_focus : first_tab_item(hwnd);
        if (to && !IsChild(hwnd, GetFocus())) set_dialog_focus(hwnd, to);
      }
      return 0;
    // The dialog window does not keep the focus itself but passes it to the remembered child or
    // the first tab item. With neither, it stays where it is.
    case WM_SETFOCUS:
      if (st) {
        HWND to = st->saved_focus && IsWindow(st->saved_focus) && IsChild(hwnd, st->saved_focus)
                      ? st->saved_focus : first_tab_item(hwnd);
        if (to) set_dialog_focus(hwnd, to);
      }
      return 0;
    case WM_SHOWWINDOW:
      // Hiding can move the focus away, so it is remembered for when the dialog is shown again.
      if (!wParam && st) {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) st->saved_focus = dialog_child(hwnd, f);
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NEXTDLGCTL: {
      HWND to;
      HWND from = dialog_child(hwnd, GetFocus());
      // A nonzero low word of lParam makes wParam the control to focus. Otherwise wParam is a
      // direction: zero for the next tab item, nonzero for the previous.
      if (LOWORD(lParam)) to = HWND(wParam);
      else to = GetNextDlgTabItem(hwnd, from, wParam != 0);
      set_dialog_focus(hwnd, to);
      return 0;
    }
    case DM_GETDEFID:
      if (st && st->has_def) return MAKELRESULT(st->def_id, DC_HASDEFID);
      return 0;
    case DM_SETDEFID:
      if (st) {
        HWND old = st->has_def ? GetDlgItem(hwnd, st->def_id) : 0;
        st->def_id = wParam;
        st->has_def = true;
        HWND f = dialog_child(hwnd, GetFocus());
        bool focus_is_push = f && (dlg_code(f) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        // While a push button has the focus it keeps the default look, so only the id changes. The
        // new default shows once the focus moves to another kind of control.
        if (!focus_is_push) {
          if (old) set_button_default(old, false);
          set_button_default(GetDlgItem(hwnd, wParam), true);
        }
      }
      return TRUE;
    case WM_GETFONT:
      return st ? LRESULT(st->font) : 0;
    case WM_SETFONT:
      // create_dialog sends its own font through here as well; being equal to the stored one, it
      // keeps its ownership. A different font replaces it, and an owned one is deleted.
      if (st && HFONT(wParam) != st->font) {
        if (st->owns_font && st->font) DeleteObject(st->font);
        st->font = HFONT(wParam);
        st->owns_font = false;
      }
      return 0;
    case WM_NCDESTROY:
      // Once the entry is erased, `st` must not be used, and state_of answers null, which also
      // ends a modal loop still running for this window.
      if (st) {
        if (st->owns_font && st->font) {
          // The controls let go of the font before it is deleted.
          HFONT f = st->font;
          dialogs().erase(hwnd);
          DeleteObject(f);
        } else {
          dialogs().erase(hwnd);
        }
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CTLCOLOR:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// For programs that pump messages for a modeless dialog themselves. The message filter hook sees
// the message first and may consume it. After TRUE the caller must neither translate nor dispatch
// it.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (w16::call_msgfilter(msg, MSGF_DIALOGBOX)) return TRUE;
  return handle_dialog_message(dialog, msg) ? TRUE : FALSE;
}

// Converts dialog units to pixels in place. With units of 8 by 16, a right edge of 50 becomes 100
// and a bottom edge of 20 becomes 40.
void MapDialogRect(HWND dialog, LPRECT rc) {
  if (!rc) return;
  POINT u = dialog_base_units(dialog);
  rc->left = int16_t(MulDiv(rc->left, u.x, 4));
  rc->right = int16_t(MulDiv(rc->right, u.x, 4));
  rc->top = int16_t(MulDiv(rc->top, u.y, 8));
  rc->bottom = int16_t(MulDiv(rc->bottom, u.y, 8));
}

// Fixed, so that every dialog lays out the same on every screen: the system font's
// average character cell.
DWORD GetDialogBaseUnits(void) { return DWORD(MAKELONG(8, 16)); }

HWND GetDlgItem(HWND dialog, int id) {
  // Searches direct children only and takes the first match in window order, so of two controls
  // with the same id the front one is found. Ids compare as 16 bits: -1 matches 65535.
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowWord(h, GWW_ID) == WORD(id)) return h;
  return 0;
}

// The stored word is sign-extended, so a control created with id -1 gives -1 and not 65535. An
// invalid window gives 0, which can also be a real id.
int GetDlgCtrlID(HWND hwnd) { return IsWindow(hwnd) ? int(int16_t(GetWindowWord(hwnd, GWW_ID))) : 0; }

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (HWND h = GetDlgItem(dialog, id)) SetWindowText(h, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND h = GetDlgItem(dialog, id);
  if (!h) {
    // A missing control leaves an empty string, so the caller's buffer is readable either way.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return GetWindowText(h, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  char text[16];
  // Only the low 16 bits count when signed: 65535 is written as "-1", but as "65535" when
  // unsigned.
  if (is_signed) wsprintf(text, "%d", int(int16_t(value)));
  else wsprintf(text, "%u", unsigned(value));
  SetDlgItemText(dialog, id, text);
}

// Windows 3.x: leading blanks are skipped, an optional minus sign is taken when signed, the
// digits must run to the end of the text (trailing blanks allowed), and the value must fit
// 16 bits (-32768..32767 signed, 0..65535 unsigned); otherwise 0 and *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  char text[64];
  // Checked first so that a missing control leaves *translated FALSE, which tells its 0 from a
  // control that holds "0".
  if (!GetDlgItem(dialog, id)) return 0;
  GetDlgItemText(dialog, id, text, sizeof text);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (is_signed && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return 0;
  long value = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    // Stopping inside the loop keeps long digit strings from overflowing: the value never passes
    // 655359. The exact signed limits wait until the sign is applied, since 32768 is valid only as
    // -32768.
    if (value > 65535) return 0;
    ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;
  if (negative) value = -value;
  if (is_signed ? (value < -32768 || value > 32767) : value > 65535) return 0;
  if (translated) *translated = TRUE;
  // A negative number comes back converted to unsigned; a caller that asked for a signed value
  // casts it back to int.
  return UINT(value);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
  if (HWND h = GetDlgItem(dialog, id)) SendMessage(h, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND h = GetDlgItem(dialog, id);
  return h ? UINT(SendMessage(h, BM_GETCHECK, 0, 0)) : 0;
}

// Goes by id range, not by WS_GROUP, and takes the ids in any window order. A `check` outside the
// range clears every button in it.
void CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(h);
    if (id < first || id > last) continue;
    SendMessage(h, BM_SETCHECK, id == check ? 1 : 0, 0);
  }
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND h = GetDlgItem(dialog, id);
  return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = children(dialog);
  if (all.empty()) return 0;
  auto takes_tab = [](HWND h) { return usable(h) && (style(h) & WS_TABSTOP); };
  int n = int(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[size_t(i)] == control) at = i;
  if (at < 0) {
    // No control: the first (or last) that takes the tab key.
    for (int k = 0; k < n; ++k) {
      HWND h = all[size_t(previous ? n - 1 - k : k)];
      if (takes_tab(h)) return h;
    }
    return 0;
  }
  for (int k = 1; k <= n; ++k) {
    // Adding n before the second remainder keeps the index from going negative: with 5 children,
    // going back from index 0 gives (-1 % 5 + 5) % 5 = 4. The last step, k = n, returns to the
    // starting control, so it is chosen only when no other takes the tab key.
    HWND h = all[size_t(((at + (previous ? -k : k)) % n + n) % n)];
    if (takes_tab(h)) return h;
  }
  // Nothing takes the tab key, so the focus stays where it is.
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = children(dialog);
  int n = int(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[size_t(i)] == control) at = i;
  // A window that is no child of the dialog gives the first child without testing whether it is
  // usable, and 0 when there are no children.
  if (at < 0) return n ? all[0] : 0;
  // The group: from the control with WS_GROUP at or before it up to the next WS_GROUP.
  int first = at;
  while (first > 0 && !(style(all[size_t(first)]) & WS_GROUP)) --first;
  // Without any WS_GROUP the group reaches from the first child to the last.
  int last = at;
  while (last + 1 < n && !(style(all[size_t(last + 1)]) & WS_GROUP)) ++last;
  int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    // Wraps inside the group, counting from its first member. For a group at 2 to 4, going on from
    // 4 gives (2 + 1) % 3 = 0, so index 2; going back from 2 gives (-1 % 3 + 3) % 3 = 2, so index
    // 4.
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (usable(all[size_t(i)])) return all[size_t(i)];
  }
  return control;
}
