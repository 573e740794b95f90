// The list's lines: the header from the column names, its separator, and record lines in
// each date order, all of one length.
#include "list_lines.h"

#include <w16/windows.h>

#include <gtest/gtest.h>

#include "../../tests/sample_database.h"
#include "date_display.h"
#include "form_order.h"
#include "list_view_file.h"
#include "module_state.h"

using namespace kvdbmn;

namespace {

struct ListLines : SampleDatabase {
  HINSTANCE module = 0;
  IntlDate saved;
  void SetUp() override {
    // The base class comes first here and last in TearDown, because the steps between them work on
    // the database it provides.
    SampleDatabase::SetUp();
    module = LoadLibrary("KVDBMN");
    ASSERT_GE(module, 32);
    moduleState().module_instance = module;
    // The test changes the shared date settings, so they are put back in TearDown.
    saved = intlDate();
    buildFormOrder(&c);
    resetListOrder();
    // The second record's 19000000 has month and day zero: it is the entry without a date, which
    // the list shows as blanks.
    appendAll({{"Smith", 40, "19941231"}, {"Adams", 5, "19000000"}});
  }
  void TearDown() override {
    intlDate() = saved;
    resetModuleState();
    if (module >= 32) FreeLibrary(module);
    SampleDatabase::TearDown();
  }
};

TEST_F(ListLines, HeaderSeparatorAndRecords) {
  const std::string header = listHeaderLine();
  EXPECT_EQ(header, " rec# | NAME       | AGE | BORN     |");
  // Each bar of the header has a plus sign below it, so the separator is built from the finished
  // header line.
  EXPECT_EQ(listSeparatorLine(header), "------+------------+-----+----------+");
  uint8_t removed = 0;
  struct Case { int order; char separator; const char* line; };
  // The number is right-justified in four places, then ")" and blanks fill up eight columns, as
  // wide as " rec# | ". A longer number uses up the blanks: 12345 leaves two, 123456 one.
  const Case cases[] = {{0, '/', "   1)   Smith         40   12/31/94  "},
                        {1, '.', "   1)   Smith         40   31.12.94  "},
                        {2, '-', "   1)   Smith         40   94-12-31  "}};
  for (const Case& k : cases) {
    intlDate().order = k.order;
    intlDate().separator = k.separator;
    ASSERT_EQ(gotoRecord(&c, 1, &removed), 0);
    EXPECT_EQ(listRecordLine(&c), k.line);
    EXPECT_EQ(listRecordLine(&c).size(), header.size());
  }
  // No date shows as blanks; large record numbers keep the number column's width.
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  EXPECT_EQ(listRecordLine(&c), "   2)   Adams          5             ");
  // Only the number is changed, no record is read; the buffer still holds record 2.
  c.currentRecord = 12345;
  EXPECT_EQ(listRecordLine(&c).substr(0, 8), "12345)  ");
  c.currentRecord = 123456;
  EXPECT_EQ(listRecordLine(&c).substr(0, 8), "123456) ");
  EXPECT_EQ(listRecordLine(&c).size(), header.size());
}

TEST_F(ListLines, ValuesByType) {
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 1, &removed), 0);
  const FIELDOBJ* age = findFieldByName("AGE");
  // A number stored with blanks inside is cleaned and right-justified.
  setField("AGE", "4 0");
  // The blank inside "4 0" is dropped and 40 is set to the right of the three places. A field of
  // blanks alone counts as 0.
  EXPECT_EQ(listValueText(&c, age), " 40");
  setField("AGE", "   ");
  EXPECT_EQ(listValueText(&c, age), "  0");
  // Written past setField, directly at the field's place in the record. A control character makes
  // the value empty, unlike blanks, which give 0.
  recordBuffer(&c)[age->recordOffset] = '\x01';
  EXPECT_EQ(listValueText(&c, age), "");
}

}  // namespace

