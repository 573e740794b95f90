// The line-style table: widths and offsets in twips, copied at start-up from the template.
#include <w16/windows.h>

#include "core/library_text.h"
#include "drawing/line_styles.h"
#include "printing/print_strings.h"

#include <cstring>

namespace kvutil {

// Gives the drawing helpers the measures of a numbered pen style. Either _INITPENS or the first
// line_style call fills g_styles, and lookups then read it by reference, with numbers outside the
// table turned into 1.
DrawingMode g_drawing;

namespace {

constexpr LineStyle kTemplate[KV_LINE_STYLES] = {
    {0, 0, 0, ""},         {0, 0, 0, "Hairline"}, {10, 0, 10, ".5 "},   {20, 0, 20, "1  "},
    {40, 0, 40, "2  "},    {80, 0, 80, "4  "},    {120, 0, 120, "6  "}, {160, 0, 160, "8  "},
    {240, 0, 240, "12 "},  {20, 20, 60, ""},      {20, 60, 60, ""},     {60, 20, 100, ""},
};

LineStyle g_styles[KV_LINE_STYLES];
bool g_built = false;

void build_styles() {
  std::memcpy(g_styles, kTemplate, sizeof g_styles);
  char label[sizeof g_styles[1].label];
  // The string goes through a local buffer, so when it cannot be loaded the entry keeps the label
  // from the template.
  if (load_library_string(IDS_HAIRLINE, label, sizeof label)) {
    std::memcpy(g_styles[1].label, label, sizeof label);
  }
  g_built = true;
}

}  // namespace

int checked_line_style(int style) { return style >= 0 && style < KV_LINE_STYLES ? style : 1; }

const LineStyle& line_style(int style) {
  if (!g_built) build_styles();
  return g_styles[checked_line_style(style)];
}

}  // namespace kvutil

extern "C" {

W16EXPORT void _INITPENS(void) { kvutil::build_styles(); }

W16EXPORT WORD _GETPENTHICKNESS(int style) {
  const LineStyle& line = kvutil::line_style(style);
  // A single line has second_width 0 and its own width as second_offset, so one sum serves both
  // kinds: style 4 gives 0 + 40, style 9 gives 20 + 60 = 80.
  return static_cast<WORD>(line.second_width + line.second_offset);
}

}  // extern "C"
