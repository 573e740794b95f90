// The report designer's panes used with the mouse: where the panes lie, which kind an
// object placed in each pane becomes, beeps where nothing may be placed, double clicks,
// the HDR and TOT labels, scrolling; and the end of a design: No puts the report file
// back byte for byte, Yes stores it, and a failed write keeps the design and its copy.
#include "report_host.h"

#include <w16/kernel_testing.h>

#include <string>
#include <vector>

#include "column_format.h"
#include "layout_editing.h"
#include "report_designer_ids.h"
#include "report_dialog.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// Works the designer with clicks and keys at real screen positions and checks the report
// definition, the layout state and the files on disk. The fixture stores an empty report and opens
// a design on it, so a test starts with three panes and a copy of the report file. Dialogs run
// while the click that opened them is being pumped, so their answers are queued beforehand. Tests
// of the panes look at the objects made, beeps, pixels and scroll positions. The last three finish
// the design with endReportDesign, 0 for No and 1 for Yes, and compare files and memory.
RECT rectIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  return RECT{int16_t(a.x), int16_t(a.y), int16_t(b.x), int16_t(b.y)};
}

// Counts the text objects of one kind by walking the report's list. The kind comes from the two
// flags: header is looked at first, and a text with neither flag belongs to the body.
int reportTexts(int kind) {
  int n = 0;
  for (TEXTOBJ* t = firstTextObject(reportTextHead(&dbContext().report)); t; t = nextTextObject(t)) {
    const int k = t->header ? kKindHeaderText : t->footer ? kKindFooterText : kKindReportText;
    n += k == kind;
  }
  return n;
}

class ReportDesigner : public ReportHost {
 protected:
  // The report is stored before the design begins, because the design takes its copy from that
  // file. Name slot 0 and file number 1 belong to the same report.
  void SetUp() override {
    ReportHost::SetUp();
    appendSome();
    DBCONTEXT& c = dbContext();
    ASSERT_EQ(initReportDef(&c.report), 1);
    ASSERT_EQ(storeReport(1), 0);
    std::strcpy(c.reportNames[0], "Sales");
    ASSERT_EQ(beginReportDesign(host_, kReportActionBody, 0), 1);
    pump();
  }
  HWND pane(int id) { return reportPane(id); }
  // Takes client pixels and turns them into the screen position the host's mouse needs. The pump
  // then delivers the click, including any dialog it opens.
  void clickIn(HWND window, int x, int y, int button = 1) {
    const POINT p = screenPoint(window, x, y);
    w16_host_click(p.x, p.y, button);
    pump();
  }
  void doubleClickIn(HWND window, int x, int y) {
    const POINT p = screenPoint(window, x, y);
    w16_host_double_click(p.x, p.y, 1);
    pump();
  }
  // A tool used at a pane's client pixel, with the dialog it brings answered.
  void place(int kind, HWND window, int x, int y) {
    // The answer must already be queued when this is called, since the dialog opens and closes
    // within the click. The tool is chosen first; without it the click would be an ordinary one.
    beginPlacement(kind);
    clickIn(window, x, y);
  }
  // Keeps just the pointer, so the text has to live until the dialog has run; the callers pass
  // literals.
  Answer defineText(const char* text) {
    return [text](HWND d) {
      type(d, text);
      press(d, VK_RETURN);
    };
  }
  // Quick Define of the nth field the list offers.
  Answer defineColumn(int quick) {
    // Alt+Q goes to the list and Home to its first entry, so counting starts at 0 and does not
    // depend on what was selected before.
    return [quick](HWND d) {
      press(d, 'Q', W16_MOD_ALT);
      press(d, VK_HOME);
      for (int i = 0; i < quick; ++i) press(d, VK_DOWN);
      press(d, VK_RETURN);
    };
  }
};

