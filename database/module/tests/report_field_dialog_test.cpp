// "Define Report Field" driven by keys: Quick Define per field type under both date
// orders, the refusals with their messages and focus (a refused column never stays in the
// report), a footer field counted, and an existing column changed, kept on Cancel and
// deleted.
#include "report_host.h"

#include <string>
#include <vector>

#include "column_format.h"
#include "layout_editing.h"
#include "report_designer_ids.h"
#include "report_field_dialog.h"

using namespace kvdbmn;

namespace design_test {
namespace {

struct Shown {
  std::string formula;
  int tag = -1;
  std::string width;
};

// The list position and the format tag are different numberings, so the selection goes through
// columnFormatTag before it is compared. Call it while the dialog is still open, since it reads
// the controls.
Shown shownIn(HWND d) {
  const int position = int(SendDlgItemMessage(d, IDC_COLUMN_FORMAT, LB_GETCURSEL, 0, 0));
  return {windowText(GetDlgItem(d, IDC_COLUMN_FORMULA)), columnFormatTag(position),
          windowText(GetDlgItem(d, IDC_COLUMN_WIDTH))};
}

// Picks the nth item of a list by keys: its mnemonic, Home, then Down.
void pick(HWND d, UINT mnemonic, int n) {
  press(d, mnemonic, W16_MOD_ALT);
  press(d, VK_HOME);
  for (int i = 0; i < n; ++i) press(d, VK_DOWN);
}

class ReportFieldDialog : public ReportHost {
 protected:
  // The base class opens the database first, because the records and the empty report are put into
  // its context. initReportDef returns 1 on success, unlike addReportColumn, which returns 0.
  void SetUp() override {
    ReportHost::SetUp();
    appendSome();
    ASSERT_EQ(initReportDef(&dbContext().report), 1);  // no columns yet
    // Fixed measures make the expected rectangles computable: a column 10 characters wide is 10 *
    // 120 = 1200 units.
    layoutState().charWidth = 120;
    layoutState().lineHeight = 240;
    // The date order is shared by the whole process and a test changes it, so it is saved here and
    // put back in TearDown.
    intl_ = _ITGETSYSINTL()->iDate;
  }
  void TearDown() override {
    _ITGETSYSINTL()->iDate = intl_;
    ReportHost::TearDown();
  }
  // The null column asks the dialog for a new one; an existing column is passed when one is
  // edited. The placing rectangle is an empty one at (370, 200), off the grid on purpose so that
  // snapping shows.
  int runNew(bool footer, Answer a) {
    answers().push_back(std::move(a));
    layoutState().placingRect = RECT{370, 200, 370, 200};
    return runReportFieldDialog(host_, nullptr, footer);
  }

  struct Entry {
    bool footer;
    const char* formula;
    int formatPosition;  // -1 leaves the format as it is
    const char* width;
  };
  // The focus stays 0 when the dialog accepted the entry and closed, and otherwise holds the
  // control that a refusal put it on.
  struct Outcome {
    int result = -1;
    std::string complaint;
    int focus = 0;
  };
  // Fills in one entry, presses Enter and reports what came of it. The width is typed after the
  // format is picked, because picking a date format overwrites the width.
  Outcome enter(const Entry& e) {
    Outcome out;
    out.result = runNew(e.footer, [&](HWND d) {
      typeInto(d, IDC_COLUMN_FORMULA, e.formula);
      if (e.formatPosition >= 0) pick(d, 'O', e.formatPosition);
      typeInto(d, IDC_COLUMN_WIDTH, e.width);
      // Queued for a refusal that may not come. It has to be there before Enter, since the message
      // box opens inside that press.
      answers().push_back([&](HWND box) {
        out.complaint = dialogTexts(box);
        EndDialog(box, IDOK);
      });
      press(d, VK_RETURN);
      // A dialog still visible after Enter has refused the entry, so Escape must close it. If it
      // was accepted, no box used the queued answer, and the answer is dropped so that it can't
      // reply to a later dialog.
      if (IsWindow(d) && IsWindowVisible(d)) {
        out.focus = GetDlgCtrlID(GetFocus());
        press(d, VK_ESCAPE);
      } else {
        answers().clear();
      }
    });
    return out;
  }
  int16_t intl_ = 0;
};

TEST_F(ReportFieldDialog, QuickDefineTakesTheFieldsTypeUnderBothDateOrders) {
  // iDate 0 is month first and 1 is day first. Quick Define follows the setting, so BORN gets tag
  // 14 under the first and 22 under the second.
  for (int iDate : {0, 1}) {
    _ITGETSYSINTL()->iDate = int16_t(iDate);
    std::vector<Shown> seen;
    std::vector<std::string> listed;
    runNew(false, [&](HWND d) {
      const Shown fresh = shownIn(d);
      EXPECT_EQ(fresh.tag, 0);
      EXPECT_EQ(fresh.width, "1");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_COLUMN_DELETE)));
      EXPECT_EQ(SendDlgItemMessage(d, IDC_COLUMN_FORMAT, LB_GETCOUNT, 0, 0), kColumnFormatCount);
      // Each pick replaces the formula, format and width of the one before, so the controls are
      // read after every pick and not once at the end.
      for (int i = 0; i < 5; ++i) {
        pick(d, 'Q', i);
        seen.push_back(shownIn(d));
      }
      press(d, VK_ESCAPE);
    });
    const int dateTag = iDate == 1 ? 22 : 14;
    const std::vector<std::pair<std::string, int>> expected = {
        {"NAME", 0}, {"AMOUNT", 1}, {"BORN", dateTag}, {"PAID", 30}, {"NOTES", 32}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].formula, expected[i].first) << iDate;
      EXPECT_EQ(seen[i].tag, expected[i].second) << expected[i].first << " iDate " << iDate;
    }
    EXPECT_EQ(seen[0].width, std::to_string(fieldDisplayWidth(findFieldByName("NAME"))));
    EXPECT_EQ(seen[1].width, std::to_string(fieldDisplayWidth(findFieldByName("AMOUNT"))));
    EXPECT_EQ(seen[2].width, "8");  // the date format's template, m/d/yy or d/m/yy
    EXPECT_EQ(seen[3].width, "1");
    EXPECT_EQ(seen[4].width, "10");
  }
  // A footer field offers numeric fields only.
  runNew(true, [&](HWND d) {
    // AMOUNT is the only numeric field among the five.
    EXPECT_EQ(SendDlgItemMessage(d, IDC_COLUMN_QUICK, CB_GETCOUNT, 0, 0), 1);
    pick(d, 'Q', 0);
    EXPECT_EQ(shownIn(d).formula, "AMOUNT");
    press(d, VK_ESCAPE);
  });
  // Escape ended every run above, so no column was added.
  EXPECT_EQ(dbContext().report.columnCount, 0);
}

