// Text output shared by TextOut, ExtTextOut, DrawText and TabbedTextOut.
#pragma once

#include "gdi/fonts.h"

namespace w16::gdi {

// Draws a run of characters with its left end at device x and its baseline at device y,
// each character advancing by adv[i] device pixels; clipped to the DC's clip and, when
// given, to `clip` (device coordinates). Underline and strike-out follow the font.
void draw_run(Dc& dc, const RealFont& f, int x, int baseline, const char* text, int count,
              const int* adv, const Rect* clip);

}  // namespace w16::gdi
