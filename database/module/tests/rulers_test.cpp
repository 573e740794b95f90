// Ruler ticks from their tables at two screen resolutions in both units, and a ruler that
// follows the designer's scrolling.
#include "design_host.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kvdbmn;

namespace design_test {
namespace {

struct Tick {
  int n;  // the tick's number from the ruler's start
  int position, length, label;
};

TEST(RulerTicks, PositionsLengthsAndLabelsInInchesAndCentimetres) {
  const int t = 24;  // thickness
  struct Case {
    int unit, dpi;
    std::vector<Tick> ticks;  // some ticks, by number
    size_t count;             // ticks within 400 pixels
  };
  const Case cases[] = {
      {kUnitInch, 96,
       {{0, 0, 23, 0}, {1, 6, 3, 0}, {2, 12, 6, 0}, {4, 24, 6, 0}, {8, 48, 12, 0}, {16, 96, 23, 1}, {17, 102, 3, 1}},
       67},
      {kUnitInch, 120, {{1, 8, 3, 0}, {2, 15, 6, 0}, {3, 23, 3, 0}, {16, 120, 23, 1}, {48, 360, 23, 3}}, 54},
      {kUnitCentimetre, 96, {{1, 4, 6, 0}, {5, 19, 12, 0}, {10, 38, 23, 1}, {100, 378, 23, 10}}, 106},
      {kUnitCentimetre, 120, {{1, 5, 6, 0}, {10, 47, 23, 1}, {80, 378, 23, 8}}, 85},
  };
  for (const Case& c : cases) {
    const std::vector<RulerTick> ticks = rulerTicks(c.unit, c.dpi, t, 0, 400);
    EXPECT_EQ(ticks.size(), c.count) << c.unit << " at " << c.dpi;
    for (const Tick& want : c.ticks) {
      ASSERT_LT(size_t(want.n), ticks.size());
      const RulerTick& got = ticks[size_t(want.n)];
      EXPECT_EQ(got.position, want.position) << c.unit << " at " << c.dpi << " tick " << want.n;
      EXPECT_EQ(got.length, want.length) << c.unit << " at " << c.dpi << " tick " << want.n;
      const int label = want.n % (c.unit == kUnitInch ? 16 : 10) == 0 ? want.label : -1;
      EXPECT_EQ(got.label, label) << c.unit << " at " << c.dpi << " tick " << want.n;
    }
  }
}

TEST(RulerTicks, AScrollOffsetShiftsTheTicksWithoutDrift) {
  // Scrolled by 301 pixels at 96 dpi in centimetres: the first tick drawn is number 80
  // (at 302.4 pixels, rounded 302), one pixel from the edge.
  const std::vector<RulerTick> ticks = rulerTicks(kUnitCentimetre, 96, 24, 301, 200);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0].position, 1);
  EXPECT_EQ(ticks[0].label, 8);
  // Every later tick sits where its own number puts it.
  for (size_t i = 0; i < ticks.size(); ++i) {
    const long n = 80 + long(i);
    EXPECT_EQ(ticks[i].position, long(std::floor(n * 96 / 25.4 + 0.5)) - 301) << n;
  }
}

class Rulers : public DesignHost {};

TEST_F(Rulers, TheRulerFollowsTheDesignersScrolling) {
  gridSettings().horizontalRuler = true;
  showRulers(host_);
  pump();
  HWND ruler = horizontalRuler();
  ASSERT_NE(ruler, 0);
  EXPECT_EQ(verticalRuler(), 0);
  char name[40] = {};
  GetClassName(ruler, name, sizeof name);
  EXPECT_STREQ(name, "dbRulerClass");
  RECT r{};
  GetClientRect(ruler, &r);
  EXPECT_EQ(r.bottom, rulerThickness());
  // The light grey background and the ticks' dark lines.
  auto row = [&] {
    std::vector<DWORD> pixels;
    for (int x = 0; x < r.right; ++x) {
      const POINT p = screenPoint(ruler, x, r.bottom - 3);
      pixels.push_back(w16_host_pixel(p.x, p.y));
    }
    return pixels;
  };
  const std::vector<DWORD> before = row();
  EXPECT_NE(std::count(before.begin(), before.end(), 0xC0C0C0u), 0);
  EXPECT_NE(std::count(before.begin(), before.end(), 0x000000u), 0);
  SetFocus(designer_);
  key(VK_RIGHT);
  const std::vector<DWORD> after = row();
  EXPECT_NE(after, before);
  // One character width to the left: the same ticks, shifted.
  const int shift = layoutState().charWidthPixels;
  EXPECT_EQ(std::vector<DWORD>(after.begin(), after.end() - shift - 2),
            std::vector<DWORD>(before.begin() + shift, before.end() - 2));
  closeRulers();
  EXPECT_EQ(horizontalRuler(), 0);
  EXPECT_FALSE(IsWindow(ruler));
}

}  // namespace
}  // namespace design_test

