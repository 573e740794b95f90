/*
 * Checks report definitions on their way between memory and the numbered slot files beside the
 * database. readReportDef fills a report from a slot, writeReportDef and storeReport save one, and
 * deleteReportSlot closes the gap in files and names alike. The format tests start from the bytes
 * of people.rp1, cut or altered as needed, and look at the file afterwards too, since reading may
 * itself rewrite it. Other tests cover column order and the report built from the form.
 */
#include "report_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "date_display.h"
#include "file_access.h"
#include "fixture_files.h"
#include "temp_folder.h"

using namespace kvdbmn;

namespace {

struct ReportFile : testing::Test {
  FreshContext context;
  TempFolder folder;
  std::vector<uint8_t> people = fixtureBytes("people.rp1");
  DBCONTEXT& c = dbContext();
  void SetUp() override {
    std::strcpy(c.directory, folder.path.c_str());
    std::strcpy(c.baseName, "PEOPLE");
  }
  std::vector<uint8_t> file(int slot) {
    std::vector<uint8_t> bytes;
    readWholeFile(reportPath(&c, slot), bytes);
    return bytes;
  }
  void putFile(int slot, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(writeWholeFile(reportPath(&c, slot), bytes)); }
  // A report whose title names it, written to a slot.
  void putNamedReport(int slot, const std::string& title) {
    // This saves straight to the file, past storeReport, so callers set reports and currentReport
    // themselves. The report also stays in c.report. Slots count from 1, reportNames from 0.
    ASSERT_EQ(initReportDef(&c.report), 1);
    ASSERT_EQ(setReportTitle(&c.report, title.data(), uint16_t(title.size())), 0);
    ASSERT_EQ(writeReportDef(&c, &c.report, slot), 0);
    std::strcpy(c.reportNames[slot - 1], title.c_str());
  }
};

TEST_F(ReportFile, ReadsAndWritesTheFixtureByteForByte) {
  putFile(1, people);
  ASSERT_EQ(readReportDef(&c, &c.report, 1), 0);
  REPORTDEF& r = c.report;
  EXPECT_EQ(reportTitle(&r), "Birthdays");
  EXPECT_EQ(r.columnCount, 2);
  EXPECT_EQ(r.textCount, 2);
  EXPECT_EQ(r.headerCount, 1);
  EXPECT_EQ(r.footerFieldCount, 1);
  EXPECT_EQ(r.layoutFlags, 1);
  EXPECT_STREQ(r.faceName, "Courier New");
  EXPECT_EQ(r.pointSize, 12);
  EXPECT_EQ(r.sortFields[0], 1);
  EXPECT_EQ(r.criteria[0], 1);
  EXPECT_EQ(footerTextCount(), 1);
  COLUMNOBJ* second = nextReportColumn(firstReportColumn(&r));
  EXPECT_EQ(second->format, 22);
  EXPECT_STREQ(second->formula, "\xa7\x02");
  EXPECT_EQ(reportBytes(&r), people);
  ASSERT_EQ(writeReportDef(&c, &r, 10), 0);
  EXPECT_EQ(file(10), people);
  EXPECT_TRUE(fileExists(folder / "PEOPLE.RPa"));
}

TEST_F(ReportFile, AHeaderlessFileIsReadAndRewrittenWithItsHeader) {
  // Takes off the 106-byte header in front and the 32-byte font block at the end, leaving the body
  // between them.
  std::vector<uint8_t> headerless(people.begin() + 106, people.end() - 32);
  putFile(2, headerless);
  ASSERT_EQ(readReportDef(&c, &c.report, 2), 0);
  EXPECT_STREQ(c.report.faceName, "Arial");
  EXPECT_EQ(c.report.pointSize, 10);
  std::vector<uint8_t> expected = people;
  // The font block holds the face name from byte 0 and the point size at byte 28, with zeros
  // elsewhere. Reading fills in Arial 10 and writes the file back, so the second read finds a
  // complete file.
  std::vector<uint8_t> font(32, 0);
  std::memcpy(font.data(), "Arial", 5);
  font[28] = 10;
  std::copy(font.begin(), font.end(), expected.end() - 32);
  EXPECT_EQ(file(2), expected);
  ASSERT_EQ(readReportDef(&c, &c.report, 2), 0);
  EXPECT_EQ(reportTitle(&c.report), "Birthdays");
  EXPECT_EQ(c.report.columnCount, 2);
}

TEST_F(ReportFile, AnEmptyFaceAndSizeReadAsArialTen) {
  std::vector<uint8_t> bytes = people;
  std::fill(bytes.end() - 32, bytes.end(), 0);
  putFile(1, bytes);
  ASSERT_EQ(readReportDef(&c, &c.report, 1), 0);
  EXPECT_STREQ(c.report.faceName, "Arial");
  EXPECT_EQ(c.report.pointSize, 10);
}

TEST_F(ReportFile, DamagedFilesAreRefusedAndNotRewritten) {
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  std::vector<uint8_t> headerless(people.begin() + 106, people.end() - 32);
  std::vector<uint8_t> hugeTexts = people;
  // Offsets 108 and 112 lie 2 and 6 bytes past the 106-byte header, at the text count and the
  // title length; the text record at 346 keeps its length at its byte 9. Each gets a value that
  // reaches past the end of the file.
  hugeTexts[108] = 0xFF;
  std::vector<uint8_t> longTitle = people;
  longTitle[112] = 0xF0;
  std::vector<uint8_t> textBeyond = people;
  textBeyond[346 + 9] = 200;  // first text record's length
  // Cutting 40 bytes takes the 32 of the font and 8 of the columns; cutting 10 leaves 22 bytes of
  // font. A headerless file has to end exactly with its columns, so one byte more or three fewer
  // is refused.
  const Case cases[] = {
      {"cut inside the columns", std::vector<uint8_t>(people.begin(), people.end() - 40)},
      {"no font", std::vector<uint8_t>(people.begin(), people.end() - 10)},
      {"headerless cut short", std::vector<uint8_t>(headerless.begin(), headerless.end() - 3)},
      {"headerless with bytes after its columns", [&] { auto b = headerless; b.push_back(0); return b; }()},
      {"text count beyond the file", hugeTexts},
      {"title beyond the file", longTitle},
      {"text length beyond the file", textBeyond},
      {"a few bytes", {1, 2, 3}},
  };
  for (const Case& k : cases) {
    putFile(3, k.bytes);
    EXPECT_EQ(readReportDef(&c, &c.report, 3), 9) << k.name;
    // A refused file stays as it was, unlike an intact headerless one, and the report is left
    // empty instead of half filled.
    EXPECT_EQ(file(3), k.bytes) << k.name;
    EXPECT_EQ(c.report.columnCount, 0) << k.name;
    EXPECT_EQ(firstTextObject(reportTextHead(&c.report)), nullptr) << k.name;
  }
}

TEST_F(ReportFile, SlotsAndMissingFiles) {
  EXPECT_EQ(readReportDef(&c, &c.report, 11), -1);
  EXPECT_EQ(readReportDef(nullptr, &c.report, 1), -1);
  // Slot 11 gives 0 just as a successful write does, so only the check for the file shows that
  // nothing was written.
  EXPECT_EQ(writeReportDef(&c, &c.report, 11), 0);
  EXPECT_FALSE(fileExists(folder / "PEOPLE.RPb"));
  // A missing file is not a refusal: the result is 1, and the report is empty but marked loaded.
  EXPECT_EQ(readReportDef(&c, &c.report, 4), 1);
  EXPECT_EQ(c.report.pageHeight, 0);
  EXPECT_EQ(c.report.loaded, 1);
  EXPECT_EQ(reportPath(&c, 10), folder / "PEOPLE.RPa");
  EXPECT_EQ(reportPath(&c, 0), folder / "PEOPLE.RP0");
}

TEST_F(ReportFile, ColumnsKeepFormOrder) {
  ASSERT_EQ(initReportDef(&c.report), 1);
  struct Placed { const char* formula; int16_t left, top; };
  // Order is by top, then left, and equal places keep the order of adding. So the column at height
  // 10 comes first despite its left of 900, and b2 follows b.
  const Placed placed[] = {{"b", 200, 100}, {"a", 100, 100}, {"b2", 200, 100}, {"top", 900, 10}};
  for (const Placed& p : placed) {
    RECT r = rectOf(p.left, p.top, p.left + 50, p.top + 50);
    ASSERT_EQ(addReportColumn(&c.report, p.formula, 0, 0, 5, &r, 0), 0);
  }
  std::vector<std::string> order;
  for (COLUMNOBJ* col = firstReportColumn(&c.report); col; col = nextReportColumn(col)) order.push_back(col->formula);
  EXPECT_EQ(order, (std::vector<std::string>{"top", "a", "b", "b2"}));
  COLUMNOBJ* top = firstReportColumn(&c.report);
  top->rect = rectOf(300, 100, 350, 150);
  // Changing rect does not move the column in the list, so a resort must follow. At left 300 and
  // top 100 it belongs behind b2, and a now leads. The object itself stays the same, so the
  // pointer remains good.
  resortReportColumn(&c.report, top);
  EXPECT_STREQ(firstReportColumn(&c.report)->formula, "a");
  EXPECT_EQ(findReportColumnAt(&c.report, POINT{320, 120}, 0), top);
  EXPECT_EQ(findReportColumnAt(&c.report, POINT{320, 120}, 1), nullptr);
  EXPECT_EQ(removeReportColumn(&c.report, top), 1);
  EXPECT_EQ(c.report.columnCount, 3);
}

// R3 and R4 move to slots 2 and 3, and the file of slot 4 goes. currentReport stays 2 but now
// means R3, which is read into c.report.
TEST_F(ReportFile, DeletingASlotMovesTheLaterOnesDown) {
  for (int slot = 1; slot <= 4; ++slot) putNamedReport(slot, "R" + std::to_string(slot));
  c.reports = 4;
  c.currentReport = 2;
  ASSERT_EQ(deleteReportSlot(2), 0);
  EXPECT_EQ(c.reports, 3);
  EXPECT_EQ(c.currentReport, 2);
  EXPECT_EQ(reportTitle(&c.report), "R3");
  EXPECT_STREQ(c.reportNames[1], "R3");
  EXPECT_STREQ(c.reportNames[2], "R4");
  EXPECT_STREQ(c.reportNames[3], "");
  EXPECT_FALSE(fileExists(reportPath(&c, 4)));
  ASSERT_EQ(readReportDef(&c, &c.report, 3), 0);
  EXPECT_EQ(reportTitle(&c.report), "R4");
  // Deleting the last one makes the one before current.
  c.currentReport = 3;
  ASSERT_EQ(deleteReportSlot(3), 0);
  EXPECT_EQ(c.currentReport, 2);
}

TEST_F(ReportFile, DeletingTheOnlyNamedReport) {
  putNamedReport(1, "Only");
  c.reports = 1;
  c.currentReport = 1;
  // The 1 matches what readReportDef gives for a missing file; it does not mean that the deletion
  // failed.
  EXPECT_EQ(deleteReportSlot(1), 1);  // slot 0 has no file here: an empty report
  EXPECT_EQ(c.reports, 0);
  EXPECT_EQ(c.currentReport, 0);
  EXPECT_STREQ(c.reportNames[0], "");
  EXPECT_FALSE(fileExists(reportPath(&c, 1)));
}

TEST_F(ReportFile, StoringANewReportTakesTheNextSlot) {
  ASSERT_EQ(initReportDef(&c.report), 1);
  ASSERT_EQ(setReportTitle(&c.report, "New", 3), 0);
  ASSERT_EQ(storeReport(1), 0);
  EXPECT_EQ(c.reports, 1);
  EXPECT_EQ(c.currentReport, 1);
  EXPECT_EQ(c.report.pageHeight, 15840);
  EXPECT_EQ(reportTitle(&c.report), "New");
  EXPECT_TRUE(fileExists(reportPath(&c, 1)));
}

TEST_F(ReportFile, TheDefaultReportMirrorsTheForm) {
  ASSERT_EQ(addField(kCharacter, "NAME", "", 20, rectOf(100, 100, 900, 300), 0), 0);
  ASSERT_EQ(addField(kDate, "BORN", "", 8, rectOf(100, 400, 900, 600), 0), 0);
  ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(100, 700, 900, 900), 0), 0);
  int16_t texts = 0;
  ASSERT_EQ(addTextObject(formTextHead(), &texts, "Born", rectOf(0, 400, 90, 600), 0, 0), 0);
  struct Case { int order; uint8_t dateFormat; };
  // Date order 1 gives format 22, orders 0 and 2 give 14. Building three times on one context also
  // shows that each build replaces the last, since textCount stays 1.
  for (Case k : {Case{1, 22}, Case{0, 14}, Case{2, 14}}) {
    intlDate().order = k.order;
    ASSERT_EQ(buildDefaultReport(&c), 0);
    COLUMNOBJ* name = firstReportColumn(&c.report);
    COLUMNOBJ* born = nextReportColumn(name);
    COLUMNOBJ* notes = nextReportColumn(born);
    // A formula names a field by the byte 0xA7 and the field's number; NAME was added first, so
    // its number is 1.
    EXPECT_STREQ(name->formula, "\xa7\x01");
    EXPECT_EQ(name->width, 20);
    EXPECT_EQ(born->format, k.dateFormat) << k.order;
    EXPECT_EQ(notes->format, 32);
    EXPECT_EQ(notes->width, 10);
    EXPECT_EQ(c.report.textCount, 1);
    EXPECT_EQ(textOf(firstTextObject(reportTextHead(&c.report))), "Born");
    EXPECT_EQ(c.report.pageWidth, 12240);
    EXPECT_STREQ(c.report.faceName, "Arial");
  }
  intlDate() = IntlDate{};
}

}  // namespace

