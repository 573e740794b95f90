/*
 * Checks the conversions between stored dates (eight digits, year first) and the text shown to the
 * user, and the tidying of typed numbers. The order and separator come from the shared intlDate(),
 * which the date cases set before each conversion and the fixture puts back afterwards. Order 0 is
 * month first, 1 day first and 2 year first. Text that cannot be read as a date becomes the
 * literal yyyymmdd, which checkStoredDate in turn rejects.
 */
#include "date_display.h"

#include <gtest/gtest.h>

using namespace kvdbmn;

namespace {

struct DateOrder : testing::Test {
  void TearDown() override { intlDate() = IntlDate{}; }
};

TEST_F(DateOrder, StoredToDisplay) {
  struct Case { int order; char separator; const char* stored; const char* shown; };
  const Case cases[] = {
      {0, '/', "19930102", "01/02/93"}, {1, '.', "19930102", "02.01.93"}, {2, '-', "19930102", "93-01-02"},
      {0, '/', "20050315", "03/15/2005"},  // four digits outside the 1900s
      {1, '/', "18991231", "31/12/1899"},
      {0, '/', "        ", ""}, {0, '/', "19000000", ""}, {0, '/', "", ""},
  };
  for (const Case& c : cases) {
    intlDate() = {c.order, c.separator};
    EXPECT_EQ(dateToDisplay(c.stored), c.shown) << c.stored << " order " << c.order;
  }
}

TEST_F(DateOrder, TypedToStored) {
  struct Case { int order; char separator; const char* typed; const char* stored; };
  // The separator typed need not be the configured one. Two-digit years mean the 1900s, so 05
  // gives 1905, while four-digit years are taken from 1900 to 2099.
  const Case cases[] = {
      {0, '/', "1/2/93", "19930102"},  {0, '/', "01-02-93", "19930102"}, {1, '.', "2.1.93", "19930102"},
      {2, '/', "93/1/2", "19930102"},  {0, '/', "3/15/2005", "20050315"}, {0, '/', "3/15/05", "19050315"},
      {0, '/', "3/15/2100", "yyyymmdd"}, {0, '/', "3/15/1899", "yyyymmdd"}, {0, '/', "1/2/993", "yyyymmdd"},
      {0, '/', "1/2", "yyyymmdd"},     {0, '/', "1/2/3/4", "yyyymmdd"}, {0, '/', "a/2/93", "yyyymmdd"},
      {0, '/', "123/2/93", "yyyymmdd"}, {0, '/', "", "yyyymmdd"},
  };
  for (const Case& c : cases) {
    intlDate() = {c.order, c.separator};
    EXPECT_EQ(displayToDate(c.typed), c.stored) << c.typed << " order " << c.order;
  }
}

TEST_F(DateOrder, SavingADisplayedDateKeepsItsYear) {
  // Years outside the 1900s must be shown with four digits for this to hold: 20051231 shown as
  // 12/31/05 would come back as 19051231.
  for (const char* stored : {"20051231", "19991231", "19000101", "20990101", "20000229"}) {
    for (int order : {0, 1, 2}) {
      intlDate() = {order, '/'};
      EXPECT_EQ(displayToDate(dateToDisplay(stored)), stored) << stored << " order " << order;
    }
  }
}

TEST(StoredDate, Check) {
  struct Case { const char* stored; bool valid; };
  // February 29 is valid in 2000 but not in 1900, as a century year is a leap year only when 400
  // divides it.
  const Case cases[] = {{"19930102", true}, {"20000229", true}, {"19000229", false}, {"20990228", true},
                        {"21000101", false}, {"18991231", false}, {"19931301", false}, {"19930100", false},
                        {"19930431", false}, {"yyyymmdd", false}, {"1993010", false}};
  for (const Case& c : cases) EXPECT_EQ(checkStoredDate(c.stored), c.valid) << c.stored;
}

TEST(NumberText, Cleaning) {
  struct Case { const char* typed; char decimal; const char* clean; };
  // A missing whole part gets a zero, placed after a minus sign if there is one, and blank input
  // becomes 0. Trailing decimals such as the 0 in 12.50 stay.
  const Case cases[] = {{"", '.', "0"}, {"   ", '.', "0"}, {".5", '.', "0.5"}, {"-.5", '.', "-0.5"},
                        {" 12.50 ", '.', "12.50"}, {",5", ',', "0,5"}, {"-5", '.', "-5"}};
  for (const Case& c : cases) EXPECT_EQ(cleanNumberText(c.typed, c.decimal), c.clean) << c.typed;
}

}  // namespace

