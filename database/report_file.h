// Report definitions: the current report's objects and its file per slot.
//
// The report file of slot n (directory + base name + ".RP" + n in lower-case hex), packed,
// little-endian:
//
//   offset size   content
//   0      106    document header, type "KAVELDOR RP DEFINITION"
//   106    2      column count K
//   108    2      text count T
//   110    2      header count
//   112    2      title length L
//   114    1      footer field count
//   115    1      page numbers
//   116    2      page height
//   118    2      page width
//   120    8      left, top, right, bottom margin
//   128    2      layout flags
//   130    2      paper
//   132    2      horizontal spacing
//   134    2      vertical spacing
//   136    206    criteria
//   342    3      sort fields
//   345    1      sort directions
//   346    L      title, no NUL
//   ...           T text records, as in the definition file
//   ...    K x 56 columns: {width, format (1), justification, left, top, right, bottom,
//                 footer flag, formula 41}
//   ...    32     report font: face 28, point size, pitch and family (1), style bits (1)
//
// A headerless file has the same layout from offset 106 on starting at offset 0, and ends
// after the columns.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db_context.h"

namespace kvdbmn {

constexpr int kMaxReportSlot = 10;
constexpr size_t kReportFixedBytes = 240;  // from the column count to the sort directions
constexpr size_t kColumnRecordBytes = 56;
constexpr size_t kReportFontBytes = 32;
constexpr int kStatusColumnNoMemory = 23;

int initReportDef(REPORTDEF* report);
void freeReportObjects(REPORTDEF* report);
int addReportColumn(REPORTDEF* report, std::string_view formula, uint16_t justification, uint8_t format,
                    uint16_t width, const RECT* rect, uint16_t footer);
int setReportColumn(COLUMNOBJ* column, std::string_view formula, uint16_t justification, uint8_t format,
                    uint16_t width);
int resortReportColumn(REPORTDEF* report, COLUMNOBJ* column);
int removeReportColumn(REPORTDEF* report, COLUMNOBJ* column);
int setReportTitle(REPORTDEF* report, const char* text, uint16_t length);
COLUMNOBJ* findReportColumnAt(REPORTDEF* report, POINT point, uint16_t footer);
COLUMNOBJ* firstReportColumn(const REPORTDEF* report);
COLUMNOBJ* nextReportColumn(const COLUMNOBJ* column);
MEMHANDLE reportTextHead(const REPORTDEF* report);
std::string_view reportTitle(const REPORTDEF* report);

// The file's bytes into an initialised report: 0, 3 no memory, 9 damaged. headerless
// reports whether the file had no header (and must be rewritten with one).
int parseReport(std::span<const uint8_t> bytes, REPORTDEF* report, bool* headerless);
std::vector<uint8_t> reportBytes(const REPORTDEF* report);

// The path of a slot's file: directory + base name + ".RP" + hex digit.
std::string reportPath(const DBCONTEXT* context, int slot);

int readReportDef(DBCONTEXT* context, REPORTDEF* report, int slot);
int writeReportDef(DBCONTEXT* context, REPORTDEF* report, int slot);
int buildDefaultReport(DBCONTEXT* context);
int storeReport(int newSlot);
int deleteReportSlot(int slot);

}  // namespace kvdbmn
