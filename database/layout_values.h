// The working values of the report Layout dialog: page size, margins, orientation,
// columns, paper, spacings and page numbers. The dialog edits these and they reach the
// report only when every value has been accepted, so Cancel, or a value refused on OK,
// leaves the report as it was.
#pragma once

#include <cstdint>

#include "report_def.h"

namespace kvdbmn {

enum Paper : uint16_t { kPaperLetter = 0, kPaperLegal = 1, kPaperCustom = 2 };
enum LayoutUnit { kUnitInch = 1, kUnitCentimetre = 2 };
constexpr uint16_t kLandscape = 1;
constexpr uint16_t kMultipleColumns = 8;

struct LayoutValues {
  uint16_t height = 0, width = 0;
  uint16_t left = 0, top = 0, right = 0, bottom = 0;
  uint16_t hSpacing = 0, vSpacing = 0;
  uint16_t orientation = 0;  // 0 portrait, 1 landscape
  bool multipleColumns = false;
  uint16_t paper = kPaperLetter;
  bool pageNumbers = false;
};

LayoutValues layoutOf(const REPORTDEF& report);
// The unit the dialog shows for a paper; iMeasure is the international setting.
int layoutUnit(uint16_t paper, int iMeasure);
// Picking Letter or Legal sets its width and height; Custom keeps them.
void choosePaper(LayoutValues& values, uint16_t paper);
// A change of orientation exchanges width and height.
void chooseOrientation(LayoutValues& values, uint16_t orientation);

// The values typed on OK, in twips, in the order they are checked.
struct TypedLayout {
  long height, width, left, top, right, bottom, hSpacing, vSpacing;
};
// -1 when every value lies in its range and the report took them all; else the position
// (0 height ... 7 vertical spacing) of the first refused value, and the report unchanged.
int acceptLayout(REPORTDEF& report, const LayoutValues& choices, const TypedLayout& typed);

}  // namespace kvdbmn
