// Printing a chart on one page: at its own size or fitted to the page, centred, through
// the suite's banded printing.
#include "chart_app.h"
#include "chart_block.h"
#include "chart_module.h"
#include "chart_object.h"
#include "chart_printing.h"
#include "chart_resources.h"

#include <kvutil.h>
#include <module_protocol.h>

#include <algorithm>
#include <cstring>

namespace kvchrt {

namespace {

// Carries one print job from print_chart to _SENDTOPRINTER, whose parameters have no place for it.
// `copy` is nonzero only while a job is being set up or printed.
struct PrintJobState {
  HGLOBAL copy = 0;
  int area_width = 0, area_height = 0;  // twips
  int offset_x = 0, offset_y = 0;
  int print_width = 0, print_height = 0;
};

PrintJobState& job() {
  static PrintJobState state;
  return state;
}

// The Print Chart dialog: Maintain Size or Fit To Page.
BOOL CALLBACK print_dialog(HWND box, UINT message, WPARAM wParam, LPARAM) {
  ChartApp& app = chart_app();
  // Static so that the choice lasts from one dialog message to the next. It reaches print_mode
  // only on OK; Cancel leaves the mode alone.
  static int chosen = 0;
  switch (message) {
    case WM_INITDIALOG:
      chosen = app.print_mode == 1 ? 1 : 0;
      // Relies on the two button IDs being consecutive, Maintain Size first, so that the
      // difference between them is the print mode, 0 or 1.
      CheckRadioButton(box, IDC_MAINTAIN_SIZE, IDC_FIT_TO_PAGE, IDC_MAINTAIN_SIZE + chosen);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_MAINTAIN_SIZE:
        case IDC_FIT_TO_PAGE:
          chosen = LOWORD(wParam) - IDC_MAINTAIN_SIZE;
          return TRUE;
        case IDC_PRINT_HELP:
          SendMessage(app.frame_window, FM_HELP, 1, LPARAM(app.help_context));
          return TRUE;
        case IDOK:
          app.print_mode = chosen;
          EndDialog(box, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(box, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

// A 4000 by 3000 chart on a 10000 by 6000 area has the ratio 0.75. Full width would need a height
// of 7500, so the height becomes 6000 and the width 6000 / 0.75 = 8000.
PrintSize fit_to_page(int chart_width, int chart_height, int area_width, int area_height) {
  const double r = static_cast<double>(chart_height) / std::max(1, chart_width);
  PrintSize s{area_width, static_cast<int>(r * area_width)};
  if (s.height > area_height) {
    s.height = area_height;
    s.width = static_cast<int>(area_height / r);
  }
  // print_chart packs both sides into 16-bit halves with MAKELONG, so they must stay within the
  // signed 16-bit range.
  s.width = std::clamp(s.width, 1, 32767);
  s.height = std::clamp(s.height, 1, 32767);
  return s;
}

// The help context is 4014 only while the dialog is open. A dialog that cannot be created does not
// return 1 and so counts as Cancel.
bool run_print_dialog(HWND owner) {
  ChartApp& app = chart_app();
  app.help_context = 4014;
  const int answer =
      DialogBox(app.module_instance, MAKEINTRESOURCE(IDD_PRINT_CHART), owner, reinterpret_cast<DLGPROC>(print_dialog));
  app.help_context = 4000;
  return answer == 1;
}

// Prints from a copy, so fitting to the page leaves the window's chart as it is. Returns 0 without
// a chart, on Cancel or when the copy fails, otherwise the result of _PRINT.
int print_chart(ChartDocument& d) {
  if (!d.own.block || !run_print_dialog(d.window)) return 0;
  ChartApp& app = chart_app();
  ChartModule& m = chart_module();
  PrintJobState& j = job();
  {
    LockedBlock from(d.own.block);
    if (!from) return 0;
    j.copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, from.bytes().size());
    if (!j.copy) return 0;
    LockedBlock to(j.copy);
    std::memcpy(to.bytes().data(), from.bytes().data(), from.bytes().size());
    // The copy borrows the window's face table and does not own it, which is why GlobalFree alone
    // releases the copy at the end.
    put_u16(to.bytes(), CB_FACE_TABLE, static_cast<uint16_t>(d.faces));
    put_u16(to.bytes(), CB_FACE_COUNT, static_cast<uint16_t>(d.face_count));
  }
  // The page and the printing offset in twips.
  POINT page{}, offset{};
  const HDC ic = m.printer;
  Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &page);
  Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset);
  const int dpi_x = std::max(1, GetDeviceCaps(ic, LOGPIXELSX)), dpi_y = std::max(1, GetDeviceCaps(ic, LOGPIXELSY));
  // Device units become twips: 75 units at 300 dpi give 360. With m.metafile set the values are
  // used unconverted.
  const auto twips_x = [&](int v) { return m.metafile ? v : static_cast<int>(static_cast<long>(v) * 1440 / dpi_x); };
  const auto twips_y = [&](int v) { return m.metafile ? v : static_cast<int>(static_cast<long>(v) * 1440 / dpi_y); };
  j.offset_x = twips_x(offset.x);
  j.offset_y = twips_y(offset.y);
  // Three printing offsets are kept free on each side: a page of 12240 twips with an offset of 360
  // leaves 10080.
  j.area_width = twips_x(page.x) - 6 * j.offset_x;
  j.area_height = twips_y(page.y) - 6 * j.offset_y;
  const int width = get_chart_width(j.copy), height = get_chart_height(j.copy);
  if (app.print_mode == 1) {
    const PrintSize s = fit_to_page(width, height, j.area_width, j.area_height);
    j.print_width = s.width;
    j.print_height = s.height;
    // The size must be set before the layout, which works from it. The layout may return another
    // handle, so j.copy is replaced.
    chartObjectProc(j.copy, WM_SIZE, 0, MAKELONG(s.width, s.height));
    j.copy = object_block(chartObjectProc(j.copy, CO_LAYOUT, 0, 0));
  } else {
    j.print_width = width;
    j.print_height = height;
  }
  // device_flag makes the page callback centre the chart. Both flags hold for this job only, and
  // the window is disabled so that its chart cannot be worked on meanwhile.
  m.device_flag = true;
  m.no_marks = true;
  EnableWindow(d.window, FALSE);
  BANDINFOSTRUCT band{};
  band.fText = 1;
  const int result = _PRINT(d.window, d.own.name, app.caption, _SENDTOPRINTER, &band, 0, 0, 0, 0, 1);
  EnableWindow(d.window, TRUE);
  m.device_flag = false;
  m.no_marks = false;
  GlobalFree(j.copy);
  j.copy = 0;
  return result;
}

}  // namespace kvchrt

extern "C" int _SENDTOPRINTER(int, HDC dc, BANDINFOSTRUCT*, int, int) {
  using namespace kvchrt;
  PrintJobState& j = job();
  SetTextAlign(dc, TA_BASELINE);
  if (chart_module().device_flag) {
    // Centred on the page: the window origin moves by half the free space.
    const DWORD origin = GetWindowOrg(dc);
    // With a width of 8000, an area of 10080 and an offset of 360, the origin moves by -1040 - 720
    // = -1760. Added to the printer's own offset of 360, that puts the chart 2120 twips from the
    // left edge of a 12240 page, and 2120 remain on the right.
    SetWindowOrg(dc, static_cast<int16_t>(LOWORD(origin)) + (j.print_width - j.area_width) / 2 - 2 * j.offset_x,
                 static_cast<int16_t>(HIWORD(origin)) + (j.print_height - j.area_height) / 2 - 2 * j.offset_y);
  }
  if (j.copy) chartObjectProc(j.copy, WM_PAINT, WPARAM(dc), 0);
  return 0;
}
