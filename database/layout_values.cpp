/*
 * Carries a report's page layout into a set of working values, adjusts those as paper and
 * orientation are picked, and writes the result back in one step. Nothing but acceptLayout changes
 * the report, and it checks every typed number before its first assignment. Sizes come from the
 * typed values, while orientation, columns, paper and page numbers come from the choices.
 */
#include "layout_values.h"

#include <utility>

#include "db_context.h"

namespace kvdbmn {

namespace {

constexpr long kMaxPageValue = 32760;
// In twips, 1440 to the inch, these are 5 and 11 inches.
constexpr long kMaxHSpacing = 7200;
constexpr long kMaxVSpacing = 15840;

}  // namespace

LayoutValues layoutOf(const REPORTDEF& r) {
  LayoutValues v;
  v.height = r.pageHeight;
  v.width = r.pageWidth;
  v.left = r.leftMargin;
  v.top = r.topMargin;
  v.right = r.rightMargin;
  v.bottom = r.bottomMargin;
  v.hSpacing = r.hSpacing;
  v.vSpacing = r.vSpacing;
  v.orientation = r.layoutFlags & kLandscape;
  v.multipleColumns = (r.layoutFlags & kMultipleColumns) != 0;
  v.paper = r.paper;
  v.pageNumbers = r.pageNumbers != 0;
  return v;
}

int layoutUnit(uint16_t paper, int iMeasure) {
  if (paper == kPaperCustom) return iMeasure == 1 ? kUnitInch : kUnitCentimetre;
  const uint16_t unit = paper == kPaperLegal ? pageDefaults().legalUnit : pageDefaults().letterUnit;
  // Any stored unit other than centimetres counts as inches.
  return unit == kUnitCentimetre ? kUnitCentimetre : kUnitInch;
}

void choosePaper(LayoutValues& v, uint16_t paper) {
  v.paper = paper;
  if (paper == kPaperCustom) return;
  const PageDefaults& p = pageDefaults();
  v.width = paper == kPaperLegal ? p.legalWidth : p.width;
  v.height = paper == kPaperLegal ? p.legalHeight : p.height;
}

void chooseOrientation(LayoutValues& v, uint16_t orientation) {
  // Picking the current orientation again must not swap: 12240 by 15840 turns to 15840 by 12240
  // once and then stays.
  if (orientation == v.orientation) return;
  std::swap(v.width, v.height);
  v.orientation = orientation;
}

int acceptLayout(REPORTDEF& r, const LayoutValues& choices, const TypedLayout& t) {
  const long values[] = {t.height, t.width, t.left, t.top, t.right, t.bottom, t.hSpacing, t.vSpacing};
  const long limits[] = {kMaxPageValue, kMaxPageValue, kMaxPageValue, kMaxPageValue,
                         kMaxPageValue, kMaxPageValue, kMaxHSpacing, kMaxVSpacing};
  // The range test runs on longs, before narrowing: 65546 is refused here, whereas cast to 16 bits
  // it would pass as 10.
  for (int i = 0; i < 8; ++i)
    if (values[i] < 0 || values[i] > limits[i]) return i;
  r.pageHeight = uint16_t(t.height);
  r.pageWidth = uint16_t(t.width);
  r.leftMargin = uint16_t(t.left);
  r.topMargin = uint16_t(t.top);
  r.rightMargin = uint16_t(t.right);
  r.bottomMargin = uint16_t(t.bottom);
  r.hSpacing = uint16_t(t.hSpacing);
  r.vSpacing = uint16_t(t.vSpacing);
  // Landscape with multiple columns gives 1 | 8 = 9.
  r.layoutFlags = uint16_t(choices.orientation | (choices.multipleColumns ? kMultipleColumns : 0));
  r.paper = choices.paper;
  r.pageNumbers = choices.pageNumbers ? 1 : 0;
  return -1;
}

}  // namespace kvdbmn
