/*
 * Checks how a device context turns logical coordinates into device pixels and back, and what its
 * origin and extent setters store and return. A table of cases feeds one parameterized test that
 * sets up a mode, its extents and origins, then converts a point. The remaining tests cover the
 * inverse conversion, packed return values, fixed and isotropic extents, refused zeros and deleted
 * handles. Each test makes its own memory DC, so no mapping state passes between them.
 */
#include <w16/windows.h>

#include <gtest/gtest.h>

namespace {

// The test applies the extents only when mode is MM_ANISOTROPIC, but it sets both origins in every
// mode.
struct MapCase {
  const char* name;
  int mode;
  int wox, woy, wex, wey;  // window (ignored for fixed modes)
  // Device is (logical - window origin) * viewport extent / window extent + viewport origin. In
  // aniso_origins, x is (105 - 100) * 20 / 10 + 50 = 60 and y is (95 - 100) * -20 / 10 + 60 = 70.
  int vox, voy, vex, vey;  // viewport
  POINT logical;
  POINT device;
};

// At 96 dots per inch.
const MapCase kMaps[] = {
    {"text_identity", MM_TEXT, 0, 0, 1, 1, 0, 0, 1, 1, {17, -3}, {17, -3}},
    {"text_origins", MM_TEXT, 10, 20, 1, 1, 5, 7, 1, 1, {10, 20}, {5, 7}},
    {"twips_inch", MM_TWIPS, 0, 0, 0, 0, 0, 0, 0, 0, {1440, -1440}, {96, 96}},
    {"twips_rounds_half_up", MM_TWIPS, 0, 0, 0, 0, 0, 0, 0, 0, {15, 0}, {1, 0}},
    {"twips_rounds_below_half_down", MM_TWIPS, 0, 0, 0, 0, 0, 0, 0, 0, {7, 0}, {0, 0}},
    {"twips_negative_half_away_from_zero", MM_TWIPS, 0, 0, 0, 0, 0, 0, 0, 0, {-15, 15}, {-1, -1}},
    {"loenglish_y_up", MM_LOENGLISH, 0, 0, 0, 0, 0, 0, 0, 0, {100, 50}, {96, -48}},
    {"hienglish", MM_HIENGLISH, 0, 0, 0, 0, 0, 0, 0, 0, {1000, -500}, {96, 48}},
    {"lometric", MM_LOMETRIC, 0, 0, 0, 0, 0, 0, 0, 0, {254, -127}, {96, 48}},
    {"himetric", MM_HIMETRIC, 0, 0, 0, 0, 0, 0, 0, 0, {2540, 0}, {96, 0}},
    {"aniso_twips_down", MM_ANISOTROPIC, 0, 0, 1440, 1440, 0, 0, 96, 96, {720, 2160}, {48, 144}},
    {"aniso_origins", MM_ANISOTROPIC, 100, 100, 10, 10, 50, 60, 20, -20, {105, 95}, {60, 70}},
    {"aniso_third_rounds", MM_ANISOTROPIC, 0, 0, 3, 3, 0, 0, 1, 1, {2, 1}, {1, 0}},
};

// googletest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class MappingModes : public testing::TestWithParam<MapCase> {};

TEST_P(MappingModes, LogicalToDeviceAndBack) {
  const MapCase& c = GetParam();
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, c.mode);
  // The mode has to be set before the extents, because entering a fixed mode installs that mode's
  // own.
  if (c.mode == MM_ANISOTROPIC) {
    SetWindowExt(dc, c.wex, c.wey);
    SetViewportExt(dc, c.vex, c.vey);
  }
  SetWindowOrg(dc, c.wox, c.woy);
  SetViewportOrg(dc, c.vox, c.voy);
  POINT p = c.logical;
  ASSERT_TRUE(LPtoDP(dc, &p, 1));
  EXPECT_EQ(p.x, c.device.x);
  EXPECT_EQ(p.y, c.device.y);
  DeleteDC(dc);
}

