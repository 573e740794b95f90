// The current report: page layout, criteria, sort keys, title, font, and its text and
// column lists.
#pragma once

#include <cstdint>

#include <w16/wintypes.h>

#include "memory_pool.h"

namespace kvdbmn {

#pragma pack(push, 1)
// One report column, printing the value of a formula kept in its stored (tokenised) form.
struct COLUMNOBJ {
  uint16_t width;  // characters
  uint8_t format;  // FormatTag
  uint16_t justification;  // 0 left, 1 centre, 2 right
  RECT rect;
  uint16_t footer;  // 0 body field, 1 footer field
  char formula[59];
  MEMHANDLE next;
  MEMHANDLE previous;
};
#pragma pack(pop)

constexpr int kCriteriaBytes = 206;  // index number, start, end, selection formula
constexpr int kFaceBytes = 28;
constexpr int kStoredFormulaBytes = 41;

struct REPORTDEF {
  uint8_t loaded = 0;
  uint16_t columnCount = 0;
  int16_t textCount = 0;
  MEMHANDLE anchor = 0;  // ListHeads {first text, first column}
  MEMHANDLE title = 0;
  uint16_t headerCount = 0;
  uint16_t titleLength = 0;
  uint8_t footerFieldCount = 0;
  uint8_t pageNumbers = 0;
  uint16_t pageHeight = 0, pageWidth = 0;
  uint16_t leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;
  uint16_t layoutFlags = 0;  // bit 0 landscape, bit 3 multiple columns
  uint16_t paper = 0;        // 0 Letter, 1 Legal, 2 Custom
  uint16_t hSpacing = 0, vSpacing = 0;
  uint8_t criteria[kCriteriaBytes] = {};
  uint8_t sortFields[3] = {};
  uint8_t sortDirections = 0;
  char faceName[kFaceBytes] = {};
  uint16_t pointSize = 0;
  uint8_t pitchAndFamily = 0;
  uint8_t styleBits = 0;
};

}  // namespace kvdbmn
