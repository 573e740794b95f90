// Chart printing's sizing and page callback.
#pragma once

#include <w16/windows.h>

namespace kvchrt {

struct PrintSize {
  int width, height;  // twips
};
// Fit To Page: the chart's proportions, as wide as the page area unless that makes it too
// tall.
PrintSize fit_to_page(int chart_width, int chart_height, int area_width, int area_height);
// The Print Chart dialog; true on OK with the module's print mode set.
bool run_print_dialog(HWND owner);

}  // namespace kvchrt

// The page callback given to _PRINT: places the chart and paints it.
extern "C" int _SENDTOPRINTER(int page, HDC dc, BANDINFOSTRUCT* band, int pass, int copy);
