// The printer's own questions, asked when no caller installed its own (set_print_prompts):
// a small dialog with the proposed output file name to edit, and message boxes for
// replacing a file and for a failed job.
#include "gdi/printer.h"

#include "kernel/codepage.h"
#include "user/dialog_internal.h"
#include "user/host_backend.h"

#include <w16/windows.h>

#include <algorithm>

namespace w16::gdi {

namespace {

constexpr int kNameId = 100;
constexpr const char* kCaption = "Kaveldor PDF Printer";

std::string* g_name = nullptr;  // the name the open dialog edits (modal: one at a time)

BOOL prompt_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemText(dialog, kNameId, w16::cp::utf8_to_ansi(*g_name).c_str());
      SendDlgItemMessage(dialog, kNameId, EM_SETSEL, 0, MAKELPARAM(0, 0x7FFF));
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        char buf[1024];
        GetDlgItemText(dialog, kNameId, buf, sizeof buf);
        *g_name = w16::cp::ansi_to_utf8(buf);
        EndDialog(dialog, g_name->empty() ? IDCANCEL : IDOK);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

void centre_on(HWND dialog, HWND owner) {
  RECT area{0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)), int16_t(GetSystemMetrics(SM_CYSCREEN))};
  if (owner) GetWindowRect(owner, &area);
  RECT r;
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = std::clamp((area.left + area.right - w) / 2, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
  const int y = std::clamp((area.top + area.bottom - h) / 2, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  MoveWindow(dialog, x, y, w, h, FALSE);
}

bool ask_output_file(const char* document, std::string& path, bool on_headless) {
  if (!on_headless && w16::host::backend().headless()) return true;
  w16::user::DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.x = 30;
  t.y = 30;
  t.cx = 220;
  t.cy = 64;
  t.caption = std::string("Print to File") + (document && *document ? std::string(" - ") + document : "");
  t.add_item("STATIC", 0xFFFF, SS_LEFT, 6, 6, 208, 10, "Output &file name:");
  t.add_item("EDIT", kNameId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 18, 208, 12, "");
  t.add_item("BUTTON", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 40, 46, 14, "OK");
  t.add_item("BUTTON", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 168, 40, 46, 14, "Cancel");
  std::string name = path;
  std::string* outer = g_name;
  g_name = &name;
  // The job has no window of its own: the prompt belongs to the window the user printed
  // from, waits over it and stands centred on it (on the screen when none is active).
  const HWND owner = w16::user::owner_window(GetActiveWindow());
  int r = -1;
  if (HWND dialog = w16::user::create_dialog(0, t, owner, prompt_proc, 0)) {
    centre_on(dialog, owner);
    r = w16::user::run_modal_dialog(dialog, owner);
  }
  g_name = outer;
  if (r != IDOK) return false;
  path = name;
  return true;
}

bool ask_replace(const char* path) {
  std::string text = std::string(path) + " already exists.\nDo you want to replace it?";
  return MessageBox(0, text.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void fail_message(const char* text) { MessageBox(0, text, kCaption, MB_OK | MB_ICONEXCLAMATION); }

// Filled when the layer loads, before any program code runs.
struct FillPrinterDialogs {
  FillPrinterDialogs() { set_printer_dialogs({ask_output_file, ask_replace, fail_message}); }
} g_fill_printer_dialogs;

}  // namespace

}  // namespace w16::gdi
