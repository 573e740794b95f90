// What GDI offers the window manager and the hosts, beyond the public API.
//
// The window manager owns one cairo image surface per top-level window and composes the
// screen from them; it asks GDI for device contexts that draw on those surfaces, with the
// window's client or window origin and the visible region the window manager computed.
#pragma once

#include <w16/wintypes.h>
#include <w16/print.h>

#include "gdi/region_bands.h"

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Internal seams are visible outside libw16 so the layer's own tests can call them.
#pragma GCC visibility push(default)

namespace w16::gdi {

// The screen the host shows; set by the host before anything draws. GetDeviceCaps of
// "DISPLAY" DCs and information contexts answers from these.
struct DisplayMetrics {
  int width = 1024;
  int height = 768;
  int dpi_x = 96;
  int dpi_y = 96;
  bool monochrome = false;
};
void set_display_metrics(const DisplayMetrics& metrics);
const DisplayMetrics& display_metrics();

// A DC drawing on `surface` (an image surface owned by the caller, kept alive while the DC
// lives) with device point (0,0) at `origin` of the surface, its drawing limited to
// `visible` (in surface coordinates; 0 means the whole surface; the region is copied).
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, HRGN visible);
// Points an existing surface DC at a new origin and visible region (cached window DCs).
void retarget_surface_dc(HDC dc, cairo_surface_t* surface, POINT origin, HRGN visible);
// Deletes a DC made by create_surface_dc; false for any other handle.
bool delete_surface_dc(HDC dc);
// Gives a DC its default attributes again (stock pen, brush and font, MM_TEXT, no clip
// region, no saved states), as a cached window DC has when GetDC hands it out.
void reset_dc(HDC dc);

// The surface CreateDC("DISPLAY") draws on (the host's screen); until one is set, such DCs
// draw on a private surface of the display's size.
void set_screen_surface(cairo_surface_t* surface);

// The rectangles of a region, in its own coordinates, sorted top to bottom, left to right.
std::vector<RECT> region_rects(HRGN region);
// A new region holding the union of the rectangles (the caller owns it).
HRGN region_from_rects(const std::vector<RECT>& rects);
// A region as a region object (the caller owns it), and the region an object holds (empty
// for a handle that is no region).
HRGN region_object(const Region& region);
Region region_of(HRGN region);

// The image surface behind a bitmap (null for a stale handle). Its pixels are 0xRRGGBB;
// a monochrome bitmap holds only black and white.
cairo_surface_t* bitmap_surface(HBITMAP bitmap);

// A bitmap from a packed device-independent bitmap (header, colour table, rows), as the
// resource compiler stores BITMAP resources; 0 when the bytes do not hold one. A
// black-and-white picture becomes a monochrome bitmap.
HBITMAP bitmap_from_packed_dib(std::span<const uint8_t> bytes);

// Icon and cursor pictures in the packed icon form (a DIB whose header height counts the
// colour rows and the 1-bit AND rows below them): decoded, or as an HICON for DrawIcon.
struct IconPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> xor_pixels;  // 0xRRGGBB, top row first
  std::vector<uint8_t> and_mask;     // one byte per pixel, 1 where the screen shows through
};
bool decode_icon_picture(std::span<const uint8_t> bytes, IconPicture& out);
HICON icon_from_picture(const IconPicture& picture);

// The printer's questions when a job on "FILE:" starts. `file_name` gets the proposed host
// path of the output file ($HOME/<document>.pdf) and may change it; false cancels the job.
// `replace` is asked before an existing file is replaced; false cancels the job. Without
// `file_name` the printer's own dialog asks on an interactive host (and on the headless one
// when `dialog` is set); a headless host takes the proposed name. Without `replace` a
// message box asks.
struct PrintPrompts {
  bool (*file_name)(const char* document, std::string& path) = nullptr;
  bool (*replace)(const char* path) = nullptr;
  bool dialog = false;
};
void set_print_prompts(const PrintPrompts& prompts);

// The printer's settings, kept in WIN.INI in the section of the device's name (the
// driver's setup dialog reads and writes them).
struct PrinterSettings {
  std::string device = "Kaveldor PDF Printer";
  std::string port = "FILE:";
  int paper = DMPAPER_LETTER;
  int orientation = DMORIENT_PORTRAIT;
  int copies = 1;
  bool postscript = false;
};

// The paper's size in dots, orientation applied.
struct PaperDots {
  int width, height;
  double width_pt, height_pt;  // the paper itself, in points, for the page of the file
};
PaperDots paper_dots(const PrinterSettings& s);
bool known_paper(int paper);


// Settings of a device as WIN.INI keeps them in the device's own section.
PrinterSettings read_printer_settings(const char* device, const char* port);
void write_printer_settings(const PrinterSettings& s);
// A caller's DEVMODE over the settings: known fields with sound values only.
void apply_devmode(PrinterSettings& s, const DEVMODE* dm);
void fill_devmode(const PrinterSettings& s, DEVMODE* dm);

}  // namespace w16::gdi

#pragma GCC visibility pop