TEST_F(ReportFieldDialog, ADateFormatPutsItsWidth) {
  runNew(false, [&](HWND d) {
    // columnFormatPosition turns a tag into the list position that pick needs. 17 characters hold
    // the longest such date: 30 September 1999 is 2 + 1 + 9 + 1 + 4.
    pick(d, 'O', columnFormatPosition(27));  // d mmmm yyyy
    EXPECT_EQ(shownIn(d).width, "17");
    pick(d, 'O', columnFormatPosition(1));  // not a date: the width stays
    EXPECT_EQ(shownIn(d).width, "17");
    press(d, VK_ESCAPE);
  });
}

TEST_F(ReportFieldDialog, RefusalsKeepTheDialogAndLeaveNoColumn) {
  struct Case {
    Entry entry;
    const char* complaint;
    int focus;
  };
  // In order: a text field in a footer, a date format on a number, a memo in a formula, a formula
  // that ends in an operator, then three widths that are refused: zero, 101 and blank. The focus
  // lands on the control at fault.
  const Case cases[] = {
      {{true, "NAME", 0, "5"}, "Invalid Format For Selected Definition.", IDC_COLUMN_FORMAT},
      {{false, "AMOUNT", columnFormatPosition(22), "8"}, "Invalid Format For Selected Definition.", IDC_COLUMN_FORMAT},
      {{false, "AMOUNT+NOTES", 1, "8"}, "Memo Fields May Not Be Used in a Formula.", IDC_COLUMN_FORMULA},
      {{false, "AMOUNT+", 1, "8"}, "Invalid Field Definition. Please Try Again.", IDC_COLUMN_FORMULA},
      {{false, "AMOUNT", 1, "0"}, "", IDC_COLUMN_WIDTH},
      {{false, "AMOUNT", 1, "101"}, "", IDC_COLUMN_WIDTH},
      {{false, "AMOUNT", 1, ""}, "", IDC_COLUMN_WIDTH},
  };
  for (const Case& k : cases) {
    const Outcome out = enter(k.entry);
    EXPECT_EQ(out.result, 0) << k.entry.formula;
    EXPECT_NE(out.complaint, "") << k.entry.formula << " width " << k.entry.width;
    EXPECT_NE(out.complaint.find(k.complaint), std::string::npos) << out.complaint;
    EXPECT_EQ(out.focus, k.focus) << k.entry.formula << " width " << k.entry.width;
    EXPECT_EQ(dbContext().report.columnCount, 0);
    // Checked as well because the first case is a footer field, and a refusal must not leave it
    // counted.
    EXPECT_EQ(dbContext().report.footerFieldCount, 0);
  }
}