// Derives the expected rectangles from the screen's metrics rather than from fixed pixels, so the
// test holds for other resolutions and scroll bar widths.
TEST_F(ReportDesigner, ThePanesLieAsTheDesignNeedsThem) {
  EXPECT_EQ(moduleState().report_mode, kReportDesignMode);
  EXPECT_EQ(windowText(host_), "Define Report -- Sales");
  HWND container = reportContainer();
  RECT host{}, client{};
  GetClientRect(host_, &host);
  GetClientRect(container, &client);
  EXPECT_EQ(show(rectIn(host_, container)), show(RECT{0, 0, host.right, host.bottom}));
  HDC screen = GetDC(0);
  // Half an inch in pixels, the height of header and footer: at 96 pixels per inch that would be
  // 48.
  const int p = GetDeviceCaps(screen, LOGPIXELSY) / 2;
  ReleaseDC(0, screen);
  const int s = GetSystemMetrics(SM_CXVSCROLL);
  const RECT header = rectIn(container, pane(kReportHeaderId));
  const RECT body = rectIn(container, pane(kReportBodyId));
  const RECT footer = rectIn(container, pane(kReportFooterId));
  // Header and footer end one scroll bar width, less a pixel, before the right edge. The body
  // below takes the full width.
  EXPECT_EQ(show(header), show(RECT{0, 0, int16_t(client.right - s + 1), int16_t(p)}));
  EXPECT_EQ(show(body), show(RECT{0, int16_t(p), client.right, int16_t(client.bottom - p)}));
  EXPECT_EQ(show(footer), show(RECT{0, int16_t(client.bottom - p), int16_t(client.right - s + 1), client.bottom}));
  // Hiding the header gives its room to the body, and the menu text follows.
  toggleReportPane(true);
  pump();
  EXPECT_FALSE(IsWindowVisible(pane(kReportHeaderId)));
  EXPECT_EQ(rectIn(container, pane(kReportBodyId)).top, 0);
  // The second toggle has to restore the old layout, with the body starting below the header
  // again.
  toggleReportPane(true);
  EXPECT_EQ(rectIn(container, pane(kReportBodyId)).top, p);
}

