// The printer's settings: the papers it offers, the device's section of WIN.INI and the
// DEVMODE record callers pass.
#include "gdi/printer.h"

#include <w16/kernel_profile.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace w16::gdi {

namespace {

struct Paper {
  int id;
  int width, height;  // tenths of a millimetre, portrait
};

// The first entry is also what paper_of falls back to, so reordering the table changes the default
// paper.
constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_LEGAL, 2159, 3556}, {DMPAPER_A4, 2100, 2970},
    {DMPAPER_A5, 1480, 2100},     {DMPAPER_ENV_10, 1048, 2413}, {DMPAPER_ENV_DL, 1100, 2200},
};

// An unknown id yields the first table entry instead of failing; use known_paper to tell the
// difference.
const Paper& paper_of(int id) {
  for (const Paper& p : kPapers)
    if (p.id == id) return p;
  return kPapers[0];
}

// An inch is 254 tenths of a millimetre. At 300 dots per inch, a width of 2159 gives 2159 * 300 /
// 254 = 2550 dots.
int dots(int tenth_mm) { return int(std::lround(tenth_mm * kPrinterDpi / 254.0)); }

}  // namespace

bool known_paper(int paper) {
  for (const Paper& p : kPapers)
    if (p.id == paper) return true;
  return false;
}

// Gives the page size both in whole dots and in points of 1/72 inch. Letter is 612 by 792 points;
// the points are not rounded, so A4 is about 595.28 wide.
PaperDots paper_dots(const PrinterSettings& s) {
  const Paper& p = paper_of(s.paper);
  PaperDots d{dots(p.width), dots(p.height), p.width * 72 / 254.0, p.height * 72 / 254.0};
  if (s.orientation == DMORIENT_LANDSCAPE) {
    // The table is portrait, so landscape swaps both pairs together; swapping one alone would make
    // dots and points disagree.
    std::swap(d.width, d.height);
    std::swap(d.width_pt, d.height_pt);
  }
  return d;
}

// Starts from the defaults of PrinterSettings and replaces a value only when the profile holds an
// acceptable one, so a bad entry costs just that setting. A null or empty device or port also
// keeps its default.
PrinterSettings read_printer_settings(const char* device, const char* port) {
  PrinterSettings s;
  if (device && *device) s.device = device;
  if (port && *port) s.port = port;
  // Points into s.device, so it must be taken after the device name is set, and the name must not
  // change while sec is in use.
  const char* sec = s.device.c_str();
  int paper = int(GetProfileInt(sec, "paper", DMPAPER_LETTER));
  if (known_paper(paper)) s.paper = paper;
  int orient = int(GetProfileInt(sec, "orientation", DMORIENT_PORTRAIT));
  if (orient == DMORIENT_PORTRAIT || orient == DMORIENT_LANDSCAPE) s.orientation = orient;
  int copies = int(GetProfileInt(sec, "copies", 1));
  if (copies >= 1 && copies <= 999) s.copies = copies;
  char out[32];
  GetProfileString(sec, "output", "PDF", out, sizeof out);
  // PostScript is matched without regard to case; any other text means PDF.
  s.postscript = strcasecmp(out, "PostScript") == 0;
  return s;
}

// Stores the settings under the section and keys that read_printer_settings uses. Values are not
// checked here, as the reader drops those it does not accept. The port is not stored.
void write_printer_settings(const PrinterSettings& s) {
  const char* sec = s.device.c_str();
  char n[16];
  std::snprintf(n, sizeof n, "%d", s.paper);
  WriteProfileString(sec, "paper", n);
  std::snprintf(n, sizeof n, "%d", s.orientation);
  WriteProfileString(sec, "orientation", n);
  std::snprintf(n, sizeof n, "%d", s.copies);
  WriteProfileString(sec, "copies", n);
  WriteProfileString(sec, "output", s.postscript ? "PostScript" : "PDF");
}

void apply_devmode(PrinterSettings& s, const DEVMODE* dm) {
  // A record too short for the fields of Windows 3.0 is not read at all; fields the driver
  // does not know, and values it does not offer, are ignored.
  if (!dm || dm->dmSize < offsetof(DEVMODE, dmYResolution)) return;
  // Each field needs both its bit in dmFields and a valid value, and is judged on its own: with
  // dmCopies 0 the old count stays, while a good paper size in the same record is still taken.
  if ((dm->dmFields & DM_PAPERSIZE) && known_paper(dm->dmPaperSize)) s.paper = dm->dmPaperSize;
  if ((dm->dmFields & DM_ORIENTATION) &&
      (dm->dmOrientation == DMORIENT_PORTRAIT || dm->dmOrientation == DMORIENT_LANDSCAPE))
    s.orientation = dm->dmOrientation;
  if ((dm->dmFields & DM_COPIES) && dm->dmCopies >= 1 && dm->dmCopies <= 999) s.copies = dm->dmCopies;
}

// Clears the caller's record, which must not be null, and describes s in it. The clearing also
// ends the device name with a zero when strncpy cuts a long one at CCHDEVICENAME - 1 characters.
void fill_devmode(const PrinterSettings& s, DEVMODE* dm) {
  *dm = DEVMODE{};
  std::strncpy(dm->dmDeviceName, s.device.c_str(), CCHDEVICENAME - 1);
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmDriverVersion = 0x0100;
  dm->dmSize = sizeof(DEVMODE);
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY;
  dm->dmOrientation = int16_t(s.orientation);
  dm->dmPaperSize = int16_t(s.paper);
  const Paper& p = paper_of(s.paper);
  // Length and width are the portrait sizes in tenths of a millimetre, also when the orientation
  // is landscape.
  dm->dmPaperLength = int16_t(p.height);
  dm->dmPaperWidth = int16_t(p.width);
  dm->dmScale = 100;
  dm->dmCopies = int16_t(s.copies);
  dm->dmPrintQuality = kPrinterDpi;
  dm->dmYResolution = kPrinterDpi;
}

}  // namespace w16::gdi
