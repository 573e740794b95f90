// The page plan of reports and lists: columns across, rows with and without bands, the
// title page, page and report sums, the last page, and the checks against the margins.
#include "report_pages.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "report_fixture.h"

using namespace kvdbmn;

using namespace report_test;

namespace {

// Checks how report and list pages are planned, mostly by reading the page job instead of drawn
// output. The first tests call the column and title functions directly. The others start a page
// job, give it record numbers, lay out a page by its zero-based index and inspect the items, the
// counts and the returned code, which says whether more pages follow, this is the last, or the job
// stops. The job is shared state, so a test that needs a clean one starts it again.
TEST(ReportPagePlan, ColumnsAcross) {
  struct Case { const char* name; int printable, body, spacing; bool multiple; int columns; };
  // Each column counts with a gap after it, the last one too: 10080 / (2880 + 720) gives 2,
  // although three bodies and two gaps would just fit, and 10800 / 3600 gives 3. With body and
  // spacing both 0 there is nothing to divide by, and one column is expected.
  const Case cases[] = {
      {"7 inches of 2-inch bodies half an inch apart", 10080, 2880, 720, true, 2},
      {"7.5 inches take a third", 10800, 2880, 720, true, 3},
      {"one column unless asked", 10800, 2880, 720, false, 1},
      {"an empty body and no spacing", 10800, 0, 0, true, 1},
      {"a body wider than the page", 5000, 8000, 720, true, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(columnsAcross(k.printable, k.body, k.spacing, k.multiple), k.columns) << k.name;
}

TEST(ReportPagePlan, TitleSplitsAtBlanksNearEvenPoints) {
  const auto extent = [](const std::string& s) { return long(s.size()) * 100; };  // 100 twips a character
  EXPECT_EQ(titleLines("Sales", 1000, extent), (std::vector<std::string>{"Sales"}));
  // 22 characters over 10: three lines, split near thirds.
  EXPECT_EQ(titleLines("Annual sales by region", 1000, extent),
            (std::vector<std::string>{"Annual", "sales by", "region"}));
  // 19 characters: two lines, the second over three quarters full, so three.
  EXPECT_EQ(titleLines("aaaa bbbb cccc dddd", 1000, extent).size(), 3u);
  // An empty title gives no lines at all. A title without blanks stays whole even when it is too
  // wide, here 2000 twips on 1000.
  EXPECT_TRUE(titleLines("", 1000, extent).empty());
  EXPECT_EQ(titleLines("Unbreakabletitletext", 1000, extent), (std::vector<std::string>{"Unbreakabletitletext"}));
}

struct ReportPages : ReportFixture {
  TwipsContext twips;
  void SetUp() override {
    ReportFixture::SetUp();
    people(60);
    column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  }
  // Starts a job and lays out its first page, returning that page's code. The record numbers go in
  // after the job is started and before the layout that uses them.
  int start(uint32_t records = 60) {
    startPageJob(kPrintReport, true);
    pageJob().records = numbers(records);
    return layoutReportPage(0, twips.dc);
  }
};

// The printable height is 15840 - 1440 = 14400 twips, or 60 rows of 240. Each band costs three
// rows, so one leaves 57 and both leave 54. The last page is an index from 0: 60 records at 57 a
// page end on page 1, and a title page moves that up by one.
TEST_F(ReportPages, RowsWithAndWithoutBands) {
  struct Case { const char* name; bool header, footer, title; int perPage; int lastPage; };
  const Case cases[] = {
      {"no bands", false, false, false, 60, 0},
      {"a header band", true, false, false, 57, 1},
      {"a footer band", false, true, false, 57, 1},
      {"both bands", true, true, false, 54, 1},
      {"both bands and a title page", true, true, true, 54, 2},
      {"a title page", false, false, true, 60, 1},
  };
  for (const Case& k : cases) {
    // Clears the report of the case before, and also the column added in SetUp, which is why NAME
    // is added again.
    ASSERT_EQ(initReportDef(&c.report), 1);
    letter();
    column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
    if (k.header) text("Names", rectOf(0, 0, 1440, 240), 1);
    if (k.footer) column("AGE", 2, 1, 6, rectOf(2000, 0, 3000, 240), 1);
    if (k.title) title("People");
    start();
    EXPECT_EQ(pageJob().perPage, k.perPage) << k.name;
    EXPECT_EQ(pageJob().lastPage, k.lastPage) << k.name;
  }
}

// The title fills page 0 by itself, without a page number, although numbering is on; the records
// begin on page 1, which is numbered 1.
TEST_F(ReportPages, TitleAloneThenRecordsNumberedFromOne) {
  title("People of the sample");
  c.report.pageNumbers = 1;
  EXPECT_EQ(start(), kMorePages);
  EXPECT_EQ(itemTexts(), (std::vector<std::string>{"People of the sample"}));
  const PageItem& t = pageJob().items[0];
  EXPECT_EQ(t.align, UINT(TA_CENTER));
  EXPECT_EQ(t.rect.left, 720);
  EXPECT_EQ(t.rect.right, 12240 - 720);
  // The title's middle lies at the middle of the printable height, 720 + 7200 = 7920 twips, give
  // or take one line.
  EXPECT_NEAR((t.rect.top + t.rect.bottom) / 2, 720 + 14400 / 2, pageJob().lineHeight);

  EXPECT_EQ(layoutReportPage(1, twips.dc), kLastPage);
  ASSERT_NE(itemWith("P01"), nullptr);
  ASSERT_NE(itemWith("P60"), nullptr);
  const PageItem* number = itemWith("1");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->align, UINT(TA_CENTER));
  EXPECT_EQ(number->rect.bottom, 15840 - 720);
}

// The AGE column in the footer band sums the ages of the page's records, but on the last page it
// shows the total of the whole report. The ages run from 1 to 60, so page 0 shows 54 * 55 / 2 =
// 1485 and page 1 shows 60 * 61 / 2 = 1830.
TEST_F(ReportPages, PageSumsAndTheReportTotal) {
  text("Names", rectOf(0, 0, 1440, 240), 1);
  column("AGE", 2, 1, 6, rectOf(2000, 0, 3000, 240), 1);
  EXPECT_EQ(start(), kMorePages);  // 54 a page
  EXPECT_NE(itemWith("1485"), nullptr) << "1 + ... + 54";
  EXPECT_NE(itemWith("Names"), nullptr);
  // Laid out again, the page shows its own sum, not twice it.
  EXPECT_EQ(layoutReportPage(0, twips.dc), kMorePages);
  EXPECT_NE(itemWith("1485"), nullptr);
  EXPECT_EQ(layoutReportPage(1, twips.dc), kLastPage);
  EXPECT_NE(itemWith("1830"), nullptr) << "1 + ... + 60 on the last page";
  EXPECT_EQ(itemWith("345"), nullptr) << "not the last page's own sum";

  // The preview may show the last page first: its total is still every record's.
  startPageJob(kPrintReport, true);
  pageJob().records = numbers(60);
  EXPECT_EQ(layoutReportPage(1, twips.dc), kLastPage);
  EXPECT_NE(itemWith("1830"), nullptr) << testing::PrintToString(itemTexts());
}

// Exactly 54 records fill the page with both bands, and no empty page may follow; a list behaves
// differently here.
TEST_F(ReportPages, AFullLastPageEndsTheReport) {
  text("Names", rectOf(0, 0, 1440, 240), 1);
  column("AGE", 2, 1, 6, rectOf(2000, 0, 3000, 240), 1);
  EXPECT_EQ(start(54), kLastPage);
  EXPECT_NE(itemWith("1485"), nullptr);
}

// With only a footer column no record takes up room, so the rows per page become the number of
// records and the single page carries the total.
TEST_F(ReportPages, AnEmptyBodyPutsEverythingOnOnePage) {
  ASSERT_EQ(initReportDef(&c.report), 1);
  letter();
  column("AGE", 2, 1, 6, rectOf(2000, 0, 3000, 240), 1);
  EXPECT_EQ(start(), kLastPage);
  EXPECT_EQ(pageJob().perPage, 60);
  EXPECT_EQ(pageJob().columns, 1);
  EXPECT_NE(itemWith("1830"), nullptr) << testing::PrintToString(itemTexts());
}

// Body and gap take 2880 + 720 = 3600 of the 10800 printable twips, so three columns fit. Records
// run across before down: P02 starts 3600 to the right of P01, and P04 is back at the left margin
// one row of 240 lower.
TEST_F(ReportPages, ColumnsAcrossInRecordOrderAndJustified) {
  ASSERT_EQ(initReportDef(&c.report), 1);
  letter();
  c.report.layoutFlags = 8;
  c.report.hSpacing = 720;
  column("NAME", 1, 0, 10, rectOf(0, 0, 1440, 240));
  column("AGE", 2, 1, 4, rectOf(1440, 0, 2880, 240));
  start();
  EXPECT_EQ(pageJob().columns, 3);
  const PageItem* p1 = itemWith("P01");
  const PageItem* p2 = itemWith("P02");
  const PageItem* p3 = itemWith("P03");
  const PageItem* p4 = itemWith("P04");
  ASSERT_TRUE(p1 && p2 && p3 && p4);
  EXPECT_EQ(p1->rect.left, 720);
  EXPECT_EQ(p2->rect.left, 720 + 3600);
  EXPECT_EQ(p3->rect.left, 720 + 7200);
  EXPECT_EQ(p4->rect.left, 720);
  EXPECT_EQ(p4->rect.top, p1->rect.top + 240);
  EXPECT_EQ(p1->align, UINT(TA_CENTER));
  const PageItem* age = itemWith("2");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->align, UINT(TA_RIGHT));
  EXPECT_EQ(age->rect.left, p2->rect.left + 1440);
}

// Too low is fatal, too wide is only a question. A body starting at 15000 lies below the 14400
// printable twips and stops the job; a column 11500 wide exceeds the 10800 printable twips and
// lets the user decide.
TEST_F(ReportPages, TheMarginChecks) {
  // A body below the printable height stops the job with its message.
  ASSERT_EQ(initReportDef(&c.report), 1);
  letter();
  column("NAME", 0, 0, 10, rectOf(0, 15000, 1440, 15240));
  startPageJob(kPrintReport, false);
  pageJob().records = numbers(3);
  EXPECT_EQ(layoutReportPage(0, twips.dc), kStopJob);
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_TRUE(shown("outside the margins"));

  // One column wider than the printable width: asked once; Cancel stops, OK goes on.
  ASSERT_EQ(initReportDef(&c.report), 1);
  letter();
  column("NAME", 0, 0, 10, rectOf(0, 0, 11500, 240));
  for (int answer : {IDCANCEL, IDOK}) {
    boxTexts().clear();
    boxAnswers() = {answer};
    // A new job for each answer, since the reply is kept in the job and the question would not
    // come again within it.
    startPageJob(kPrintReport, false);
    pageJob().records = numbers(3);
    EXPECT_EQ(layoutReportPage(0, twips.dc), answer == IDOK ? kLastPage : kStopJob);
    EXPECT_TRUE(shown("may fall outside the margins"));
    if (answer == IDOK) {
      EXPECT_TRUE(pageJob().marginAnswered);
      EXPECT_EQ(layoutReportPage(0, twips.dc), kLastPage);
      EXPECT_EQ(boxTexts().size(), 1u) << "asked once a job";
    }
  }
}

struct ListPages : ReportPages {
  // Two lines of the page go to the list's header. The line height comes from the page job, so a
  // page must have been laid out before this is called.
  int perPage() { return (15840 - 1440) / pageJob().lineHeight - 2; }
};

TEST_F(ListPages, AFullLastPageIsFollowedByAHeaderOnlyPage) {
  ASSERT_EQ(writeReportDef(&c, &c.report, 0), 0);  // the list's paper
  startPageJob(kPrintList, true);
  // A list of one record is laid out first, only to learn the line height from which the page's
  // capacity is worked out.
  pageJob().records = numbers(1);
  ASSERT_EQ(layoutListPage(0, twips.dc), kLastPage);
  const int n = perPage();
  ASSERT_GT(n, 10);
  startPageJob(kPrintList, true);
  pageJob().records = numbers(uint32_t(n));
  EXPECT_EQ(layoutListPage(0, twips.dc), kMorePages);
  // Two header items come first, then one item for each record, so the first record is item 2.
  EXPECT_EQ(pageJob().items.size(), size_t(n + 2));
  EXPECT_EQ(pageJob().items[0].rect.top, 720);
  EXPECT_NE(pageJob().items[2].text.find("P01"), std::string::npos);
  EXPECT_EQ(pageJob().items[2].rect.top, 720 + 2 * pageJob().lineHeight);
  EXPECT_EQ(layoutListPage(1, twips.dc), kLastPage);
  ASSERT_EQ(pageJob().items.size(), 2u);
  EXPECT_NE(pageJob().items[0].text.find("NAME"), std::string::npos);
}

// The printable height is 1200 - 720 = 480 twips, which the header uses up. The list takes its
// page from the stored definition 0, not from the current report, which has its Letter size back
// and must keep it.
TEST_F(ListPages, APageWithNoRoomBelowItsHeaderStops) {
  REPORTDEF& r = c.report;
  r.pageHeight = 1200;
  r.topMargin = r.bottomMargin = 360;  // two lines
  ASSERT_EQ(writeReportDef(&c, &r, 0), 0);
  letter();  // the current report keeps its own page
  startPageJob(kPrintList, false);
  pageJob().records = numbers(5);
  EXPECT_EQ(layoutListPage(0, twips.dc), kStopJob);
  EXPECT_TRUE(shown("outside the margins"));
  EXPECT_EQ(c.report.pageHeight, 15840);
}

}  // namespace

