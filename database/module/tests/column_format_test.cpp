// Column formats: the width of each date format against the longest date the format
// engine prints with it, the list positions of the tags, and whether a format fits what a
// column's formula yields on the current record.
#include "report_host.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "column_format.h"

using namespace kvdbmn;

namespace design_test {
namespace {

using ColumnFormat = ReportHost;

// The longest text _DATETOSTR makes with a date format over days that have the longest
// numbers and names.
int longestPrinted(int tag) {
  int longest = 0;
  for (WORD year : {1999, 2000})
    for (WORD month = 1; month <= 12; ++month)
      for (WORD day : {1, 9, 10, 28})
        for (int offset = 0; offset < 7; ++offset) {
          DateRecord d{month, WORD(day + (day == 1 ? offset : 0)), year};
          char text[51] = {};
          _DATETOSTR(&d, text, tag - kFirstDateFormat);
          longest = std::max(longest, int(std::strlen(text)));
        }
  return longest;
}

TEST_F(ColumnFormat, EachDateFormatIsAsWideAsItsLongestDate) {
  for (int tag = kFirstDateFormat; tag <= kLastDateFormat; ++tag)
    EXPECT_EQ(dateFormatWidth(tag), longestPrinted(tag)) << "tag " << tag << " " << _NFGETFMTSTR(_NFTAGTOINDEX(tag, 0), 0);
  // A few by hand: m/d/yy, d-m-yy, d mmmm yyyy ("30 September 1999"), yymmdd.
  EXPECT_EQ(dateFormatWidth(14), 8);
  EXPECT_EQ(dateFormatWidth(22), 8);
  EXPECT_EQ(dateFormatWidth(27), 17);
  EXPECT_EQ(dateFormatWidth(28), 6);
}

TEST_F(ColumnFormat, TheListOffersThirtyFourFormatsWithTag35AtPosition13) {
  EXPECT_EQ(columnFormatTag(0), 0);
  EXPECT_EQ(columnFormatTag(12), 12);
  EXPECT_EQ(columnFormatTag(13), 35);
  EXPECT_EQ(columnFormatTag(14), 13);
  EXPECT_EQ(columnFormatTag(33), 32);
  EXPECT_EQ(columnFormatTag(34), -1);
  EXPECT_EQ(columnFormatPosition(35), 13);
  EXPECT_EQ(columnFormatPosition(22), 23);
  EXPECT_EQ(columnFormatPosition(33), -1);  // the times are not offered
  EXPECT_EQ(columnFormatPosition(34), -1);
}

TEST_F(ColumnFormat, AFormatFitsTheTypeOfTheFormulasValue) {
  appendSome();
  struct Case {
    const char* formula;
    uint8_t format;
    uint16_t footer;
    int expected;
  };
  const Case cases[] = {
      {"NAME", 0, 0, 0},        {"NAME", 0, 1, -1},       {"NAME", 1, 0, -1},
      {"AMOUNT", 1, 0, 0},      {"AMOUNT", 13, 1, 0},     {"AMOUNT", 35, 1, 0},
      {"AMOUNT", 22, 0, -1},    {"AMOUNT", 0, 0, -1},     {"AMOUNT*2", 10, 1, 0},
      {"BORN", 22, 0, 0},       {"BORN", 14, 1, -1},      {"BORN", 1, 0, -1},
      {"PAID", 30, 0, 0},       {"PAID", 31, 0, 0},       {"PAID", 0, 0, -1},
      {"NOTES", 32, 0, 0},      {"NOTES", 32, 1, -1},     {"NOTES", 0, 0, -1},
      {"AMOUNT+", 1, 0, 1},     {"AMOUNT/0", 1, 0, 1},    {"", 0, 0, 1},
      {"upper(NAME)", 0, 0, 0}, {"len(NAME)", 1, 1, 0},
  };
  REPORTDEF& report = dbContext().report;
  ASSERT_EQ(initReportDef(&report), 1);  // without the default report's columns
  for (const Case& k : cases) {
    const RECT r{0, 0, 100, 100};
    ASSERT_EQ(addReportColumn(&report, k.formula, 0, k.format, 10, &r, k.footer), 0) << k.formula;
    COLUMNOBJ* column = firstReportColumn(&report);
    EXPECT_EQ(checkColumnFormat(column), k.expected) << k.formula << " format " << int(k.format) << " footer "
                                                     << k.footer;
    removeReportColumn(&report, column);
  }
}

}  // namespace
}  // namespace design_test

