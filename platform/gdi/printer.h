// The layer's printer: its settings, the printer DCs and information contexts, their jobs
// and the vector drawing on their PDF or PostScript pages.
//
// Device units are dots at 300 per inch. Device (0,0) is the corner of the printable area,
// a quarter of an inch inside the paper's corner, as a laser printer's is.
#pragma once

#include "gdi/gdi_internal.h"
#include "gdi/gdi_objects.h"
#include "gdi/raster.h"

#include <w16/print.h>

#include <functional>
#include <string>

namespace w16::gdi {

inline constexpr int kPrinterDpi = 300;
inline constexpr int kPrinterMargin = 75;  // dots
inline constexpr const char* kPrinterDriver = "KVPDF";

struct PrintJob;

struct PrinterState {
  PrinterSettings settings;
  bool info_context = false;
  PaperDots paper{};
  ABORTPROC abort_proc = nullptr;
  std::unique_ptr<PrintJob> job;
  PrinterState();
  ~PrinterState();
};

// The printer's own questions and failure messages, asked through the window manager: the
// layer above GDI fills them when it loads (commdlg/print_file_prompt.cpp). Until then a
// job takes the proposed output file, replaces no file and reports a failure by its result.
struct PrinterDialogs {
  // The output file of a "FILE:" job (false cancels it); the headless host takes the
  // proposed name unless `on_headless`.
  bool (*output_file)(const char* document, std::string& path, bool on_headless) = nullptr;
  // Before an existing file is replaced; false cancels the job.
  bool (*replace)(const char* path) = nullptr;
  void (*failed)(const char* text) = nullptr;
};
void set_printer_dialogs(const PrinterDialogs& dialogs);

bool is_printer_driver(LPCSTR driver);
HDC create_printer_dc(LPCSTR device, LPCSTR port, const DEVMODE* dm, bool info_context);
int printer_device_caps(const Dc& d, int index);
// Ends a job that is still open when its DC goes away: nothing is left behind.
void discard_print_job(Dc& d);

// Vector drawing on a printer page (device coordinates). The fills and lines of the pixel
// code reach the page through these too.
bool printer_page(const Dc& d);
Rect printer_clip_base(const Dc& d);
void printer_fill_rect(Dc& d, const Rect& r, const Paint& paint);
void printer_fill_region(Dc& d, const Region& r, const Paint& paint);
void printer_line(Dc& d, int x0, int y0, int x1, int y1, const Pen& pen);
cairo_t* printer_context(Dc& d);
void printer_page_drawn(Dc& d);
// A shape: the path made by `path` (device dots) filled with the DC's brush when `fill`
// and outlined with its pen when `stroke`.
using PrinterPath = std::function<void(cairo_t*)>;
void printer_shape(Dc& d, const PrinterPath& path, bool fill, bool stroke);
// The source DC's pixels in `from` (its device coordinates, right < left mirrors) painted
// into `to` on the page; a monochrome source takes the page DC's text and background colours.
void printer_image(Dc& d, Dc& src, const Rect& to, const Rect& from);
void ellipse_path(cairo_t* cr, double left, double top, double right, double bottom);

}  // namespace w16::gdi
