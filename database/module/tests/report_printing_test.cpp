// Printing reports, the list and the current record on the suite's PDF printer, read back
// by pdfinfo and pdftotext; the checks that stop a job and the Print dialog.
#include "report_print.h"

#include <kvutil.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <numeric>
#include <string>

#include "db_lifecycle.h"
#include "report_fixture.h"
#include "report_print_ids.h"

using namespace kvdbmn;

using namespace report_test;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// The ages of the table as python3-dbf reads it: the sum of each page's records (54 a
// page) and of all, as the report's footers must show them.
const char kPageSums[] = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open()
ages = [int(r.age) for r in t]
t.close()
print(sum(ages[:54]), sum(ages[54:]) and sum(ages))
)";

// The x of the first word's box that holds text, from pdftotext -bbox.
double wordX(const std::string& words, const std::string& word, const char* edge = "xMin") {
  const size_t at = words.find(">" + word + "</word>");
  if (at == std::string::npos) return -1;
  const size_t x = words.rfind(std::string(edge) + "=\"", at);
  return std::atof(words.c_str() + x + std::strlen(edge) + 2);
}

struct ReportPrinting : ReportFixture {
  std::string pdf;
  void SetUp() override {
    setenv("HOME", std::getenv("W16_HOME"), 1);
    WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
    WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
    paper(1, 1);
    ReportFixture::SetUp();
    pdf = std::string(std::getenv("W16_HOME")) + "/Database.pdf";
    fs::remove(pdf);
  }
  // The printer's paper: 1 Letter, 5 Legal; orientation 1 portrait, 2 landscape.
  void paper(int size, int orientation) {
    WriteProfileString("Kaveldor PDF Printer", "paper", std::to_string(size).c_str());
    WriteProfileString("Kaveldor PDF Printer", "orientation", std::to_string(orientation).c_str());
  }
  std::string info() { return run("pdfinfo '" + pdf + "'"); }
  std::string pdfText() { return run("pdftotext -layout '" + pdf + "' -"); }
  std::vector<std::string> pages() {
    std::vector<std::string> out;
    std::string all = pdfText(), page;
    for (char ch : all) {
      if (ch == '\f') {
        out.push_back(page);
        page.clear();
      } else {
        page += ch;
      }
    }
    if (!page.empty() && page.find_first_not_of(" \n") != std::string::npos) out.push_back(page);
    return out;
  }
  int print(int mode) {
    printMode() = mode;
    return printReport(0);
  }
  // The sales report of the tests: names and ages, a header, an age sum, page numbers.
  void salesReport() {
    column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
    column("AGE", 2, 1, 4, rectOf(2000, 0, 2880, 240));
    text("Names", rectOf(0, 0, 1440, 240), 1);
    column("AGE", 2, 1, 6, rectOf(2000, 0, 2880, 240), 1);
    c.report.pageNumbers = 1;
  }
};

