// Shapes and pens on pixels: which pixels Windows' drawing calls cover.
#include "canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <ostream>

namespace {

// One row of the table test: draw runs on a fresh canvas and the whole canvas is then compared
// with picture, so a stray pixel fails the case as surely as a missing one. A picture needs six
// rows of eight characters, with a newline after the last row too.
struct ShapeCase {
  const char* name;
  std::function<void(HDC)> draw;
  const char* picture;  // 8x6, '#' drawn
};

// GoogleTest finds this overload by argument lookup and prints the name in failures; without it
// the struct would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Selects a pen and brush for the call, then puts the stock ones back.
void with(HDC dc, HPEN pen, HBRUSH brush, const std::function<void()>& f) {
  // The call takes over both handles: they are deselected first and then deleted, because a pen or
  // brush must not be deleted while a DC holds it. Stock objects may be passed as well, since
  // deleting one does no harm. The caller must not use a created handle afterwards.
  HGDIOBJ op = SelectObject(dc, pen);
  HGDIOBJ ob = SelectObject(dc, brush);
  f();
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
}

const ShapeCase kShapes[] = {
    {"fill_rect_leaves_out_right_and_bottom",
     [](HDC dc) {
       // Right and bottom are exclusive: x runs over 1 to 3 and y over 1 to 2, so 3 by 2 pixels
       // are filled.
       RECT r{1, 1, 4, 3};
       FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
     },
     "........\n"
     ".###....\n"
     ".###....\n"
     "........\n"
     "........\n"
     "........\n"},
    {"rectangle_outline_inside_its_box",
     [](HDC dc) { Rectangle(dc, 1, 1, 6, 5); },
     "........\n"
     ".#####..\n"
     ".#...#..\n"
     ".#...#..\n"
     ".#####..\n"
     "........\n"},
    {"rectangle_with_null_pen_fills_one_less",
     [](HDC dc) {
       // Without an outline the fill stops one pixel short of where the border would have been: x
       // 1 to 4 and y 1 to 3, while a one-pixel pen would reach x 5 and y 4.
       with(dc, HPEN(GetStockObject(NULL_PEN)), CreateSolidBrush(0), [&] { Rectangle(dc, 1, 1, 6, 5); });
     },
     "........\n"
     ".####...\n"
     ".####...\n"
     ".####...\n"
     "........\n"
     "........\n"},
    {"rectangle_normalises_reversed_corners",
     [](HDC dc) { Rectangle(dc, 4, 3, 1, 0); },
     ".###....\n"
     ".#.#....\n"
     ".###....\n"
     "........\n"
     "........\n"
     "........\n"},
    {"inside_frame_pen_stays_in_the_box",
     [](HDC dc) {
       // The box covers x 1 to 6 and y 0 to 5. The two-pixel frame grows inwards only, which
       // leaves a hole at x 3 to 4 and y 2 to 3.
       with(dc, CreatePen(PS_INSIDEFRAME, 2, 0), HBRUSH(GetStockObject(WHITE_BRUSH)),
            [&] { Rectangle(dc, 1, 0, 7, 6); });
     },
     ".######.\n"
     ".######.\n"
     ".##..##.\n"
     ".##..##.\n"
     ".######.\n"
     ".######.\n"},
    {"wide_pen_centred_on_the_outline",
     [](HDC dc) {
       // The outline runs along x 2 and 6 and y 1 and 5. Three pixels centred on it cover x 1 to 3
       // and 5 to 7, so the single pixel at (4, 3) stays open; the row at y 6 falls off the
       // canvas.
       with(dc, CreatePen(PS_SOLID, 3, 0), HBRUSH(GetStockObject(NULL_BRUSH)),
            [&] { Rectangle(dc, 2, 1, 7, 6); });
     },
     ".#######\n"
     ".#######\n"
     ".#######\n"
     ".###.###\n"
     ".#######\n"
     ".#######\n"},
    {"horizontal_line_leaves_out_its_end",
     [](HDC dc) {
       // LineTo starts at the current position, so MoveTo has to come first. Pixels 1 to 4 are
       // drawn and the end at 5 is not.
       MoveTo(dc, 1, 2);
       LineTo(dc, 5, 2);
     },
     "........\n"
     "........\n"
     ".####...\n"
     "........\n"
     "........\n"
     "........\n"},
    {"diagonal_line_one_pixel_per_step",
     [](HDC dc) {
       MoveTo(dc, 0, 0);
       LineTo(dc, 5, 5);
     },
     "#.......\n"
     ".#......\n"
     "..#.....\n"
     "...#....\n"
     "....#...\n"
     "........\n"},
    {"polyline_draws_each_corner_once",
     [](HDC dc) {
       // The first segment stops before (3, 0) and the second begins there, so the corner is drawn
       // once. The last point, (3, 3), is left out as for a single line.
       POINT pts[] = {{0, 0}, {3, 0}, {3, 3}};
       Polyline(dc, pts, 3);
     },
     "####....\n"
     "...#....\n"
     "...#....\n"
     "........\n"
     "........\n"
     "........\n"},
    {"polygon_fill_and_outline",
     [](HDC dc) {
       // Polygon closes the figure itself, so the first point is not repeated. The pen draws on
       // the right and bottom edges, which brings x 5 and y 4 into the picture.
       POINT pts[] = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
       with(dc, CreatePen(PS_SOLID, 1, 0), CreateSolidBrush(0), [&] { Polygon(dc, pts, 4); });
     },
     "........\n"
     ".#####..\n"
     ".#####..\n"
     ".#####..\n"
     ".#####..\n"
     "........\n"},
    {"null_pen_width_zero_draws_nothing",
     [](HDC dc) {
       // Width 0 in a solid pen means a one-pixel line, so this checks that the PS_NULL style wins
       // over the width.
       with(dc, CreatePen(PS_NULL, 0, 0), HBRUSH(GetStockObject(NULL_BRUSH)), [&] {
         MoveTo(dc, 0, 0);
         LineTo(dc, 7, 0);
       });
     },
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"},
    {"ellipse_without_pen_fills_one_less",
     [](HDC dc) {
       // The box is 7 by 7, but without a pen the figure covers 6 by 6 pixels, which just fits the
       // canvas height of 6.
       with(dc, CreatePen(PS_NULL, 0, 0), CreateSolidBrush(0), [&] { Ellipse(dc, 0, 0, 7, 7); });
     },
     ".####...\n"
     "######..\n"
     "######..\n"
     "######..\n"
     "######..\n"
     ".####...\n"},
    {"ellipse_outline_within_its_box",
     [](HDC dc) { Ellipse(dc, 1, 0, 7, 6); },
     "..####..\n"
     ".#....#.\n"
     ".#....#.\n"
     ".#....#.\n"
     ".#....#.\n"
     "..####..\n"},
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, CoverTheExpectedPixels) {
  // A new canvas for each case keeps pens, brushes and positions set by one case from reaching the
  // next. Cases that select nothing rely on the DC's default black pen and white brush.
  Canvas c(8, 6);
  GetParam().draw(c.dc);
  EXPECT_EQ(c.picture(), GetParam().picture);
}

// The table's names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Shapes, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

struct StyleCase {
  const char* name;
  int style;
  const char* row;  // the first 24 pixels of a horizontal line
};

// Each pattern fits a whole number of times into 24 pixels: dot repeats every 6, dash is 18 on and
// 6 off, dashdot is 9, 6, 3, 6, and dashdotdot is 9 followed by five runs of 3.
const StyleCase kStyles[] = {
    {"solid", PS_SOLID, "########################"},
    {"dot", PS_DOT, "###...###...###...###..."},
    {"dash", PS_DASH, "##################......"},
    {"dashdot", PS_DASHDOT, "#########......###......"},
    {"dashdotdot", PS_DASHDOTDOT, "#########...###...###..."},
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class PenStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(PenStyles, TransparentGapsShowTheBackground) {
  Canvas c(24, 1);
  // Transparent mode leaves the gaps unpainted. The line ends at x 24, which is exclusive, so
  // pixels 0 to 23 are the whole canvas.
  SetBkMode(c.dc, TRANSPARENT);
  HPEN pen = CreatePen(GetParam().style, 1, 0);
  HGDIOBJ old = SelectObject(c.dc, pen);
  MoveTo(c.dc, 0, 0);
  LineTo(c.dc, 24, 0);
  SelectObject(c.dc, old);
  DeleteObject(pen);
  EXPECT_EQ(c.picture(), std::string(GetParam().row) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, PenStyles, testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// The background mode is not set here: a new DC starts out opaque. With dots of 3 on and 3 off,
// pixel 0 lies in a dot and pixel 4 in the gap.
TEST(PenStyle, OpaqueGapsTakeTheBackgroundColour) {
  Canvas c(6, 1);
  SetBkColor(c.dc, RGB(0, 255, 0));
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, pen);
  MoveTo(c.dc, 0, 0);
  LineTo(c.dc, 6, 0);
  EXPECT_EQ(c.at(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.at(4, 0), RGB(0, 255, 0));
  SelectObject(c.dc, old);
  DeleteObject(pen);
}

TEST(Pens, WidthOneAndZeroAreOnePixelEvenWhenScaled) {
  for (int width : {0, 1}) {
    Canvas c(40, 40);
    SetMapMode(c.dc, MM_ANISOTROPIC);
    // The extents take effect only in a mode that lets them be set, so SetMapMode comes before
    // them. Together they make one logical unit four pixels.
    SetWindowExt(c.dc, 1, 1);
    SetViewportExt(c.dc, 4, 4);
    HPEN pen = CreatePen(PS_SOLID, width, 0);
    HGDIOBJ old = SelectObject(c.dc, pen);
    MoveTo(c.dc, 1, 1);
    LineTo(c.dc, 8, 1);
    SetMapMode(c.dc, MM_TEXT);
    // The ends map to x 4 and x 32, so a one-pixel line covers 28 pixels. A pen scaled with the
    // mapping would be four pixels thick and give about 112.
    EXPECT_EQ(c.count(RGB(0, 0, 0)), 28) << width;
    SelectObject(c.dc, old);
    DeleteObject(pen);
  }
}

struct HatchCase {
  const char* name;
  int hatch;
  const char* picture;  // 8x8
};

// The pictures fix the phase as well as the shape: the horizontal line is on row 3 and the
// vertical one in column 4, and cross combines both. The diagonals start from the corners of the
// tile.
const HatchCase kHatches[] = {
    {"horizontal", HS_HORIZONTAL, "........\n........\n........\n########\n........\n........\n........\n........\n"},
    {"vertical", HS_VERTICAL, "....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n....#...\n"},
    {"fdiagonal", HS_FDIAGONAL, "#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n"},
    {"bdiagonal", HS_BDIAGONAL, ".......#\n......#.\n.....#..\n....#...\n...#....\n..#.....\n.#......\n#.......\n"},
    {"cross", HS_CROSS, "....#...\n....#...\n....#...\n########\n....#...\n....#...\n....#...\n....#...\n"},
    {"diagcross", HS_DIAGCROSS, "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n"},
};

void PrintTo(const HatchCase& c, std::ostream* os) { *os << c.name; }

class Hatches : public testing::TestWithParam<HatchCase> {};

TEST_P(Hatches, RepeatEveryEightPixelsFromTheBrushOrigin) {
  Canvas c(8, 8);
  // FillRect takes the brush as an argument and it is never selected, so one brush can serve both
  // canvases and be deleted without deselecting anything.
  HBRUSH b = CreateHatchBrush(GetParam().hatch, 0);
  RECT r{0, 0, 8, 8};
  FillRect(c.dc, &r, b);
  EXPECT_EQ(c.picture(), GetParam().picture);
  // Moving the origin one pixel right moves the hatch with it.
  Canvas moved(9, 8);
  // The second canvas is one pixel wider so that x + 1 stays on it: its column 8 is compared with
  // column 7 of the first.
  SetBrushOrg(moved.dc, 1, 0);
  RECT r2{0, 0, 9, 8};
  FillRect(moved.dc, &r2, b);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(moved.at(x + 1, y), c.at(x, y)) << x << "," << y;
  DeleteObject(b);
}

INSTANTIATE_TEST_SUITE_P(Table, Hatches, testing::ValuesIn(kHatches),
                         [](const auto& info) { return std::string(info.param.name); });

// The hatch line is on row 3, so (0, 0) is a gap and (0, 3) is a line. Blue lies underneath, red
// is the hatch and green the background colour; three different colours tell which of them reached
// a pixel.
TEST(Brushes, HatchBackgroundFollowsTheBackgroundMode) {
  Canvas c(8, 8);
  RECT r{0, 0, 8, 8};
  HBRUSH fill = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(c.dc, &r, fill);
  HBRUSH b = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 255, 0));
  SetBkMode(c.dc, TRANSPARENT);
  FillRect(c.dc, &r, b);
  EXPECT_EQ(c.at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.at(0, 3), RGB(255, 0, 0));
  // The same brush now fills its gaps too, so the blue left by the transparent pass turns green.
  SetBkMode(c.dc, OPAQUE);
  FillRect(c.dc, &r, b);
  EXPECT_EQ(c.at(0, 0), RGB(0, 255, 0));
  DeleteObject(b);
  DeleteObject(fill);
}

TEST(Brushes, MonochromePatternTakesTextAndBackgroundColours) {
  // Rows alternate 0xAA and 0x55: a checkerboard; word-aligned rows.
  uint8_t bits[16];
  for (int i = 0; i < 8; ++i) {
    // The highest bit is the leftmost pixel: 0xAA starts row 0 with a 1 and 0x55 starts row 1 with
    // a 0. The second byte of each row is padding, since bitmap rows take a whole number of 16-bit
    // words.
    bits[2 * i] = i % 2 ? 0x55 : 0xAA;
    bits[2 * i + 1] = 0;
  }
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH b = CreatePatternBrush(bm);
  Canvas c(8, 8);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT r{0, 0, 8, 8};
  FillRect(c.dc, &r, b);
  EXPECT_EQ(c.at(0, 0), RGB(0, 0, 255)) << "1 bits are the background colour";
  EXPECT_EQ(c.at(1, 0), RGB(255, 0, 0)) << "0 bits the text colour";
  EXPECT_EQ(c.at(0, 1), RGB(255, 0, 0));
  // Deleting a pattern brush does not delete its bitmap, so both handles are released.
  DeleteObject(b);
  DeleteObject(bm);
}

TEST(Arcs, RunCounterClockwiseFromTheStartRadial) {
  // Start on the right (3 o'clock), end at the top (12 o'clock): the upper right quarter.
  Canvas c(21, 21);
  // The last four numbers are two points that only give directions from the centre; they need not
  // lie on the curve. At (17, 3) the distance from the centre is about 10, so the pixel is on the
  // circle.
  Arc(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_NE(c.at(17, 3), RGB(255, 255, 255)) << "upper right is drawn";
  EXPECT_EQ(c.at(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(c.at(17, 17), RGB(255, 255, 255));
  EXPECT_EQ(c.at(3, 17), RGB(255, 255, 255));
  // The same radials the other way round give the other three quarters.
  Canvas d(21, 21);
  Arc(d.dc, 0, 0, 21, 21, 10, 0, 20, 10);
  EXPECT_EQ(d.at(17, 3), RGB(255, 255, 255));
  EXPECT_NE(d.at(3, 17), RGB(255, 255, 255));
}

TEST(Arcs, PieFillsItsSectorAndChordItsSegment) {
  Canvas c(21, 21);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, b);
  // With the centre near (10, 10), the pixel (14, 6) is four right and four up, well inside the
  // radius, while (6, 14) is in the opposite quarter.
  Pie(c.dc, 0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(c.at(14, 6), RGB(0, 0, 0)) << "inside the upper right sector";
  EXPECT_EQ(c.at(6, 14), RGB(255, 255, 255));
  Canvas d(21, 21);
  SelectObject(d.dc, b);
  Chord(d.dc, 0, 0, 21, 21, 20, 10, 10, 0);
  // The chord joins (20, 10) and (10, 0), the line where x - y is 10. For (17, 4) the difference
  // is 13, beyond the chord and filled; for (12, 8) it is 4, on the centre side.
  EXPECT_EQ(d.at(17, 4), RGB(0, 0, 0)) << "between the arc and the chord";
  EXPECT_EQ(d.at(12, 8), RGB(255, 255, 255)) << "the centre side of the chord";
  // The brush was selected into two DCs, so it has to leave both before it is deleted.
  SelectObject(d.dc, old);
  SelectObject(c.dc, old);
  DeleteObject(b);
}

// Pies and chords are made row by row from their edges' lines; a model that classifies
// each pixel centre by its angle (and by its side of the chord) must agree but for
// centres that lie on an edge, where rounding may go either way.
TEST(Arcs, PiesAndChordsAgreeWithAPixelByPixelModel) {
  const double kPi = 3.14159265358979323846;
  // The fixed seed gives the same shapes on every run, so a failure can be repeated.
  uint32_t state = 7;
  auto next = [&](int limit) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so they are shifted out before
    // the remainder is taken. Unsigned arithmetic makes the overflow in the step well defined.
    return int((state >> 8) % uint32_t(limit));
  };
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
  for (int round = 0; round < 60; ++round) {
    const bool chord = round % 2;
    const int w = 8 + next(50), h = 8 + next(40);
    // The radial points run from 10 pixels outside the box on one side to 9 past the other, so
    // points inside, on and outside the ellipse all can occur.
    const int x1 = next(w + 20) - 10, y1 = next(h + 20) - 10, x2 = next(w + 20) - 10, y2 = next(h + 20) - 10;
    Canvas c(w, h);
    HGDIOBJ old_brush = SelectObject(c.dc, b);
    HGDIOBJ old_pen = SelectObject(c.dc, GetStockObject(NULL_PEN));
    if (chord) Chord(c.dc, 0, 0, w, h, x1, y1, x2, y2);
    else Pie(c.dc, 0, 0, w, h, x1, y1, x2, y2);
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    const double cx = w / 2.0, cy = h / 2.0, ra = w / 2.0, rb = h / 2.0;
    // Device y grows downwards; negating it makes angles grow counter-clockwise, the direction in
    // which the arcs run.
    auto angle = [&](double x, double y) { return std::atan2(-(y - cy), x - cx); };
    double start = angle(x1, y1), end = angle(x2, y2);
    double sweep = std::fmod(end - start, 2 * kPi);
    // From 0 to a quarter turn the sweep is a quarter; with the ends swapped the difference is
    // minus a quarter and becomes three quarters. Equal directions give the whole ellipse instead
    // of nothing.
    if (sweep <= 1e-9) sweep += 2 * kPi;
    // Moves a point along its radial onto the ellipse. With centre (10, 10) and radii of 10, the
    // point (15, 10) gives t = 2 and lands on (20, 10). The centre itself has no direction, so it
    // is taken as pointing right, which also avoids dividing by zero.
    auto meet = [&](double x, double y) {
      double dx = x - cx, dy = y - cy;
      if (dx == 0 && dy == 0) dx = 1;
      double t = 1 / std::sqrt((dx / ra) * (dx / ra) + (dy / rb) * (dy / rb));
      return std::pair{cx + dx * t, cy + dy * t};
    };
    auto [px, py] = meet(x1, y1);
    auto [qx, qy] = meet(x2, y2);
    int disagree = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double u = x + 0.5, v = y + 0.5;
        // Half the ellipse's width at this row's centre line, or -1 for a row that misses it.
        double ny = (v - cy) / rb, half = ny * ny < 1 ? ra * std::sqrt(1 - ny * ny) : -1;
        bool inside = half >= 0 && u >= cx - half && u <= cx + half;
        if (inside && chord) {
          double dx = qx - px, dy = -(qy - py);
          // A cross product with y turned upwards: zero or negative means right of the line from
          // start to end, which is the arc's side when running counter-clockwise.
          inside = dx * -(v - py) - dy * (u - px) <= 0;
        } else if (inside) {
          // The remainder can be negative, so a turn is added to bring the angle from the start
          // radial into 0 up to one turn before it is compared with the sweep.
          double a = std::fmod(angle(u, v) - start, 2 * kPi);
          if (a < 0) a += 2 * kPi;
          inside = a <= sweep;
        }
        if (inside != (c.at(x, y) == RGB(0, 0, 0))) ++disagree;
      }
    EXPECT_LE(disagree, 2) << (chord ? "chord " : "pie ") << w << "x" << h << " from " << x1 << "," << y1
                           << " to " << x2 << "," << y2;
  }
  DeleteObject(b);
}

// Shapes far larger than any screen: logical extremes scaled 32767 to 1, and pens as
// wide. They are made only where the DC shows them, and nothing in them overflows.
TEST(Arcs, HugeScaledShapesDrawOnlyWhatTheDcShows) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
  };
  const Case kCases[] = {
      {"pie", [](HDC dc) { Pie(dc, -32768, -32768, 32767, 32767, 32767, 0, 0, -32768); }},
      {"chord", [](HDC dc) { Chord(dc, -32768, -32768, 32767, 32767, 32767, 0, 0, -32768); }},
      {"arc", [](HDC dc) { Arc(dc, -32768, -32768, 32767, 32767, 32767, 0, 0, -32768); }},
      {"ellipse", [](HDC dc) { Ellipse(dc, -32768, -32768, 32767, 32767); }},
      {"round rect", [](HDC dc) { RoundRect(dc, -32768, -32768, 32767, 32767, 32767, 32767); }},
      {"polygon", [](HDC dc) {
         POINT p[] = {{-32768, -32768}, {32767, 0}, {0, 32767}};
         Polygon(dc, p, 3);
       }},
      {"wide line", [](HDC dc) {
         MoveTo(dc, -32768, -32768);
         LineTo(dc, 32767, 32767);
       }},
  };
  for (const Case& c : kCases) {
    for (int pen_width : {1, 32767}) {
      SCOPED_TRACE(std::string(c.name) + " pen " + std::to_string(pen_width));
      Canvas canvas(16, 16);
      SetMapMode(canvas.dc, MM_ANISOTROPIC);
      SetWindowExt(canvas.dc, 1, 1);
      // The largest span is 65535 units, or 65535 * 32767 = 2147385345 pixels, just below the
      // 32-bit limit of 2147483647. Squares or sums of such values need wider types.
      SetViewportExt(canvas.dc, 32767, 32767);
      // Pen and brush are made anew for each pass because with() deletes them.
      HPEN pen = CreatePen(PS_SOLID, pen_width, RGB(0, 0, 0));
      HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
      with(canvas.dc, pen, brush, [&] { c.draw(canvas.dc); });
      SetMapMode(canvas.dc, MM_TEXT);
      // Counting black and white together shows that no pixel took another colour; which pixels
      // are drawn is not checked for most shapes.
      EXPECT_EQ(canvas.count(RGB(255, 255, 255)) + canvas.count(RGB(0, 0, 0)), 16 * 16);
      if (std::string(c.name) == "ellipse") {
        // The ellipse is about two thousand million pixels across and the canvas lies deep inside
        // it, so all 256 pixels must be black.
        EXPECT_EQ(canvas.count(RGB(0, 0, 0)), 16 * 16);
      }
    }
  }
}

TEST(Rects, InvertAndFocusRectUndoThemselves) {
  Canvas c(10, 10);
  RECT r{1, 1, 9, 9};
  // The rectangle covers 1 to 8, so (9, 9) is outside it and stays white.
  InvertRect(c.dc, &r);
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
  EXPECT_EQ(c.at(9, 9), RGB(255, 255, 255));
  InvertRect(c.dc, &r);
  DrawFocusRect(c.dc, &r);
  // The border of an 8 by 8 square has 28 pixels, and about half of them are dots. Drawing inverts
  // the pixels, so the second call with the same rectangle removes them.
  EXPECT_GT(c.count(RGB(0, 0, 0)), 10);
  EXPECT_EQ(c.at(4, 4), RGB(255, 255, 255));
  DrawFocusRect(c.dc, &r);
  EXPECT_EQ(c.count(RGB(255, 255, 255)), 100);
}

TEST(Rects, FrameRectDrawsOnlyTheBorder) {
  Canvas c(6, 5);
  RECT r{0, 0, 5, 4};
  FrameRect(c.dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.picture(),
            "#####.\n"
            "#...#.\n"
            "#...#.\n"
            "#####.\n"
            "......\n");
}

}  // namespace

namespace {

TEST(RegionPainting, FillFrameInvertAndPaintUseLogicalCoordinates) {
  Canvas c(8, 6);
  HRGN r = CreateRectRgn(1, 1, 6, 5);
  // The frame lies inside the region, which covers x 1 to 5 and y 1 to 4.
  FrameRgn(c.dc, r, HBRUSH(GetStockObject(BLACK_BRUSH)), 1, 1);
  EXPECT_EQ(c.picture(),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
  // Inverting turns the black frame white and the white middle black, which leaves x 2 to 4 on
  // rows 2 and 3.
  InvertRgn(c.dc, r);
  EXPECT_EQ(c.picture(),
            "........\n"
            "........\n"
            "..###...\n"
            "..###...\n"
            "........\n"
            "........\n");
  // The region's coordinates are logical, so the paint moves two pixels right and covers x 3 to 7.
  // Column 2 on the middle rows is still black from the inversion.
  SetViewportOrg(c.dc, 2, 0);
  SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
  PaintRgn(c.dc, r);
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  SetViewportOrg(c.dc, 0, 0);
  EXPECT_EQ(c.picture(),
            "........\n"
            "...#####\n"
            "..######\n"
            "..######\n"
            "...#####\n"
            "........\n");
  FillRgn(c.dc, r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(c.at(1, 1), RGB(255, 255, 255));
  DeleteObject(r);
}

TEST(RoundRects, CornersAreCutByTheCornerEllipse) {
  Canvas c(12, 10);
  HBRUSH b = CreateSolidBrush(0);
  HGDIOBJ old = SelectObject(c.dc, b);
  // The 6 by 6 ellipse gives corners of radius 3. The centre of pixel (0, 0) is about 3.5 from the
  // arc's centre at (3, 3), so it is cut off.
  RoundRect(c.dc, 0, 0, 12, 10, 6, 6);
  EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255)) << "corner cut";
  EXPECT_EQ(c.at(11, 9), RGB(255, 255, 255));
  EXPECT_EQ(c.at(6, 0), RGB(0, 0, 0)) << "top edge";
  EXPECT_EQ(c.at(0, 5), RGB(0, 0, 0)) << "left edge";
  EXPECT_EQ(c.at(6, 5), RGB(0, 0, 0)) << "filled";
  SelectObject(c.dc, old);
  DeleteObject(b);
}

}  // namespace

namespace {

TEST(Polygons, FillModeDecidesNestedAreas) {
  // Two squares wound the same way, one inside the other.
  const POINT pts[] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {3, 3}, {6, 3}, {6, 6}, {3, 6}};
  // The eight points are split into two closed figures of four; the counts must add up to the
  // points supplied.
  const int counts[] = {4, 4};
  struct Case {
    int mode;
    // A line from the centre outwards crosses two edges: an even number, so ALTERNATE leaves it
    // empty. Both squares wind the same way, so the winding number is 2 and WINDING fills it.
    COLORREF centre;
  } cases[] = {{ALTERNATE, RGB(255, 255, 255)}, {WINDING, RGB(0, 0, 0)}};
  for (const Case& c : cases) {
    Canvas canvas(10, 10);
    HBRUSH b = CreateSolidBrush(0);
    HGDIOBJ old_brush = SelectObject(canvas.dc, b);
    HGDIOBJ old_pen = SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    // SetPolyFillMode answers the previous mode, which also checks that a new DC starts with
    // ALTERNATE.
    EXPECT_EQ(SetPolyFillMode(canvas.dc, c.mode), ALTERNATE);
    ASSERT_TRUE(PolyPolygon(canvas.dc, pts, counts, 2));
    EXPECT_EQ(canvas.at(4, 4), c.centre) << c.mode;
    EXPECT_EQ(canvas.at(1, 1), RGB(0, 0, 0)) << c.mode;
    EXPECT_EQ(canvas.at(9, 9), RGB(255, 255, 255)) << "right and bottom edges stay out";
    SelectObject(canvas.dc, old_brush);
    SelectObject(canvas.dc, old_pen);
    DeleteObject(b);
  }
}

}  // namespace
