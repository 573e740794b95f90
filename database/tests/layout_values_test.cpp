/*
 * Checks the values behind the page layout choices: layoutOf copies a report's layout into a
 * working value, the choose functions change that copy, and acceptLayout writes it back together
 * with the typed numbers. Nothing reaches the report until acceptLayout has found every typed
 * number in range. Paper sizes and units come from the shared page defaults, so a test that alters
 * those must put them back.
 */
#include "layout_values.h"

#include "db_context.h"

#include <gtest/gtest.h>

using namespace kvdbmn;

namespace {

// A letter page in portrait, 11 by 8.5 inches at 1440 units to the inch, which gives 15840 by
// 12240.
REPORTDEF letterReport() {
  REPORTDEF r;
  r.pageHeight = 15840;
  r.pageWidth = 12240;
  r.leftMargin = r.topMargin = r.rightMargin = r.bottomMargin = 720;
  r.layoutFlags = kMultipleColumns;
  return r;
}

TEST(LayoutValues, PaperOrientationAndUnits) {
  LayoutValues v = layoutOf(letterReport());
  EXPECT_TRUE(v.multipleColumns);
  EXPECT_EQ(v.orientation, 0);
  // Turning the page exchanges width and height. The exchange depends on the orientation changing,
  // so a repeated choice must not turn the page back.
  chooseOrientation(v, 1);
  EXPECT_EQ(v.width, 15840);
  EXPECT_EQ(v.height, 12240);
  chooseOrientation(v, 1);  // no change, no exchange
  EXPECT_EQ(v.width, 15840);
  choosePaper(v, kPaperLegal);
  EXPECT_EQ(v.height, 20160);
  EXPECT_EQ(v.width, 12240);
  // Custom paper has no size of its own, so the width already entered has to survive the choice.
  v.width = 5000;
  choosePaper(v, kPaperCustom);
  EXPECT_EQ(v.width, 5000);
  struct Case { uint16_t paper; int iMeasure; int unit; };
  // Letter and legal bring their own unit, while custom paper follows iMeasure, where 1 means
  // inches and 0 centimetres.
  for (Case c : {Case{kPaperLetter, 0, kUnitInch}, Case{kPaperLegal, 0, kUnitInch}, Case{kPaperCustom, 1, kUnitInch},
                 Case{kPaperCustom, 0, kUnitCentimetre}})
    EXPECT_EQ(layoutUnit(c.paper, c.iMeasure), c.unit) << c.paper << " " << c.iMeasure;
}

// The papers' sizes and units are the module's page defaults, read from its strings.
TEST(LayoutValues, PapersFollowThePageDefaults) {
  // The defaults are copied before the changes because pageDefaults hands out the shared object
  // itself, which the other layout test reads too.
  const PageDefaults kept = pageDefaults();
  pageDefaults().legalHeight = 20000;
  pageDefaults().legalWidth = 12000;
  pageDefaults().legalUnit = kUnitCentimetre;
  LayoutValues v = layoutOf(letterReport());
  choosePaper(v, kPaperLegal);
  EXPECT_EQ(v.height, 20000);
  EXPECT_EQ(v.width, 12000);
  EXPECT_EQ(layoutUnit(kPaperLegal, 1), kUnitCentimetre);
  EXPECT_EQ(layoutUnit(kPaperLetter, 1), kUnitInch);
  pageDefaults() = kept;
}

TEST(LayoutValues, ARefusedValueLeavesTheReportAsItWas) {
  // The refused number is the position of the bad value in the typed list, counted from 0: height
  // is 0, the bottom margin 5, the spacings 6 and 7. The first case holds the largest spacings
  // accepted, 7200 and 15840.
  struct Case { const char* name; TypedLayout typed; int refused; };
  const Case cases[] = {
      {"all in range", {20160, 12240, 1440, 720, 1440, 720, 7200, 15840}, -1},
      {"height too large", {32761, 12240, 720, 720, 720, 720, 0, 0}, 0},
      {"negative bottom margin", {15840, 12240, 720, 720, 720, -1, 0, 0}, 5},
      {"horizontal spacing too large", {15840, 12240, 720, 720, 720, 720, 7201, 0}, 6},
      {"vertical spacing too large", {15840, 12240, 720, 720, 720, 720, 0, 15841}, 7},
  };
  for (const Case& c : cases) {
    REPORTDEF r = letterReport();
    LayoutValues choices = layoutOf(r);
    // The choices differ from the report in flags, paper and page numbers, so a write made before
    // the range check would show up below.
    choices.orientation = 1;
    choices.multipleColumns = false;
    choices.paper = kPaperLegal;
    choices.pageNumbers = true;
    EXPECT_EQ(acceptLayout(r, choices, c.typed), c.refused) << c.name;
    if (c.refused >= 0) {
      EXPECT_EQ(r.pageHeight, 15840) << c.name;
      EXPECT_EQ(r.layoutFlags, kMultipleColumns) << c.name;
      EXPECT_EQ(r.pageNumbers, 0) << c.name;
    } else {
      EXPECT_EQ(r.pageHeight, 20160);
      EXPECT_EQ(r.leftMargin, 1440);
      EXPECT_EQ(r.layoutFlags, kLandscape);
      EXPECT_EQ(r.paper, kPaperLegal);
      EXPECT_EQ(r.pageNumbers, 1);
    }
  }
}

}  // namespace

