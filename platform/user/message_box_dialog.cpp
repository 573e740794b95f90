// MessageBox: a dialog made on the fly with the icon, the text and the buttons of its
// type, run by the dialog manager's modal loop.
#include "user/dialog_internal.h"

#include "user/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace w16::user {

namespace {

struct ButtonKind {
  int id;
  const char* text;
};

// The order is both the left-to-right layout and the numbering used by the MB_DEFBUTTON flags. An
// unlisted type gets a lone OK.
std::vector<ButtonKind> buttons_for(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
  }
}

// Null means no icon; the layout then gives it no width and no margin.
LPCSTR icon_for(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
  }
  return nullptr;
}

struct BoxInfo {
  UINT type;
};

BOOL message_box_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // lParam points to a BoxInfo on MessageBox's stack, so the type is copied into the window
      // for later WM_COMMANDs.
      SetWindowLong(hwnd, DWL_USER, LONG(reinterpret_cast<BoxInfo*>(lParam)->type));
      return FALSE;
    case WM_COMMAND: {
      int id = int(wParam);
      UINT type = UINT(GetWindowLong(hwnd, DWL_USER));
      if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
        // Esc ends a box with only an OK button as OK; other boxes need their Cancel.
        if ((type & MB_TYPEMASK) == MB_OK) EndDialog(hwnd, IDOK);
        return TRUE;
      }
      if (GetDlgItem(hwnd, id)) EndDialog(hwnd, id);
      return TRUE;
    }
  }
  return FALSE;
}

// Every top-level window of the task that is enabled now: a task-modal box with no owner
// disables them all.
std::vector<HWND> enabled_top_windows(HWND except) {
  // Windows already disabled are left out, so enabling the list again cannot wake one that the
  // program had disabled itself.
  std::vector<HWND> out;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h != except && IsWindowEnabled(h) && IsWindowVisible(h)) out.push_back(h);
  return out;
}

}  // namespace

}  // namespace w16::user

using namespace w16::user;

// Measures the text first, creates a dialog without controls, sizes it and adds the controls in
// pixels, then runs it. Returns the id of the button that ended it, or 0 if the dialog could not
// be created.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!caption) caption = "Error";
  if (!text) text = "";
  std::vector<ButtonKind> kinds = buttons_for(type);
  HWND top_owner = owner_window(owner);

  // Measures: the text wraps at three fifths of the screen.
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int max_text = GetSystemMetrics(SM_CXSCREEN) * 3 / 5;
  RECT tr{0, 0, int16_t(max_text), 0};
  // DT_CALCRECT only fills in tr and draws nothing. DT_NOPREFIX counts an & as an ordinary
  // character, matching SS_NOPREFIX on the text control below.
  DrawText(dc, text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  SIZE cap{};
  GetTextExtentPoint(dc, caption, lstrlen(caption), &cap);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  LPCSTR icon_name = icon_for(type);
  int icon_w = icon_name ? GetSystemMetrics(SM_CXICON) : 0;
  int icon_h = icon_name ? GetSystemMetrics(SM_CYICON) : 0;
  int margin = 16;
  // Sizes follow the font: with an average width of 8 and a height of 16, a button is 72 by 28 and
  // the gap 24, so three buttons take 264.
  int button_w = 6 * tm.tmAveCharWidth + 24, button_h = tm.tmHeight * 7 / 4;
  int gap = button_w / 3;
  int buttons_w = int(kinds.size()) * button_w + (int(kinds.size()) - 1) * gap;
  // Empty text still gets the height of one line.
  int text_w = tr.right - tr.left, text_h = std::max<int>(tr.bottom - tr.top, tm.tmHeight);
  // The widest of three rows decides: icon with text, the buttons, or the caption with 40 pixels
  // to spare.
  int content_w = std::max({icon_w + (icon_w ? margin : 0) + text_w, buttons_w, cap.cx + 40});
  int top_h = std::max(icon_h, text_h);
  int client_w = content_w + 2 * margin;
  // With a 32-pixel icon, one line of text and 28-pixel buttons this is 16 + 32 + 16 + 28 + 12 =
  // 104.
  int client_h = margin + top_h + margin + button_h + margin * 3 / 4;

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  if ((type & MB_MODEMASK) == MB_SYSTEMMODAL) style |= DS_SYSMODAL;
  RECT wr{0, 0, int16_t(client_w), int16_t(client_h)};
  // Grows the client size to the whole window, frame and caption included, as MoveWindow expects.
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
  int w = wr.right - wr.left, h = wr.bottom - wr.top;
  // Centred across, but with only a third of the free height above: a box 120 high on a 480 screen
  // starts at y 120.
  int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 3;

  // The template, built as the dialog manager reads it.
  DialogTemplate t;
  t.style = style;
  t.caption = caption;
  BoxInfo info{type};
  HWND dlg = create_dialog(0, t, top_owner, message_box_proc, LPARAM(&info));
  if (!dlg) return 0;
  MoveWindow(dlg, x, y, w, h, FALSE);
  if ((type & MB_MODEMASK) == MB_SYSTEMMODAL)
    SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Beside a 32-pixel icon the text starts at 64, without one at 16.
  int text_x = margin + (icon_w ? icon_w + margin : 0);
  if (icon_name) {
    HWND ic = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin,
                           margin + (top_h - icon_h) / 2, icon_w, icon_h, dlg, HMENU(0xFFFF), 0,
                           nullptr);
    SendMessage(ic, STM_SETICON, WPARAM(LoadIcon(0, icon_name)), 0);
  }
  CreateWindow("STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_x,
               margin + (top_h - text_h) / 2, text_w + 2, text_h, dlg, HMENU(0xFFFF), 0, nullptr);
  // The shift turns the default-button flag into an index: MB_DEFBUTTON3 (0x200) gives 2. On a box
  // with only two buttons that is out of range and falls back to the first.
  int def = int((type & MB_DEFMASK) >> 8);
  if (def >= int(kinds.size())) def = 0;
  int bx = (client_w - buttons_w) / 2, by = margin + top_h + margin;
  HWND def_button = 0;
  for (size_t i = 0; i < kinds.size(); ++i) {
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (int(i) == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    // Only the first button starts a group, so the arrow keys treat the row as one.
    if (i == 0) bs |= WS_GROUP;
    HWND b = CreateWindow("BUTTON", kinds[i].text, bs, bx, by, button_w, button_h, dlg,
                          HMENU(kinds[i].id), 0, nullptr);
    if (int(i) == def) def_button = b;
    bx += button_w + gap;
  }
  // Tells the dialog manager which button Enter presses.
  SendMessage(dlg, DM_SETDEFID, WPARAM(kinds[size_t(def)].id), 0);
  if (def_button && !(type & MB_NOFOCUS)) SetFocus(def_button);
  MessageBeep(type & MB_ICONMASK);

  // Task- and system-modal boxes without an owner stop every window of the task.
  std::vector<HWND> disabled;
  // With an owner, or for an application-modal box, the list stays empty and the loops over it do
  // nothing.
  if (!top_owner && (type & MB_MODEMASK) != MB_APPLMODAL) {
    disabled = enabled_top_windows(dlg);
    for (HWND hw : disabled) EnableWindow(hw, FALSE);
  }
  // The listed windows stay disabled until this returns. Those destroyed meanwhile are skipped
  // when the rest are enabled again.
  int result = run_modal_dialog(dlg, top_owner);
  for (HWND hw : disabled)
    if (IsWindow(hw)) EnableWindow(hw, TRUE);
  return result;
}