// The pane clicked decides what an object becomes: the same text tool makes a header, a footer or
// a body text. Fields are accepted in footer and body, but not in the header.
TEST_F(ReportDesigner, EachPaneMakesItsOwnKindsAndBeepsWhereNothingMayGo) {
  REPORTDEF& r = dbContext().report;
  // Queued before the placement, because the text dialog opens during the click.
  answers().push_back(defineText("Sales by name"));
  place(kKindReportText, pane(kReportHeaderId), 20, 10);  // a text in the header is a header text
  EXPECT_EQ(reportTexts(kKindHeaderText), 1);
  EXPECT_EQ(r.headerCount, 1);

  w16_host_reset_beep_count();
  place(kKindReportField, pane(kReportHeaderId), 20, 10);  // no field in the header
  EXPECT_EQ(w16_host_beep_count(), 1);
  EXPECT_EQ(r.columnCount, 0);
  // A refused click leaves the tool active, so it takes Escape to end the placing.
  key(VK_ESCAPE);  // the placing ends
  EXPECT_EQ(layoutState().placingKind, 0);

  answers().push_back(defineText("Total"));
  place(kKindReportText, pane(kReportFooterId), 10, 10);
  EXPECT_EQ(reportTexts(kKindFooterText), 1);
  EXPECT_EQ(footerTextCount(), 1);

  answers().push_back(defineColumn(0));  // AMOUNT, the one numeric field
  // The same answer, the first entry, yields AMOUNT here and NAME in the body, because the
  // footer's list offers numeric fields only.
  place(kKindReportField, pane(kReportFooterId), 200, 10);
  answers().push_back(defineColumn(0));  // NAME
  place(kKindReportField, pane(kReportBodyId), 30, 30);
  answers().push_back(defineText("Name"));
  place(kKindReportText, pane(kReportBodyId), 30, 90);
  EXPECT_EQ(reportTexts(kKindReportText), 1);
  // One column in the footer and one in the body; the refused click in the header added none.
  ASSERT_EQ(r.columnCount, 2);
  EXPECT_EQ(r.footerFieldCount, 1);
  for (COLUMNOBJ* c = firstReportColumn(&r); c; c = nextReportColumn(c))
    EXPECT_EQ(columnFormula(c), c->footer ? "AMOUNT" : "NAME");

  // While placing, a press on a label beeps.
  w16_host_reset_beep_count();
  beginPlacement(kKindReportText);
  HWND label = 0;
  // The labels have no id to ask for, so they are found among the container's children by class.
  // The width test leaves out windows of that class that are at most 2 pixels wide.
  for (HWND w = GetWindow(reportContainer(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(w, cls, sizeof cls);
    RECT lr{};
    GetClientRect(w, &lr);
    if (std::string(cls) == "dbboguswin" && lr.right > 2) label = w;
  }
  ASSERT_NE(label, 0);
  clickIn(label, 2, 2);
  EXPECT_EQ(w16_host_beep_count(), 1);
  clickIn(reportContainer(), 0, 0, 2);  // the right button cancels
  EXPECT_EQ(layoutState().placingKind, 0);
}

// A column in the footer and a text in the body get the very same rectangle, so the pane that was
// clicked is all that can tell them apart.
TEST_F(ReportDesigner, DoubleClicksOpenTheDefinitionOfThePanesObject) {
  REPORTDEF& r = dbContext().report;
  const LayoutEditState& s = layoutState();
  const RECT at{int16_t(s.charWidth * 2), int16_t(s.lineHeight), int16_t(s.charWidth * 12), int16_t(s.lineHeight * 3)};
  ASSERT_EQ(addReportColumn(&r, "AMOUNT", 0, 1, 8, &at, 1), 0);
  // The column was added directly and not through the placing tool, so the test raises the
  // footer's count itself to keep it in step.
  ++r.footerFieldCount;
  ASSERT_EQ(addTextObject(reportTextHead(&r), &r.textCount, "Body note", at, 0, 0), 0);
  // The objects were added without the mouse, so the panes are told to redraw before they are
  // clicked.
  InvalidateRect(reportContainer(), nullptr, TRUE);
  pump();
  // Objects are placed in twips while clicks need pixels; the conversion uses the pane's own
  // mapping.
  auto pixelOf = [&](HWND window, POINT twips) {
    HDC dc = getTwipsDC(window);
    LPtoDP(dc, &twips, 1);
    ReleaseDC(window, dc);
    return twips;
  };
  const POINT middle = pixelOf(pane(kReportBodyId), POINT{int16_t((at.left + at.right) / 2), int16_t((at.top + at.bottom) / 2)});
  std::string seen;
  // Notes the dialog's title and the content of its control 100, then leaves with Escape so that
  // the definition stays as it was.
  answers().push_back([&](HWND d) {
    seen = windowText(d) + ":" + windowText(GetDlgItem(d, 100));
    press(d, VK_ESCAPE);
  });
  doubleClickIn(pane(kReportBodyId), middle.x, middle.y);  // the body text, not the footer's column
  EXPECT_EQ(seen, "Define Text:Body note");
  const POINT footerMiddle = pixelOf(pane(kReportFooterId), POINT{int16_t((at.left + at.right) / 2), int16_t((at.top + at.bottom) / 2)});
  answers().push_back([&](HWND d) {
    seen = windowText(d) + ":" + windowText(GetDlgItem(d, 100));
    press(d, VK_ESCAPE);
  });
  doubleClickIn(pane(kReportFooterId), footerMiddle.x, footerMiddle.y);
  EXPECT_EQ(seen, "Define Report Field:AMOUNT");
  // The header has neither: nothing opens.
  doubleClickIn(pane(kReportHeaderId), footerMiddle.x, footerMiddle.y);
}

// Reads the labels back from the screen, as their letters are drawn and not available as window
// text.
TEST_F(ReportDesigner, TheLabelsSpellHdrAndTotDownwards) {
  std::vector<HWND> labels;
  for (HWND w = GetWindow(reportContainer(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(w, cls, sizeof cls);
    RECT lr{};
    GetClientRect(w, &lr);
    if (std::string(cls) == "dbboguswin" && lr.right > 2) labels.push_back(w);
  }
  ASSERT_EQ(labels.size(), 2u);
  // The rows with ink: three letters one under the other, each tmAscent + 2 lower.
  auto pixels = [](HWND w) {
    RECT c{};
    GetClientRect(w, &c);
    std::vector<std::vector<int>> ink(size_t(c.bottom), std::vector<int>(size_t(c.right)));
    for (int y = 0; y < c.bottom; ++y)
      for (int x = 0; x < c.right; ++x) {
        POINT p = screenPoint(w, x, y);
        const DWORD pixel = w16_host_pixel(p.x, p.y) & 0xFFFFFF;
        ink[size_t(y)][size_t(x)] = (pixel & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && ((pixel >> 16) & 0xFF) < 0x40;
      }
    return ink;
  };
  const auto header = pixels(labels[0]);
  const auto footer = pixels(labels[1]);
  HDC dc = GetDC(labels[0]);
  // The letter height is measured in the fixed system font; the former font goes back before the
  // DC is released.
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(labels[0], dc);
  for (const auto& ink : {header, footer}) {
    for (int letter = 0; letter < 3; ++letter) {
      // With an ascent of 12, for example, the letters would start at rows 2, 16 and 30.
      const int top = 2 + letter * (tm.tmAscent + 2);
      if (top + tm.tmAscent > int(ink.size())) continue;  // a short pane shows fewer
      int dots = 0;
      // The three leftmost pixel columns are not counted, so dark pixels at the left edge cannot
      // pass for a letter.
      for (int y = top; y < top + tm.tmAscent; ++y)
        for (int x = 0; x < int(ink[size_t(y)].size()); ++x) dots += ink[size_t(y)][size_t(x)] && x >= 3;
      EXPECT_GT(dots, 0) << "letter " << letter;
    }
    for (int y = 0; y < 2 && y < int(ink.size()); ++y)
      for (int x = 0; x < int(ink[size_t(y)].size()); ++x) EXPECT_FALSE(ink[size_t(y)][size_t(x)]) << "above the letters";
  }
  EXPECT_NE(header, footer);  // HDR is not TOT
}

// Across, the container moves the panes together and keeps the position in hScroll; down, the body
// has its own in vScroll.
TEST_F(ReportDesigner, TheContainerScrollsAllPanesAcrossAndTheBodyDown) {
  LayoutEditState& s = layoutState();
  EXPECT_EQ(s.hScroll, 0);
  SendMessage(reportContainer(), WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(s.hScroll, 1);
  SendMessage(pane(kReportBodyId), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(s.vScroll, 0);
  // Keys go to the body (vertical) and the container (across).
  SendMessage(reportContainer(), WM_KEYDOWN, VK_LEFT, 0);
  pump();
  EXPECT_EQ(s.hScroll, 0);
  // Page Up sent to the container reaches the body and takes back the page scrolled above.
  SendMessage(reportContainer(), WM_KEYDOWN, VK_PRIOR, 0);
  pump();
  EXPECT_EQ(s.vScroll, 0);
  // The range ends where the page's printable width ends.
  SendMessage(reportContainer(), WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(30000, 0));
  // The position 30000 asked for lies far past the end; the scroll position has to stop at the
  // upper limit of the range.
  int lo = 0, hi = 0;
  GetScrollRange(reportContainer(), SB_HORZ, &lo, &hi);
  EXPECT_EQ(s.hScroll, hi);
}

// The copy made when the design began is what No restores from, and it is deleted afterwards. The
// report in memory loses its new column as well.
TEST_F(ReportDesigner, NoPutsTheReportFileBackByteForByte) {
  DBCONTEXT& c = dbContext();
  const std::string file = reportPath(&c, 1);
  const std::vector<uint8_t> before = fileBytes(file);
  ASSERT_FALSE(before.empty());
  const std::string copy = reportCopyPath();
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(fileBytes(copy), before);
  const RECT at{0, 0, 1440, 360};
  ASSERT_EQ(addReportColumn(&c.report, "NAME", 0, 0, 10, &at, 0), 0);
  ASSERT_EQ(writeReportDef(&c, &c.report, 1), 0);  // as if the file had been written meanwhile
  // Makes sure that the file really differs by now; otherwise finding the old bytes after No would
  // prove nothing.
  ASSERT_NE(fileBytes(file), before);
  ASSERT_TRUE(endReportDesign(0));
  EXPECT_EQ(fileBytes(file), before);
  EXPECT_FALSE(fileExists(copy));
  EXPECT_EQ(c.report.columnCount, 0);
  EXPECT_EQ(moduleState().report_mode, 0);
  EXPECT_FALSE(reportDesignRuns());
}

// When storing fails, the user must be able to try again: the design goes on, the column stays in
// memory, and both the old file and its copy are still there.
TEST_F(ReportDesigner, AFailedWriteAtYesKeepsTheDesignAndItsCopy) {
  DBCONTEXT& c = dbContext();
  const std::string copy = reportCopyPath();
  const RECT at{0, 0, 1440, 360};
  ASSERT_EQ(addReportColumn(&c.report, "NAME", 0, 0, 10, &at, 0), 0);
  const std::vector<uint8_t> before = fileBytes(reportPath(&c, 1));
  // Writes fail from here until the matching call with 0, which covers just the attempt to end the
  // design.
  w16_fail_write(1);
  // False means the design has not ended, so the caller must not take it down.
  EXPECT_FALSE(endReportDesign(1));
  w16_fail_write(0);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("ERROR -- Writing Definition Files"), std::string::npos);
  EXPECT_TRUE(reportDesignRuns());
  EXPECT_TRUE(fileExists(copy));
  EXPECT_EQ(fileBytes(reportPath(&c, 1)), before);
  EXPECT_EQ(c.report.columnCount, 1);
  // Yes again, with the disk back: stored, and the copy gone.
  EXPECT_TRUE(endReportDesign(1));
  EXPECT_FALSE(fileExists(copy));
  // Read into a separate definition, so the column counted comes from the file and not from
  // memory. The objects read belong to the test, which frees them.
  REPORTDEF stored{};
  ASSERT_EQ(readReportDef(&c, &stored, 1), 0);
  EXPECT_EQ(stored.columnCount, 1);
  freeReportObjects(&stored);
}

// With no file at the start there is nothing to copy. No then has to leave the report without a
// file rather than write an empty one.
TEST_F(ReportDesigner, WithoutAReportFileNoLeavesItMissing) {
  DBCONTEXT& c = dbContext();
  // Ends the fixture's design first, so that a new one can begin after the file has been deleted.
  ASSERT_TRUE(endReportDesign(1));
  deleteFile(reportPath(&c, 1));
  ASSERT_EQ(beginReportDesign(host_, kReportActionBody, 0), 1);
  // An empty path is how the design records that no copy was made.
  EXPECT_EQ(reportCopyPath(), "");
  const RECT at{0, 0, 1440, 360};
  ASSERT_EQ(addReportColumn(&c.report, "NAME", 0, 0, 10, &at, 0), 0);
  ASSERT_TRUE(endReportDesign(0));
  EXPECT_FALSE(fileExists(reportPath(&c, 1)));
  EXPECT_EQ(c.report.columnCount, 0);
}

}  // namespace
}  // namespace design_test