TEST_F(ReportPrinting, TitlePageRecordsSumsAndTotal) {
  people(60);
  salesReport();
  title("Ages of the people");
  EXPECT_EQ(print(kPrintReport), 0);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_NE(info().find("Pages:           3"), std::string::npos) << info();
  const std::vector<std::string> p = pages();
  ASSERT_EQ(p.size(), 3u) << pdfText();
  // The title alone, unnumbered.
  EXPECT_NE(p[0].find("Ages of the people"), std::string::npos);
  EXPECT_EQ(p[0].find("P01"), std::string::npos);
  EXPECT_EQ(p[0].find_first_of("0123456789"), std::string::npos) << p[0];
  // 54 records a page under the header; each page's footer; the grand total at the end.
  EXPECT_NE(p[1].find("Names"), std::string::npos);
  EXPECT_NE(p[1].find("P01"), std::string::npos);
  EXPECT_NE(p[1].find("P54"), std::string::npos);
  EXPECT_EQ(p[1].find("P55"), std::string::npos);
  // The sums as python3-dbf reads the table.
  ASSERT_EQ(flushTable(&c), 0);
  const std::string script = std::string(std::getenv("W16_HOME")) + "/sums.py";
  std::ofstream(script) << kPageSums;
  // The table on the host: drive C: is the layer home's drive_c, names in any case.
  std::string table;
  const std::string folderName = folder.path.substr(3, folder.path.size() - 4);  // "C:\DBTn\"
  for (const auto& d : fs::directory_iterator(std::string(std::getenv("W16_HOME")) + "/drive_c"))
    if (strcasecmp(d.path().filename().c_str(), folderName.c_str()) == 0)
      for (const auto& e : fs::directory_iterator(d.path()))
        if (strcasecmp(e.path().filename().c_str(), "PEOPLE.DBF") == 0) table = e.path().string();
  ASSERT_FALSE(table.empty());
  std::string pageSum, total;
  std::istringstream(run("/usr/bin/python3 " + script + " " + table)) >> pageSum >> total;
  ASSERT_EQ(pageSum, "1485");
  EXPECT_NE(p[1].find(pageSum), std::string::npos) << "the first page's ages";
  EXPECT_NE(p[2].find("P60"), std::string::npos);
  EXPECT_NE(p[2].find(total), std::string::npos) << "every age, on the last page";
  EXPECT_EQ(total, "1830");
  // Page numbers from the first page of records.
  const auto lastLine = [](const std::string& page) {
    std::string t = page.substr(0, page.find_last_not_of(" \n") + 1);
    t = t.substr(t.find_last_of('\n') + 1);
    return t.substr(t.find_first_not_of(' '));
  };
  EXPECT_EQ(lastLine(p[1]), "1");
  EXPECT_EQ(lastLine(p[2]), "2");
}

TEST_F(ReportPrinting, SelectionAndSortOfTheReport) {
  people(20);
  salesReport();
  // AGE index (2) from 5 to 9, AGE descending: bytes of the criteria block.
  std::memset(c.report.criteria, 0, sizeof c.report.criteria);
  c.report.criteria[0] = 2;
  std::memcpy(c.report.criteria + 1, "5", 1);
  std::memcpy(c.report.criteria + 42, "9", 1);
  c.report.sortFields[0] = uint8_t(findFieldByName("AGE")->fieldNumber);
  c.report.sortDirections = 6;  // first key descending
  EXPECT_EQ(print(kPrintReport), 0);
  const std::string t = pdfText();
  EXPECT_EQ(t.find("P04"), std::string::npos);
  EXPECT_EQ(t.find("P10"), std::string::npos);
  ASSERT_NE(t.find("P09"), std::string::npos);
  EXPECT_LT(t.find("P09"), t.find("P05"));
  EXPECT_NE(t.find("35"), std::string::npos) << "5 + 6 + 7 + 8 + 9";
}

TEST_F(ReportPrinting, CentredAndRightAlignedColumnsAndTheCentredTitle) {
  people(3);
  column("NAME", 1, 0, 10, rectOf(0, 0, 2880, 240));     // centred in 2 inches
  column("AGE", 2, 1, 4, rectOf(2880, 0, 5760, 240));    // right-aligned at 4 inches
  title("Centred");
  EXPECT_EQ(print(kPrintReport), 0);
  const std::string words = run("pdftotext -bbox '" + pdf + "' -");
  // Points: the page's left margin is half an inch (36 pt).
  const double p01 = (wordX(words, "P01") + wordX(words, "P01", "xMax")) / 2;
  EXPECT_NEAR(p01, 36 + 72, 3) << "the centre of the first two inches";
  EXPECT_NEAR(wordX(words, "3", "xMax"), 36 + 4 * 72, 3) << "the right edge of the age column";
  const double title = (wordX(words, "Centred") + wordX(words, "Centred", "xMax")) / 2;
  EXPECT_NEAR(title, 612 / 2, 3);
}

