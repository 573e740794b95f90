// The pixels of the filled shapes GDI draws, as regions in device pixels.
//
// A pixel belongs to a shape when its centre lies inside; a shape given by a bounding box
// [left, right) x [top, bottom) therefore leaves out the right and bottom edge, as
// Windows does.
#pragma once

#include "gdi/region_bands.h"

#include <vector>

namespace w16::gdi {

// While one lives, shapes are made only on the pixels of `area`: drawing needs none
// outside the DC's clip, so a shape thousands of times the size of the DC stays as cheap
// to draw as the part of it that shows.
class ShapeWindow {
 public:
  explicit ShapeWindow(const Rect& area);
  ~ShapeWindow();
  ShapeWindow(const ShapeWindow&) = delete;
  ShapeWindow& operator=(const ShapeWindow&) = delete;

 private:
  Rect saved_;
};

struct PointD {
  double x, y;
};

Region ellipse_region(const Rect& box);
// The pixels of a shape that touch its outside (left, right, up or down): its one-pixel outline.
Region boundary(const Region& shape);
Region round_rect_region(const Rect& box, int corner_width, int corner_height);
// Polygons given by their corner points; winding or alternate (even-odd) filling.
Region polygon_region(const std::vector<std::vector<PointD>>& polygons, bool winding);
// A line of `width` pixels with round ends, between two pixel positions.
Region wide_line_region(int x0, int y0, int x1, int y1, int width);

// Elliptic arcs: the ellipse in `box`, from the radial through (x1,y1) counter-clockwise to
// the radial through (x2,y2). `ring_width` 0 means the whole inside.
struct ArcShape {
  Rect box;
  double start, sweep;  // radians, y up; sweep in (0, 2π]
  PointD p_start, p_end;  // where the radials meet the ellipse
};
ArcShape arc_shape(const Rect& box, int x1, int y1, int x2, int y2);
Region arc_ring_region(const ArcShape& arc, int ring_width);
Region pie_region(const ArcShape& arc);
Region chord_region(const ArcShape& arc);

}  // namespace w16::gdi