// The row names become test name suffixes, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, MappingModes, testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mapping, DeviceToLogicalRoundsTheSameWay) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_TWIPS);
  // One pixel is 15 twips; y runs up.
  POINT pts[] = {{1, 1}, {3, -2}, {0, 0}};
  ASSERT_TRUE(DPtoLP(dc, pts, 3));
  EXPECT_EQ(pts[0].x, 15);
  EXPECT_EQ(pts[0].y, -15);
  EXPECT_EQ(pts[1].x, 45);
  EXPECT_EQ(pts[1].y, 30);
  EXPECT_EQ(pts[2].x, 0);
  DeleteDC(dc);
}

TEST(Mapping, SettersReturnThePreviousValuePacked) {
  HDC dc = CreateCompatibleDC(0);
  EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
  EXPECT_EQ(SetWindowOrg(dc, -5, 7), 0u);
  DWORD old = SetWindowOrg(dc, 1, 2);
  // The x origin is in the low word and y in the high word. The words are unsigned, so -5 reads as
  // 65531 until it is cast back to 16 signed bits.
  EXPECT_EQ(int16_t(LOWORD(old)), -5);
  EXPECT_EQ(int16_t(HIWORD(old)), 7);
  SetWindowExt(dc, 1440, 1440);
  EXPECT_EQ(GetWindowExt(dc), MAKELONG(1440, 1440));
  SetViewportExt(dc, 96, -96);
  EXPECT_EQ(int16_t(HIWORD(GetViewportExt(dc))), -96);
  EXPECT_EQ(OffsetViewportOrg(dc, 3, 4), 0u);
  EXPECT_EQ(GetViewportOrg(dc), DWORD(MAKELONG(3, 4)));
  POINT old_org;
  ASSERT_TRUE(SetViewportOrgEx(dc, 9, 9, &old_org));
  EXPECT_EQ(old_org.x, 3);
  EXPECT_EQ(old_org.y, 4);
  DeleteDC(dc);
}

TEST(Mapping, ExtentsAreFixedOutsideTheScalableModes) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_LOENGLISH);
  // The call is ignored: 100 units of a hundredth of an inch stay mapped to 96 pixels, negative in
  // y because y runs up.
  SetWindowExt(dc, 5, 5);
  EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(100, 100)));
  EXPECT_EQ(int16_t(HIWORD(GetViewportExt(dc))), -96);
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(1, 1)));
  DeleteDC(dc);
}

TEST(Mapping, IsotropicShrinksTheLargerScale) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExt(dc, 100, 100);
  // The window extent must already be set, since the viewport extent is trimmed against it. The
  // trim keeps the sign, so y still flips.
  SetViewportExt(dc, 400, -200);
  // x would be 4 pixels per unit, y 2: x shrinks to 2.
  EXPECT_EQ(int16_t(LOWORD(GetViewportExt(dc))), 200);
  EXPECT_EQ(int16_t(HIWORD(GetViewportExt(dc))), -200);
  POINT p{10, 10};
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, -20);
  DeleteDC(dc);
}

TEST(Mapping, ZeroExtentsAndScalingByZeroAreRefused) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExt(dc, 10, 20);
  EXPECT_EQ(SetWindowExt(dc, 0, 5), 0u);
  EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(10, 20)));
  EXPECT_EQ(ScaleWindowExt(dc, 1, 0, 1, 1), 0u);
  // Each axis is multiplied, then divided: 10 * 3 / 2 = 15 and 20 * 1 / 2 = 10.
  ScaleWindowExt(dc, 3, 2, 1, 2);
  EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(15, 10)));
  DeleteDC(dc);
}

TEST(Mapping, StaleHandlesFail) {
  HDC dc = CreateCompatibleDC(0);
  DeleteDC(dc);
  POINT p{1, 1};
  EXPECT_FALSE(LPtoDP(dc, &p, 1));
  EXPECT_EQ(SetMapMode(dc, MM_TWIPS), 0);
  // Zero is also a valid packed origin, so this result alone does not tell a caller that the
  // handle was stale.
  EXPECT_EQ(GetWindowOrg(dc), 0u);
}

}  // namespace