TEST_F(ReportPrinting, PaperSizes) {
  people(2);
  column("NAME", 0, 0, 10, rectOf(0, 0, 1440, 240));
  struct Case { const char* name; int paper, orientation; int height, width; const char* size; bool warned; };
  const Case cases[] = {
      {"Letter portrait", 1, 1, 15840, 12240, "612 x 792", false},
      {"Letter landscape", 1, 2, 12240, 15840, "792 x 612", false},
      {"Legal", 5, 1, 20160, 12240, "612 x 1008", false},
      {"a Legal report on Letter paper", 1, 1, 20160, 12240, "612 x 792", true},
  };
  for (const Case& k : cases) {
    paper(k.paper, k.orientation);
    c.report.pageHeight = uint16_t(k.height);
    c.report.pageWidth = uint16_t(k.width);
    boxTexts().clear();
    fs::remove(pdf);
    EXPECT_EQ(print(kPrintReport), 0) << k.name;
    EXPECT_NE(info().find(k.size), std::string::npos) << k.name << info();
    EXPECT_EQ(shown("Paper size or Printer orientation"), k.warned) << k.name;
  }
  // Cancel at the paper question prints nothing.
  fs::remove(pdf);
  boxAnswers() = {IDCANCEL};
  EXPECT_EQ(print(kPrintReport), 1);
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(ReportPrinting, StoppedJobsLeaveNoDocument) {
  people(3);
  // The body below the margins: 374, no PDF.
  column("NAME", 0, 0, 10, rectOf(0, 15000, 1440, 15240));
  EXPECT_EQ(print(kPrintReport), 1);
  EXPECT_TRUE(shown("are outside the margins"));
  EXPECT_FALSE(fs::exists(pdf));
  // Wider than the page: 351; Cancel stops, OK prints.
  ASSERT_EQ(initReportDef(&c.report), 1);
  letter();
  column("NAME", 0, 0, 10, rectOf(0, 0, 11500, 240));
  boxTexts().clear();
  boxAnswers() = {IDCANCEL};
  EXPECT_EQ(print(kPrintReport), 1);
  EXPECT_TRUE(shown("may fall outside the margins"));
  EXPECT_FALSE(fs::exists(pdf));
  boxAnswers() = {IDOK};
  EXPECT_EQ(print(kPrintReport), 0);
  EXPECT_TRUE(fs::exists(pdf));
  // No record selected: said, nothing printed.
  fs::remove(pdf);
  std::memset(c.report.criteria, 0, sizeof c.report.criteria);
  std::memcpy(c.report.criteria + 83, "AGE > 100", 9);
  boxTexts().clear();
  EXPECT_EQ(print(kPrintReport), 0);
  EXPECT_TRUE(shown("No Records Meet Current Selection Criteria."));
  EXPECT_FALSE(fs::exists(pdf));
}

TEST_F(ReportPrinting, TheListWithItsHeaderOnlyLastPage) {
  ASSERT_EQ(writeReportDef(&c, &c.report, 0), 0);
  people(3);
  EXPECT_EQ(print(kPrintList), 0);
  std::vector<std::string> p = pages();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(p[0].find("NAME"), std::string::npos);
  EXPECT_NE(p[0].find("P03"), std::string::npos);
  // Exactly one page of records: a page with only the header follows. 10-point lines of
  // about 240 twips: the printer's own line height decides how many fit.
  HDC ic = _GETPRINTERIC();
  HFONT font = CreateFont(-200, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x31, "");
  HGDIOBJ old = SelectObject(ic, font);
  TEXTMETRIC tm{};
  GetTextMetrics(ic, &tm);
  SelectObject(ic, old);
  DeleteObject(font);
  DeleteDC(ic);
  const int perPage = 14400 / (tm.tmHeight + tm.tmExternalLeading) - 2;
  people(perPage - 3);
  fs::remove(pdf);
  EXPECT_EQ(print(kPrintList), 0);
  p = pages();
  ASSERT_EQ(p.size(), 2u) << perPage;
  EXPECT_NE(p[0].find(" P" + std::to_string(perPage - 3) + " "), std::string::npos) << p[0];
  EXPECT_NE(p[1].find("NAME"), std::string::npos);
  EXPECT_EQ(p[1].find("P0"), std::string::npos) << p[1];
}

TEST_F(ReportPrinting, TheCurrentRecordAlone) {
  people(5);
  salesReport();
  ASSERT_EQ(writeReportDef(&c, &c.report, 0), 0);
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 4, &removed), 0);
  EXPECT_EQ(print(kPrintCurrentRecord), 0);
  const std::vector<std::string> p = pages();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NE(p[0].find("P04"), std::string::npos);
  EXPECT_EQ(p[0].find("P03"), std::string::npos);
  EXPECT_EQ(p[0].find("P05"), std::string::npos);
  EXPECT_EQ(c.currentRecord, 4u);
}

