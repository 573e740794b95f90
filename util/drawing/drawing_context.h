// What the drawing helpers share: the white opaque background they draw on, the objects
// they select, and the conversion of twips to device pixels.
#pragma once

#include <w16/windows.h>

#include "drawing/line_styles.h"

namespace kvutil {

// Sets an opaque white background for the life of the object and restores it after.
class WhiteBackground {
 public:
  explicit WhiteBackground(HDC dc)
      : dc_(dc), colour_(SetBkColor(dc, RGB(255, 255, 255))), mode_(SetBkMode(dc, OPAQUE)) {}
  ~WhiteBackground() {
    SetBkMode(dc_, mode_);
    SetBkColor(dc_, colour_);
  }
  WhiteBackground(const WhiteBackground&) = delete;
  WhiteBackground& operator=(const WhiteBackground&) = delete;

 private:
  HDC dc_;
  COLORREF colour_;
  int mode_;
};

// Selects an object for the life of the object. A metafile does not give back what it
// replaced, so in metafile mode the black stock brush or pen is selected after instead.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object, bool pen)
      : dc_(dc), pen_(pen), old_(object ? SelectObject(dc, object) : 0) {}
  ~Selected() {
    if (g_drawing.metafile) {
      SelectObject(dc_, GetStockObject(pen_ ? BLACK_PEN : BLACK_BRUSH));
    } else if (old_) {
      SelectObject(dc_, old_);
    }
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  bool pen_;
  HGDIOBJ old_;
};

// Draws in device pixels while it lives (nothing changes in metafile mode, where no
// coordinate conversions are made).
class DeviceUnits {
 public:
  explicit DeviceUnits(HDC dc) : dc_(dc), saved_(g_drawing.metafile ? 0 : SaveDC(dc)) {
    if (!saved_) return;
    SetMapMode(dc, MM_TEXT);
    SetWindowOrg(dc, 0, 0);
    SetViewportOrg(dc, 0, 0);
  }
  ~DeviceUnits() {
    if (saved_) RestoreDC(dc_, -1);
  }
  DeviceUnits(const DeviceUnits&) = delete;
  DeviceUnits& operator=(const DeviceUnits&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// Fills a rectangle with a brush. A metafile records no FillRect, so in metafile mode the
// brush is selected and the rectangle painted with PatBlt, the black brush selected after.
inline void fill_rect(HDC dc, const RECT& rect, HBRUSH brush) {
  if (!g_drawing.metafile) {
    FillRect(dc, &rect, brush);
    return;
  }
  SelectObject(dc, brush);
  PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
}

// A point in device units (as it stands in metafile mode).
POINT to_device(HDC dc, int x, int y);
// A length in twips across (or down) as device pixels.
int device_width(HDC dc, int twips);
int device_height(HDC dc, int twips);

}  // namespace kvutil
