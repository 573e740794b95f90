// Print jobs: the printer opened, the "Send To Printer" box with its Cancel, the abort
// procedure, and the driver's banding driven over copies, passes, pages and bands.
#include <kvutil.h>
#include <w16/windows.h>

#include "core/library_state.h"
#include "core/library_text.h"
#include "printing/print_escape.h"
#include "printing/print_strings.h"
#include "printing/printer_setting.h"

#include <string>

namespace {

using kvutil::g_library;
using kvutil::printer_escape;

constexpr int kPrintBox = 3;
constexpr int kDetailText = 100;

// One job at a time: the cancel flag, the box and the band record are single copies.
struct PrintJob {
  bool running = false;
  bool cancelled = false;
  HWND box = 0;
  HWND owner = 0;
  std::string detail;
  std::string name;
  BANDINFOSTRUCT band{};
};
PrintJob g_job;

HDC open_printer() {
  kvutil::PrinterSetting setting;
  if (!kvutil::read_printer_setting(&setting)) return 0;
  return CreateDC(setting.driver.c_str(), setting.device.c_str(), setting.port.c_str(), nullptr);
}

// Logical position 0 is the paper's corner.
void set_printing_offset(HDC dc, bool has_offset) {
  if (!has_offset) return;
  POINT offset{};
  if (printer_escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset) > 0) {
    SetViewportOrg(dc, -offset.x, -offset.y);
  }
}

bool rect_empty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

void enable_frame(BOOL on) {
  if (g_library.frame_window) EnableWindow(g_library.frame_window, on);
}

}  // namespace

extern "C" {

W16EXPORT BOOL PRINTDLGPROC(HWND box, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CENTERDLG(box);
      SetWindowText(box, g_job.name.c_str());
      SetDlgItemText(box, kDetailText, g_job.detail.c_str());
      EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_GRAYED);
      return TRUE;
    case WM_COMMAND:
      g_job.cancelled = true;
      enable_frame(TRUE);
      DestroyWindow(box);
      g_job.box = 0;
      return TRUE;
    default:
      return FALSE;
  }
}

W16EXPORT BOOL WPABORTPROC(HDC, int) {
  MSG msg;
  while (!g_job.cancelled && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    if (!g_job.box || !IsDialogMessage(g_job.box, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  return g_job.cancelled ? FALSE : TRUE;
}

W16EXPORT int _PRINT(HWND owner, LPCSTR detail, LPCSTR job_name, PrintPageProc page_proc,
                     BANDINFOSTRUCT* caller_band, int first_page, int last_page,
                     UINT first_pass, UINT last_pass, int copies) {
  // The abort procedure dispatches messages: a job asked for meanwhile is refused.
  if (g_job.running || !page_proc || !caller_band) return 1;
  // 1. The frame drawn before the box covers it; the texts kept for the box.
  if (g_library.frame_window) UpdateWindow(g_library.frame_window);
  g_job.detail = detail ? detail : "";
  g_job.name = job_name ? job_name : "";
  // 2. The printer.
  const HDC dc = open_printer();
  if (!dc) return 1;
  g_job.running = true;
  // 3. The box.
  g_job.cancelled = false;
  g_job.owner = owner;
  g_job.box = CreateDialog(kvutil::library_instance(), MAKEINTRESOURCE(kPrintBox), owner, PRINTDLGPROC);
  if (!g_job.box) {
    DeleteDC(dc);
    g_job.running = false;
    return 1;
  }
  enable_frame(FALSE);
  // 4. Band information.
  const bool has_bandinfo = kvutil::escape_supported(dc, BANDINFO);
  const bool has_offset = kvutil::escape_supported(dc, GETPRINTINGOFFSET);
  if (!has_bandinfo) {
    caller_band->fGraphics = 1;
    caller_band->fText = 1;
  }
  // 5. The document.
  bool failed = false;
  const ABORTPROC abort_proc = WPABORTPROC;
  printer_escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(abort_proc), nullptr);
  if (printer_escape(dc, STARTDOC, static_cast<int>(g_job.name.size()), g_job.name.c_str(), nullptr) <= 0) {
    failed = true;
  }
  // 6. Copies, passes, pages and bands. A failed or cancelled job stops at once.
  for (int copy = 0; !failed && !g_job.cancelled && copy < copies; ++copy) {
    for (UINT pass = first_pass; !failed && !g_job.cancelled && pass <= last_pass; ++pass) {
      int result = 0;
      for (int page = first_page; !failed && !g_job.cancelled && page <= last_page; ++page) {
        RECT band_rect{};
        if (printer_escape(dc, NEXTBAND, 0, nullptr, &band_rect) <= 0) {
          failed = true;
          break;
        }
        g_job.band = *caller_band;
        if (has_bandinfo) printer_escape(dc, BANDINFO, sizeof g_job.band, &g_job.band, &g_job.band);
        set_printing_offset(dc, has_offset);
        while (!rect_empty(band_rect) && !g_job.cancelled) {
          kvutil::map_to_twips(dc);
          WPABORTPROC(dc, 0);
          result = page_proc(static_cast<int16_t>(page), dc, &g_job.band, static_cast<int16_t>(pass),
                             static_cast<int16_t>(copy));
          if (printer_escape(dc, NEXTBAND, 0, nullptr, &band_rect) < 0) {
            failed = true;
            break;
          }
          if (has_bandinfo) printer_escape(dc, BANDINFO, sizeof g_job.band, &g_job.band, &g_job.band);
        }
        if (result != 0) break;
      }
      if (pass == last_pass) break;  // an unsigned last pass of 65,535 ends here
    }
  }
  // 7. The document ended. A band refused because the user cancelled is a cancel.
  if (g_job.cancelled) {
    printer_escape(dc, ABORTDOC, 0, nullptr, nullptr);
  } else if (!failed) {
    printer_escape(dc, ENDDOC, 0, nullptr, nullptr);
  }
  // 8. The frame back, the box gone.
  enable_frame(TRUE);
  if (g_job.box) DestroyWindow(g_job.box);
  g_job.box = 0;
  if (owner) SetFocus(owner);
  DeleteDC(dc);
  const bool cancelled = g_job.cancelled;
  g_job.running = false;
  // 9. The error.
  if (failed && !cancelled) {
    _PRINTERROR(owner, kvutil::library_instance(), nullptr, IDS_PRINT_ERROR, MB_ICONEXCLAMATION | MB_OK);
  }
  // 10.
  return failed || cancelled ? 1 : 0;
}

}  // extern "C"
