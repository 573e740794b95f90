// The chart module's state that the chart code shares: the reference context text is
// measured on, the display's pixel size, the drawing flags and the command-enable mask of
// the current chart.
#pragma once

#include <w16/windows.h>

#include <cstdint>

namespace kvchrt {

struct ChartModule {
  HDC printer = 0;        // the reference context, mapped to twips
  int pixel_width = 15;   // twips of one display pixel
  int pixel_height = 15;
  int dpi_x = 96;         // display pixels per logical inch
  int dpi_y = 96;
  // Drawing flags, set by the callers around a paint.
  bool device_flag = false;  // painting for a printer or another non-raster device
  bool no_marks = false;     // selection marks are not drawn
  bool metafile = false;     // a metafile is recorded: no visibility tests, no clipping
  HWND current_window = 0;   // the chart window the wait cursor shows over
  // Chart data read carries the face-table header word (0 for data of version-1000 files).
  bool faces_with_word = true;
  // Bits 0 to 9 enable the commands 7115 to 7124 for the current chart.
  uint16_t enable_mask = 0;
  // The selection mark: its bitmap and its size in pixels.
  HBITMAP mark = 0;
  int mark_width = 0;
  int mark_height = 0;
  // The dialogs of the chart commands Chart Type, Scale and Cluster Gap, which live with
  // the module's resources; 1 when the block changed. None without the module.
  int (*format_dialog)(WORD command, HGLOBAL block, HWND owner) = nullptr;
};

ChartModule& chart_module();

// Command-enable mask bits.
constexpr uint16_t kEnableScale = 1 << 4;
constexpr uint16_t kEnableFonts = 1 << 8;
constexpr uint16_t kEnableShades = 1 << 9;

}  // namespace kvchrt
