// The form design window (class "dbdefwin"): the form's texts and fields laid out on an
// 8 x 10-inch canvas that scrolls by character widths and line heights.
#pragma once

#include <w16/windows.h>

namespace kvdbmn {

constexpr int kFormWidth = 11520;   // twips
constexpr int kFormHeight = 14400;
constexpr int kDesignWindowId = 1;

// Creates the design window over the parent's client area (child id 1).
HWND createDefinitionWindow(HWND parent);
// The font's cell in the twips mapping: maximum character width plus the character
// extra, and the height. Also records the printer's default cell.
void measureFontCell(HWND window, HFONT font, int* charWidth, int* lineHeight);

// The printer information context's default character cell (twips), from measureFontCell.
struct PrinterCell {
  int width = 0;
  int height = 0;
};
PrinterCell& printerCell();

// The counts the scroll ranges come from: visible and total columns and lines.
struct DesignCounts {
  int visibleColumns = 0, visibleLines = 0;
  int totalColumns = 0, totalLines = 0;
};
DesignCounts& designCounts();

}  // namespace kvdbmn
