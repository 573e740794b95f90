// The plot rectangle and the value scale of the charts with axes: automatic (derived from
// the data and rounded to a tick step of 1, 2, 5 or a power-of-ten pattern) or manual
// (the Scale dialog's maximum, minimum, unit and intersect), each in a vertical form and
// a horizontal-bar form. All conversions to twips truncate toward zero.
//
// Whatever the data or the stored scale, nothing here divides by zero, loops without end
// or converts a double that does not fit: a manual scale that fails the Scale dialog's own
// checks is replaced by the automatic one for the layout (the stored values are kept), an
// overflowing range or step counts as 1, and counts of labels stop at kMaxTickLabels.
#pragma once

#include "chart_block.h"
#include "chart_text.h"

#include <functional>
#include <span>
#include <string_view>

namespace kvchrt {

constexpr int kMaxTickLabels = 1001;
constexpr int kMaxManualUnits = 1000;

struct TitleBands {
  int top = 0;
  int left = 0;
  int bottom = 0;
};

// What the plot-area and scale routines take from the layout frame.
struct ScaleInputs {
  std::span<const uint8_t> block;
  int type = CHART_BAR;
  int width = 0;   // usable width and height
  int height = 0;
  int series = 0;
  int categories = 0;
  int legend_width = 0;
  double gap = 0.0;  // the block's gap for bar types, 0 for the others
  int inset = 0;
  TitleBands bands;
  FontMeasure value_font;
  FontMeasure category_font;
  int widest_category = 0;  // horizontal bar: the widest category label
  bool show_values = false;
  int pixel_height = 15;
  // The extent of a text in the value-axis font.
  std::function<int(std::string_view)> value_extent;
};

// The plot and scale figures a layout goes on with.
struct Scaling {
  ScaleFigures figures;   // plot rectangle, lines, pitch, spacing, divider and the doubles
  int bar = 1;            // bar width b (thickness for horizontal bars)
  int cluster = 1;        // cluster width
  int label_width = 0;    // widest value label
  int right_margin = 0;   // the block word at 70
  double factor = 0.0;    // twips per unit
  bool manual_refused = false;  // the manual scale failed its checks and was not used
};

struct NiceStep {
  double step;
  int count;
  double top;
};
NiceStep niceStep(double step, double range, int count);

struct TickCount {
  int count = 0;
  int characters = 0;
};
TickCount countTickLabels(double maximum, double minimum, double unit);

// Whether a manual scale passes the Scale dialog's checks: finite, unit above 0 and not
// above the range, at most 1000 units.
bool manual_scale_usable(double maximum, double minimum, double unit, double crossing);

Scaling plotAreaAuto(const ScaleInputs& in);
void valueScaleAuto(const ScaleInputs& in, Scaling& s);
Scaling plotAreaManual(const ScaleInputs& in, double maximum, double minimum, double unit, double crossing);
void valueScaleManual(const ScaleInputs& in, Scaling& s);
Scaling hbarPlotAreaAuto(const ScaleInputs& in);
void hbarValueScaleAuto(const ScaleInputs& in, Scaling& s);
Scaling hbarPlotAreaManual(const ScaleInputs& in, double maximum, double minimum, double unit, double crossing);
void hbarValueScaleManual(const ScaleInputs& in, Scaling& s);

// The scale of a layout: the automatic routines when the auto-scale option is on or the
// stored manual scale fails its checks, else the manual ones.
Scaling scale_vertical(const ScaleInputs& in, bool auto_scale);
Scaling scale_horizontal(const ScaleInputs& in, bool auto_scale);

// A double truncated toward zero into an int, saturating (NaN gives 0).
int to_twips(double v);

}  // namespace kvchrt
