/*
 * Checks region objects through the API's result codes and through the rectangles a region is made
 * of. A table drives the combining test: each row gives two rectangles and a mode, and the outcome
 * is compared with the wanted code and the exact list from region_rects. The later tests build
 * small regions of their own for aliasing, hit tests, equality, curved and polygon shapes, and bad
 * handles. Each test makes and deletes its own handles, so none depends on another.
 */
#include <w16/windows.h>

#include "gdi/gdi_internal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

std::vector<RECT> rects_of(HRGN r) { return w16::gdi::region_rects(r); }

// Compares position by position, so the order of the rectangles counts: bands from top to bottom,
// and from left to right within a band.
bool same(const std::vector<RECT>& a, const std::vector<RECT>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right ||
        a[i].bottom != b[i].bottom)
      return false;
  return true;
}

struct CombineCase {
  const char* name;
  RECT a, b;
  int mode;
  int result;
  std::vector<RECT> rects;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

// The lists are in bands cut wherever the horizontal extent changes. In or_overlap_bands the cuts
// at 5 and 10 give three: only a above, both joined from 0 to 15 in the middle, only b below.
const CombineCase kCombine[] = {
    {"and_overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
    {"and_disjoint_is_null", {0, 0, 5, 5}, {5, 0, 10, 5}, RGN_AND, NULLREGION, {}},
    {"or_overlap_bands", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, COMPLEXREGION,
     {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
    {"or_side_by_side_merges", {0, 0, 5, 5}, {5, 0, 10, 5}, RGN_OR, SIMPLEREGION, {{0, 0, 10, 5}}},
    {"or_stacked_merges", {0, 0, 5, 5}, {0, 5, 5, 9}, RGN_OR, SIMPLEREGION, {{0, 0, 5, 9}}},
    {"xor_overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION,
     {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
    {"xor_same_is_null", {1, 1, 4, 4}, {1, 1, 4, 4}, RGN_XOR, NULLREGION, {}},
    {"diff_hole", {0, 0, 9, 9}, {3, 3, 6, 6}, RGN_DIFF, COMPLEXREGION,
     {{0, 0, 9, 3}, {0, 3, 3, 6}, {6, 3, 9, 6}, {0, 6, 9, 9}}},
    {"diff_everything_is_null", {2, 2, 4, 4}, {0, 0, 9, 9}, RGN_DIFF, NULLREGION, {}},
    {"copy_ignores_b", {0, 0, 3, 3}, {7, 7, 9, 9}, RGN_COPY, SIMPLEREGION, {{0, 0, 3, 3}}},
};

class Combine : public testing::TestWithParam<CombineCase> {};

TEST_P(Combine, GivesTheBandsAndTheResultCode) {
  const CombineCase& c = GetParam();
  HRGN a = CreateRectRgnIndirect(&c.a), b = CreateRectRgnIndirect(&c.b);
  // CombineRgn writes into a region that already exists, so an empty one is made first.
  HRGN dest = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.result);
  EXPECT_TRUE(same(rects_of(dest), c.rects));
  RECT box;
  EXPECT_EQ(GetRgnBox(dest, &box), c.result);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(dest);
}

INSTANTIATE_TEST_SUITE_P(Table, Combine, testing::ValuesIn(kCombine),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Regions, DestinationMayBeASource) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 20, 10);
  EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), SIMPLEREGION);
  RECT box;
  GetRgnBox(a, &box);
  EXPECT_EQ(box.right, 20);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Regions, QueriesExcludeTheRightAndBottomEdges) {
  HRGN r = CreateRectRgn(10, 10, 20, 20);
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  EXPECT_TRUE(PtInRegion(r, 19, 19));
  EXPECT_FALSE(PtInRegion(r, 20, 15));
  // The first rectangle begins at column 20, the first one outside; the second shares just the
  // pixel (19, 19).
  RECT touching{20, 10, 30, 20}, crossing{19, 19, 30, 30};
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &crossing));
  // The region now spans 0 to 10 across and 15 to 25 down.
  EXPECT_EQ(OffsetRgn(r, -10, 5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(r, 0, 15));
  EXPECT_FALSE(PtInRegion(r, 0, 14));
  DeleteObject(r);
}

TEST(Regions, EqualRgnComparesPixelsNotHistory) {
  HRGN a = CreateRectRgn(0, 0, 10, 4);
  HRGN left = CreateRectRgn(0, 0, 6, 4), right = CreateRectRgn(6, 0, 10, 4);
  HRGN b = CreateRectRgn(0, 0, 0, 0);
  // The two halves merge into the same single rectangle that a was created with.
  CombineRgn(b, left, right, RGN_OR);
  EXPECT_TRUE(EqualRgn(a, b));
  OffsetRgn(b, 1, 0);
  EXPECT_FALSE(EqualRgn(a, b));
  for (HRGN h : {a, b, left, right}) DeleteObject(h);
}

TEST(Regions, EllipticAndPolygonRegions) {
  HRGN e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(e, 5, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_FALSE(PtInRegion(e, 9, 9));
  RECT box;
  EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 1, 1));
  // The slanted side runs along x + y = 10, and 8 + 8 lies beyond it.
  EXPECT_FALSE(PtInRegion(t, 8, 8));
  DeleteObject(e);
  DeleteObject(t);
}

TEST(Regions, BadHandlesGiveError) {
  HRGN r = CreateRectRgn(0, 0, 1, 1);
  // The handle r is kept after its deletion and serves below as one that no longer names a region.
  DeleteObject(r);
  HRGN d = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(CombineRgn(d, r, d, RGN_OR), ERROR);
  // All three handles are good here; only the mode, 99, is not one of the combining modes.
  EXPECT_EQ(CombineRgn(d, d, d, 99), ERROR);
  EXPECT_EQ(OffsetRgn(r, 1, 1), ERROR);
  EXPECT_FALSE(PtInRegion(r, 0, 0));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(CombineRgn(d, HRGN(pen), d, RGN_OR), ERROR) << "a pen is no region";
  DeleteObject(pen);
  DeleteObject(d);
}

}  // namespace
