// KVPDF.DRV: the printer driver's setup functions. DEVICEMODE shows the setup dialog and
// keeps the choices in WIN.INI; EXTDEVICEMODE also reads and fills DEVMODE records.
#include "kvpdf_ids.h"

#include "gdi/gdi_internal.h"

#include <w16/windows.h>

#include <cstdio>
#include <cstring>

namespace {

using w16::gdi::PrinterSettings;

struct PaperName {
  int id;
  const char* name;
};

constexpr PaperName kPaperNames[] = {
    {DMPAPER_LETTER, "Letter 8 1/2 x 11 in"}, {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in"},
    {DMPAPER_A4, "A4 210 x 297 mm"},          {DMPAPER_A5, "A5 148 x 210 mm"},
    {DMPAPER_ENV_10, "Envelope #10"},         {DMPAPER_ENV_DL, "Envelope DL"},
};

// The message in read_dialog spells this limit out, so the two must change together.
constexpr int kMaxCopies = 999;

// The settings the open setup dialog edits (the dialog is modal: one at a time).
PrinterSettings* g_editing = nullptr;

// CB_ADDSTRING returns the place where the string landed. The paper id is stored on that item, so
// read_dialog gets the id back without relying on the order of kPaperNames. A paper that is not in
// the table selects nothing.
void fill_dialog(HWND dialog, const PrinterSettings& s) {
  for (const PaperName& p : kPaperNames) {
    int at = int(SendDlgItemMessage(dialog, IDC_PAPER, CB_ADDSTRING, 0, LPARAM(p.name)));
    SendDlgItemMessage(dialog, IDC_PAPER, CB_SETITEMDATA, WPARAM(at), LPARAM(p.id));
    if (p.id == s.paper) SendDlgItemMessage(dialog, IDC_PAPER, CB_SETCURSEL, WPARAM(at), 0);
  }
  CheckRadioButton(dialog, IDC_PORTRAIT, IDC_LANDSCAPE,
                   s.orientation == DMORIENT_LANDSCAPE ? IDC_LANDSCAPE : IDC_PORTRAIT);
  SetDlgItemInt(dialog, IDC_COPIES, UINT(s.copies), FALSE);
  SendDlgItemMessage(dialog, IDC_OUTPUT, CB_ADDSTRING, 0, LPARAM("PDF"));
  SendDlgItemMessage(dialog, IDC_OUTPUT, CB_ADDSTRING, 0, LPARAM("PostScript"));
  // Index 1 stands for PostScript here and in read_dialog, so the order of the two strings
  // matters.
  SendDlgItemMessage(dialog, IDC_OUTPUT, CB_SETCURSEL, s.postscript ? 1 : 0, 0);
}

// Reads the dialog back; false (with a message) when the copies are not a count.
bool read_dialog(HWND dialog, PrinterSettings& s) {
  BOOL ok = FALSE;
  UINT copies = GetDlgItemInt(dialog, IDC_COPIES, &ok, FALSE);
  // The count is checked before anything is written to s, so a refused OK leaves the settings as
  // they were.
  if (!ok || copies < 1 || copies > kMaxCopies) {
    MessageBox(dialog, "Enter a number of copies from 1 to 999.", "Kaveldor PDF Printer",
               MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, IDC_COPIES));
    return false;
  }
  s.copies = int(copies);
  LRESULT at = SendDlgItemMessage(dialog, IDC_PAPER, CB_GETCURSEL, 0, 0);
  // With no selection CB_GETCURSEL is negative and the paper already in s stays, which preserves
  // one the table does not list.
  if (at >= 0) s.paper = int(SendDlgItemMessage(dialog, IDC_PAPER, CB_GETITEMDATA, WPARAM(at), 0));
  s.orientation = IsDlgButtonChecked(dialog, IDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  s.postscript = SendDlgItemMessage(dialog, IDC_OUTPUT, CB_GETCURSEL, 0, 0) == 1;
  return true;
}

BOOL setup_proc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      g_editing = reinterpret_cast<PrinterSettings*>(lParam);
      fill_dialog(dialog, *g_editing);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // If the copies are refused the dialog stays open, and the message still counts as
        // handled.
        if (g_editing && read_dialog(dialog, *g_editing)) EndDialog(dialog, IDOK);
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

// Shows the setup dialog over `s`; IDOK when the user chose OK.
int run_setup(HWND owner, HINSTANCE driver, PrinterSettings& s) {
  // The settings are a local of the caller, so g_editing must not keep pointing at them after the
  // dialog closes. Restoring the earlier value also serves an outer dialog, should there be one.
  PrinterSettings* outer = g_editing;
  int r = DialogBoxParam(driver, MAKEINTRESOURCE(IDD_SETUP), owner, setup_proc, LPARAM(&s));
  g_editing = outer;
  return r;
}

}  // namespace

W16EXPORT int WEP(int) { return 1; }

W16EXPORT void DEVICEMODE(HWND owner, HINSTANCE driver, LPSTR device, LPSTR port) {
  PrinterSettings s = w16::gdi::read_printer_settings(device, port);
  // Any result but IDOK, a dialog that could not be created included, leaves the stored settings
  // alone.
  if (run_setup(owner, driver, s) == IDOK) w16::gdi::write_printer_settings(s);
}

W16EXPORT int EXTDEVICEMODE(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                            LPDEVMODE in, LPSTR, WORD mode) {
  // Mode 0 asks for the record's size, so that the caller can allocate it.
  if (mode == 0) return int(sizeof(DEVMODE));
  PrinterSettings s = w16::gdi::read_printer_settings(device, port);
  // The order matters: the caller's record overlays the stored settings, the user edits the
  // result, and the outcome is then handed out or stored. Cancelling returns before either output
  // is touched.
  if ((mode & DM_IN_BUFFER) && in) w16::gdi::apply_devmode(s, in);
  if ((mode & DM_IN_PROMPT) && run_setup(owner, driver, s) != IDOK) return IDCANCEL;
  if ((mode & DM_OUT_BUFFER) && out) w16::gdi::fill_devmode(s, out);
  if (mode & DM_UPDATE) w16::gdi::write_printer_settings(s);
  return IDOK;
}