// The Print dialog: its list, its buttons and the mode and report it leaves.
TEST_F(ReportPrinting, ThePrintDialog) {
  c.reports = 2;
  std::snprintf(c.reportNames[0], kReportNameBytes, "Sales");
  std::snprintf(c.reportNames[1], kReportNameBytes, "Stock");
  c.currentReport = 1;
  std::vector<std::string> listed;
  bool listEnabled = false;
  std::pair<std::vector<std::string>*, bool*> data{&listed, &listEnabled};
  w16_host_on_modal(
      [](HWND dialog, void* data) {
        auto* out = static_cast<std::pair<std::vector<std::string>*, bool*>*>(data);
        HWND list = GetDlgItem(dialog, IDC_PRINT_REPORTS);
        const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
          char text[64] = {};
          SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
          out->first->push_back(text);
        }
        *out->second = IsWindowEnabled(list) && IsDlgButtonChecked(dialog, IDC_PRINT_REPORT) &&
                       SendMessage(list, LB_GETCURSEL, 0, 0) == 1;
        // List, then Report again, then the third entry.
        SendMessage(dialog, WM_COMMAND, IDC_PRINT_LIST, 0);
        EXPECT_FALSE(IsWindowEnabled(list));
        SendMessage(dialog, WM_COMMAND, IDC_PRINT_REPORT, 0);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
        SendMessage(list, LB_SETCURSEL, 2, 0);
        SendMessage(dialog, WM_COMMAND, IDC_PRINT_REPORTS, MAKELONG(list, LBN_SELCHANGE));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
      },
      &data);
  EXPECT_EQ(runPrintDialog(0), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"Default", "Sales", "Stock"}));
  EXPECT_TRUE(listEnabled);
  EXPECT_EQ(printMode(), kPrintReport);
  EXPECT_EQ(c.currentReport, 2);
}

TEST_F(ReportPrinting, AListWiderThanThePageIsAskedAbout) {
  people(3);
  // The default report's page: 3 inches wide with half-inch margins, too narrow for the
  // list line " rec# | NAME       | AGE | BORN     | NOTES      |".
  REPORTDEF& r = c.report;
  r.pageWidth = 4320;
  ASSERT_EQ(writeReportDef(&c, &r, 0), 0);
  letter();
  boxAnswers() = {IDCANCEL};
  EXPECT_EQ(print(kPrintList), 1);
  EXPECT_TRUE(shown("will not fit on printed page"));
  EXPECT_FALSE(fs::exists(pdf));
  boxTexts().clear();
  boxAnswers() = {IDOK};
  EXPECT_EQ(print(kPrintList), 0);
  EXPECT_TRUE(shown("will not fit on printed page"));
  EXPECT_TRUE(fs::exists(pdf));
}

}  // namespace


namespace {

struct StatusSeen {
  HWND status;
  bool invalid_during_dialog = false;
};

// The status strip names the report while the Print dialog runs, and the record again after.
TEST_F(ReportPrinting, TheStatusStripIsRepaintedAroundThePrintDialog) {
  people(3);
  markDatabaseOpen(true);
  ModuleState& m = moduleState();
  HWND status = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 20, 0, 0, 0, nullptr);
  ASSERT_TRUE(status);
  const HWND kept = m.status_window;
  m.status_window = status;
  ValidateRect(status, nullptr);
  StatusSeen seen{status};
  w16_host_on_modal(
      [](HWND dialog, void* data) {
        auto* s = static_cast<StatusSeen*>(data);
        s->invalid_during_dialog = GetUpdateRect(s->status, nullptr, FALSE);
        ValidateRect(s->status, nullptr);
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        return 1;
      },
      &seen);
  printCommand(0);
  w16_host_on_modal(answerBox, nullptr);
  EXPECT_TRUE(seen.invalid_during_dialog);
  EXPECT_TRUE(GetUpdateRect(status, nullptr, FALSE));
  EXPECT_EQ(m.report_mode, 0);
  m.status_window = kept;
  markDatabaseOpen(false);
  DestroyWindow(status);
}

}  // namespace