TEST_F(ReportFieldDialog, AcceptedColumnsAreAddedAtThePlacingPointSnapped) {
  const Outcome money = enter({false, "AMOUNT", columnFormatPosition(35), "9"});
  EXPECT_EQ(money.result, 1);
  EXPECT_EQ(money.complaint, "");
  const Outcome total = enter({true, "AMOUNT*2", columnFormatPosition(10), "12"});
  EXPECT_EQ(total.result, 1);
  REPORTDEF& r = dbContext().report;
  EXPECT_EQ(r.columnCount, 2);
  EXPECT_EQ(r.footerFieldCount, 1);
  COLUMNOBJ* body = nullptr;
  COLUMNOBJ* footer = nullptr;
  // The conditional picks which pointer to assign, so the two columns are told apart by their
  // footer flag and not by their order in the list.
  for (COLUMNOBJ* c = firstReportColumn(&r); c; c = nextReportColumn(c)) (c->footer ? footer : body) = c;
  ASSERT_NE(body, nullptr);
  ASSERT_NE(footer, nullptr);
  EXPECT_EQ(columnFormula(body), "AMOUNT");
  EXPECT_EQ(int(body->format), 35);
  EXPECT_EQ(int(body->width), 9);
  // (370, 200) snaps to (360, 360) on the half-inch grid; the width is (9 + 1) characters.
  EXPECT_EQ(show(RECT(body->rect)), show(RECT{360, 360, 360 + 10 * 120, 360 + 120 + 240 + 1}));
  EXPECT_EQ(columnFormula(footer), "AMOUNT*2");
  EXPECT_EQ(int(footer->format), 10);
  // The new column is the layout's target.
  EXPECT_EQ(objectColumn(layoutState().target), footer);
}

TEST_F(ReportFieldDialog, AnExistingColumnChangesKeepsItsOldSelfOnCancelAndGoesOnDelete) {
  REPORTDEF& r = dbContext().report;
  // It is 480 wide, while a width of 6 would size it to (6 + 1) * 120 = 840. A Cancel that
  // recalculated the rectangle instead of restoring it would therefore show.
  const RECT at{720, 720, 1200, 1080};
  ASSERT_EQ(addReportColumn(&r, "AMOUNT", 0, 1, 6, &at, 1), 0);
  // addReportColumn leaves this count to its caller. Without it the delete at the end would have
  // nothing to count down.
  r.footerFieldCount = 1;
  COLUMNOBJ* column = firstReportColumn(&r);
  auto edit = [&](Answer a) {
    answers().push_back(std::move(a));
    return runReportFieldDialog(host_, column, true);
  };
  // Cancel after changes: the column as it was.
  EXPECT_EQ(edit([&](HWND d) {
              const Shown s = shownIn(d);
              EXPECT_EQ(s.formula, "AMOUNT");
              EXPECT_EQ(s.width, "6");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_COLUMN_DELETE)));
              // Cancel comes after a refused OK, so the old values must survive an attempt to
              // apply the new ones as well as the typing.
              typeInto(d, IDC_COLUMN_FORMULA, "AMOUNT+NOTES");
              typeInto(d, IDC_COLUMN_WIDTH, "20");
              answers().push_back([](HWND box) { EndDialog(box, IDOK); });  // 336
              press(d, VK_RETURN);
              press(d, VK_ESCAPE);
            }),
            0);
  EXPECT_EQ(columnFormula(column), "AMOUNT");
  EXPECT_EQ(int(column->width), 6);
  EXPECT_EQ(show(RECT(column->rect)), show(at));
  // OK: the new values, the rectangle sized to the width.
  EXPECT_EQ(edit([&](HWND d) {
              typeInto(d, IDC_COLUMN_WIDTH, "12");
              // The third item of the justification list is stored as the value 2.
              pick(d, 'J', 2);
              press(d, VK_RETURN);
            }),
            1);
  EXPECT_EQ(int(column->width), 12);
  EXPECT_EQ(int(column->justification), 2);
  // The top left corner stays at (720, 720) and the right edge becomes 720 + 1560 = 2280.
  EXPECT_EQ(show(RECT(column->rect)), show(RECT{720, 720, 720 + 13 * 120, 720 + 120 + 240 + 1}));
  // Delete: gone, and the footer fields counted down.
  layoutState().editListIndex = 3;
  // Delete closes the dialog without a question, so no further answer is queued. The column has
  // left the report, and the test doesn't touch its pointer again.
  EXPECT_EQ(edit([&](HWND d) { press(d, 'D', W16_MOD_ALT); }), 1);
  EXPECT_EQ(r.columnCount, 0);
  EXPECT_EQ(r.footerFieldCount, 0);
  EXPECT_EQ(layoutState().editListIndex, -1);
}

TEST_F(ReportFieldDialog, TheWidthTakesDigitsOnly) {
  runNew(false, [&](HWND d) {
    typeInto(d, IDC_COLUMN_WIDTH, "1a2-");
    EXPECT_EQ(shownIn(d).width, "12");
    // The field stops at three digits, so the 4 and the 5 are dropped.
    typeInto(d, IDC_COLUMN_WIDTH, "12345");
    EXPECT_EQ(shownIn(d).width, "123");
    press(d, VK_ESCAPE);
  });
}

}  // namespace
}  // namespace design_test

