// The bitmap that the layout objects draw as their selection handles, sized in twips.
#include <kvutil.h>

#include "module_ids.h"
#include "module_state.h"

namespace kvdbmn {

namespace {

// Maps a device context to twips: 1440 logical units to the display's inch.
void setTwipsMapping(HDC dc, int dx, int dy) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 1440, 1440);
  SetViewportExt(dc, dx, dy);
}

// An odd number of pixels near a fourteenth of an inch: 7 at 96 pixels per inch.
int handlePixels(int pixels_per_inch) { return 2 * ((pixels_per_inch * 100 / 1440) / 2) + 1; }

}  // namespace

void createHandleBitmap() {
  ModuleState& m = moduleState();
  HDC memory = CreateCompatibleDC(0);
  HDC info = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
  if (!memory || !info) {
    if (memory) DeleteDC(memory);
    if (info) DeleteDC(info);
    _WINDOWSALLOCATEERROR(m.caption, ERR_HANDLE_BITMAP);
    return;
  }
  const int dx = GetDeviceCaps(info, LOGPIXELSX);
  const int dy = GetDeviceCaps(info, LOGPIXELSY);
  setTwipsMapping(memory, dx, dy);
  setTwipsMapping(info, dx, dy);
  if (dx > 0 && dy > 0) {
    m.twips_per_pixel_x = WORD(1440 / dx);
    m.twips_per_pixel_y = WORD(1440 / dy);
  }
  POINT size = {int16_t(handlePixels(dx)), int16_t(handlePixels(dy))};
  DPtoLP(memory, &size, 1);
  m.handle_width = size.x;
  m.handle_height = size.y;
  m.handle_half_width = int16_t(size.x / 2);
  m.handle_half_height = int16_t(size.y / 2);

  m.handle_bitmap = CreateCompatibleBitmap(memory, m.handle_width, m.handle_height);
  if (!m.handle_bitmap) {
    _WINDOWSALLOCATEERROR(m.caption, ERR_HANDLE_BITMAP);
  } else {
    HGDIOBJ old = SelectObject(memory, m.handle_bitmap);
    RECT all = {0, 0, m.handle_width, m.handle_height};
    FillRect(memory, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SelectObject(memory, old);
  }
  DeleteDC(info);
  DeleteDC(memory);
}

void deleteHandleBitmap() {
  ModuleState& m = moduleState();
  if (m.handle_bitmap) DeleteObject(m.handle_bitmap);
  m.handle_bitmap = 0;
}

}  // namespace kvdbmn
