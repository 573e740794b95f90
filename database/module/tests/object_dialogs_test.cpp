// The object dialogs over the hosted design window: Define Text (OK, empty, Delete,
// widening), Edit (its lists, captions and empty messages), Position (its limits per kind)
// and Grids and Rulers (grid values, rulers made and closed, help).
#include "design_host.h"

#include <string>
#include <vector>

#include "layout_design_ids.h"
#include "report_file.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// Adds to the hosted design window what these tests share. A test queues one handler in answers()
// for each dialog before it opens, and the handler then works the dialog by keys as a user would.
class ObjectDialogs : public DesignHost {
 protected:
  void addText(const char* text, RECT rect) {
    ASSERT_EQ(addTextObject(formTextHead(), &dbContext().textObjects, text, rect, 0, 0), 0);
  }
  // Returns the texts in the order of the list, which is their order on the form and not the order
  // in which they were added.
  std::vector<std::string> formTexts() {
    std::vector<std::string> out;
    for (TEXTOBJ* t = firstTextObject(formTextHead()); t; t = nextTextObject(t)) out.emplace_back(textOf(t));
    return out;
  }
};

std::vector<std::string> listItems(HWND list) {
  std::vector<std::string> items;
  const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[300] = {};
    SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    items.emplace_back(text);
  }
  return items;
}

TEST_F(ObjectDialogs, DefineTextCreatesChangesAndDeletes) {
  // An empty text and OK create nothing.
  answers().push_back([](HWND d) { press(d, VK_RETURN); });
  // Return on an empty text ends the whole creation: no Position dialog follows, so one queued
  // answer is enough.
  createObjectFromMenu(designer_, kKindFormText);
  EXPECT_TRUE(formTexts().empty());

  // From the menu: Define Text, then Position, both by keys.
  answers().push_back([](HWND d) {
    // A text that does not exist yet cannot be deleted; the button becomes available once an
    // existing one is edited.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_DELETE)));
    type(d, "Customer");
    press(d, VK_RETURN);
  });
  answers().push_back([](HWND d) {
    EXPECT_EQ(windowText(d), "Position");
    typeInto(d, IDC_POS_HORIZONTAL, "1");
    typeInto(d, IDC_POS_VERTICAL, "0.5");
    press(d, VK_RETURN);
  });
  createObjectFromMenu(designer_, kKindFormText);
  ASSERT_EQ(formTexts(), (std::vector<std::string>{"Customer"}));
  TEXTOBJ* t = firstTextObject(formTextHead());
  const LayoutEditState& s = layoutState();
  // Positions are typed in inches and kept in twips, 1440 to the inch: 1 gives 1440 and 0.5 gives
  // 720.
  EXPECT_EQ(t->rect.left, 1440);
  EXPECT_EQ(t->rect.top, 720);
  // Customer has 8 letters and the new object is one character wider. Widening an existing object,
  // as below, allows two more characters instead.
  EXPECT_EQ(t->rect.right - t->rect.left, 9 * s.charWidth);
  EXPECT_EQ(dbContext().textObjects, 1);

  // A longer text widens the object to the text's length in its rows.
  answers().push_back([](HWND d) {
    EXPECT_EQ(windowText(GetDlgItem(d, IDC_TEXT_EDIT)), "Customer");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_DELETE)));
    typeInto(d, IDC_TEXT_EDIT, "Customer number");
    press(d, VK_RETURN);
  });
  editTextObject(designer_, t);
  // The object is fetched again, so that the checks do not depend on the pointer from before the
  // edit staying valid.
  t = firstTextObject(formTextHead());
  EXPECT_EQ(textOf(t), "Customer number");
  EXPECT_EQ(t->rect.right - t->rect.left, (15 + 2) * s.charWidth);

  // Delete removes it and its count.
  answers().push_back([](HWND d) { press(d, 'D', W16_MOD_ALT); });
  editTextObject(designer_, t);
  EXPECT_TRUE(formTexts().empty());
  EXPECT_EQ(dbContext().textObjects, 0);
}

// The dialog returns 0 when there was nothing to edit or it was left by Escape, and 1 when it
// ended with Done or with the deletion of its last object.
TEST_F(ObjectDialogs, EditListsTheObjectsOfItsKindOrSaysThereAreNone) {
  // Nothing to edit: the message of the kind, and no dialog.
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFormText), 0);
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFormField), 0);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("There Are No Text Objects to Edit."), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[1].find("There Are No Fields to Edit."), std::string::npos) << messages()[1];

  // Added first but placed lower, with its top at 1080 against 360, so that a list in order of
  // adding would differ from one in form order.
  addText("Second", RECT{360, 1080, 2000, 1440});
  addText("First", RECT{360, 360, 2000, 720});
  ASSERT_EQ(addField(kCharacter, "NAME", "", 10, RECT{2880, 360, 4200, 720}, 0), 0);
  ASSERT_EQ(addField(kMemo, "NOTES", "", 10, RECT{360, 2160, 3000, 3000}, 0), 0);
  std::string caption;
  std::vector<std::string> items;
  answers().push_back([&](HWND d) {
    caption = windowText(d);
    items = listItems(GetDlgItem(d, IDC_OBJECT_LIST));
    press(d, VK_RETURN);  // Done
  });
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFormText), 1);
  EXPECT_EQ(caption, "Edit Text");
  EXPECT_EQ(items, (std::vector<std::string>{"First", "Second"}));  // form order

  // Fields by name; Edit Definition on the memo field opens Define Field for it.
  std::string defined;
  answers().push_back([&](HWND d) {
    caption = windowText(d);
    items = listItems(GetDlgItem(d, IDC_OBJECT_LIST));
    // The first line is chosen when the dialog opens, so one press of the down key moves from NAME
    // to NOTES.
    SetFocus(GetDlgItem(d, IDC_OBJECT_LIST));
    press(d, VK_DOWN);
    // The handler for the inner dialog is queued before the key that opens it. That key press
    // returns only after Define Field has closed, so the Escape after it goes to the Edit dialog.
    answers().push_back([&](HWND f) {
      defined = windowText(GetDlgItem(f, IDC_FIELD_NAME)) + " " + windowText(GetDlgItem(f, IDC_FIELD_DECIMALS_LABEL));
      press(f, VK_ESCAPE);
    });
    press(d, 'D', W16_MOD_ALT);
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFormField), 0);
  EXPECT_EQ(caption, "Edit Field");
  EXPECT_EQ(items, (std::vector<std::string>{"NAME", "NOTES"}));
  // For a memo field the label beside the decimals box reads Lines, which shows that the dialog
  // was opened for NOTES and not for NAME.
  EXPECT_EQ(defined, "NOTES Lines");

  // Edit Position moves the chosen text; the list follows the new order.
  answers().push_back([&](HWND d) {
    answers().push_back([](HWND p) {
      // 2 inches are 2880 twips, below the 1080 of Second, so the moved text changes places with
      // it.
      typeInto(p, IDC_POS_VERTICAL, "2");
      press(p, VK_RETURN);
    });
    press(d, 'P', W16_MOD_ALT);  // "First", the chosen one
    // Read while the dialog is still open, to show that the list is filled anew after a move and
    // not only when the dialog starts.
    items = listItems(GetDlgItem(d, IDC_OBJECT_LIST));
    press(d, VK_RETURN);
  });
  runEditObjectDialog(designer_, kKindFormText);
  EXPECT_EQ(items, (std::vector<std::string>{"Second", "First"}));
  // Deleting the last text through Edit Definition ends the dialog.
  answers().push_back([&](HWND d) {
    // Two deletions, each with its handler queued just ahead. No key closes the Edit dialog
    // afterwards: with the list empty it ends by itself.
    answers().push_back([](HWND t) { press(t, 'D', W16_MOD_ALT); });
    press(d, 'D', W16_MOD_ALT);
    answers().push_back([](HWND t) { press(t, 'D', W16_MOD_ALT); });
    press(d, 'D', W16_MOD_ALT);
  });
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFormText), 1);
  EXPECT_EQ(firstTextObject(formTextHead()), nullptr);
}

// Body, header and footer texts share one list and one count. The last two arguments of
// addTextObject mark header and footer, and each kind must list only its own.
TEST_F(ObjectDialogs, EditOfReportKindsListsTheirTextsAndColumns) {
  REPORTDEF& report = dbContext().report;
  ASSERT_EQ(initReportDef(&report), 1);
  const MEMHANDLE head = reportTextHead(&report);
  ASSERT_EQ(addTextObject(head, &report.textCount, "Body", RECT{0, 0, 900, 300}, 0, 0), 0);
  ASSERT_EQ(addTextObject(head, &report.textCount, "Head", RECT{0, 0, 900, 300}, 1, 0), 0);
  ASSERT_EQ(addTextObject(head, &report.textCount, "Foot", RECT{0, 0, 900, 300}, 0, 1), 0);
  struct Case {
    int kind;
    const char* caption;
    std::vector<std::string> items;
  };
  const Case cases[] = {{kKindReportText, "Edit Text", {"Body"}},
                        {kKindHeaderText, "Edit Header", {"Head"}},
                        {kKindFooterText, "Edit Footer Text", {"Foot"}}};
  for (const Case& c : cases) {
    std::string caption;
    std::vector<std::string> items;
    answers().push_back([&](HWND d) {
      caption = windowText(d);
      items = listItems(GetDlgItem(d, IDC_OBJECT_LIST));
      press(d, VK_RETURN);
    });
    runEditObjectDialog(designer_, c.kind);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(items, c.items);
  }
  // The report has texts but no columns, so the field kinds only give their message, worded
  // differently for the footer.
  EXPECT_EQ(runEditObjectDialog(designer_, kKindReportField), 0);
  EXPECT_EQ(runEditObjectDialog(designer_, kKindFooterField), 0);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("There Are No Fields to Edit."), std::string::npos);
  EXPECT_NE(messages()[1].find("There Are No Footer Fields to Edit."), std::string::npos);
  freeReportObjects(&report);
}

TEST_F(ObjectDialogs, PositionLimitsFollowTheKindAndTheReportPage) {
  REPORTDEF r{};
  r.pageWidth = 12240;
  r.pageHeight = 15840;
  r.leftMargin = 720;
  r.rightMargin = 1080;
  r.topMargin = 1440;
  r.bottomMargin = 360;
  struct Case {
    int kind;
    PositionLimits limits;
  };
  // What the margins leave of the page: 10440 twips across and 14040 down. For the form kinds the
  // vertical limit is a further inch less, 12600.
  const int across = 12240 - 720 - 1080, down = 15840 - 1440 - 360;
  const Case cases[] = {
      {kKindFormText, {across, down - 1440, across, 12960}},
      {kKindFormField, {across, down - 1440, 12240, 15840}},  // its size is kept anyway
      {kKindMemoField, {across, down - 1440, across, 12960}},
      {kKindReportText, {across, 15840, 12240, 15840}},
      {kKindReportField, {across, 15840, 12240, 15840}},
      {kKindHeaderText, {across, 720, 12240, 15840}},
      {kKindFooterText, {across, 720, 12240, 15840}},
      {kKindFooterField, {across, 720, 12240, 15840}},
  };
  for (const Case& c : cases) {
    const PositionLimits l = positionLimits(c.kind, r);
    EXPECT_EQ(l.horizontal, c.limits.horizontal) << c.kind;
    EXPECT_EQ(l.vertical, c.limits.vertical) << c.kind;
    EXPECT_EQ(l.width, c.limits.width) << c.kind;
    EXPECT_EQ(l.height, c.limits.height) << c.kind;
  }
  // Margins that leave nothing: the page's own size instead.
  r.leftMargin = 6120;
  r.rightMargin = 6120;
  // 12240 less two margins of 6120 leaves 0, which would allow no position but the left edge.
  EXPECT_EQ(positionLimits(kKindFormText, r).horizontal, 12240);
}

TEST_F(ObjectDialogs, PositionRefusesAValueBeyondItsLimitAndKeepsAFieldsSize) {
  ASSERT_EQ(addField(kCharacter, "NAME", "", 10, RECT{360, 360, 1680, 735}, 0), 0);
  // The Position dialog works on the object held in the layout state. Here it is set directly, as
  // no menu or mouse action has chosen one.
  layoutState().target = fieldObjectRef(findFieldByName("NAME"));
  std::string complaint;
  std::vector<bool> enabled;
  answers().push_back([&](HWND d) {
    // A field's size is not changed in this dialog, so both size boxes and their group must be
    // disabled; text objects are not held to this.
    for (int id : {IDC_POS_WIDTH, IDC_POS_HEIGHT, IDC_POS_SIZE_GROUP}) enabled.push_back(IsWindowEnabled(GetDlgItem(d, id)));
    EXPECT_EQ(windowText(GetDlgItem(d, IDC_POS_HORIZONTAL)), "0.2500in");
    typeInto(d, IDC_POS_HORIZONTAL, "20");  // beyond the page
    // Queued before Return is pressed, because the complaint opens inside that key press and must
    // be answered for it to come back.
    answers().push_back([&](HWND box) {
      complaint = dialogTexts(box);
      EndDialog(box, IDOK);
    });
    press(d, VK_RETURN);
    // The refusal leaves the dialog open, so the same handler can correct the value and press
    // Return again.
    EXPECT_TRUE(IsWindowVisible(d));
    typeInto(d, IDC_POS_HORIZONTAL, "2");
    press(d, VK_RETURN);
  });
  EXPECT_EQ(runPositionDialog(designer_), 1);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(complaint.empty());
  const RECT r = findFieldByName("NAME")->rect;
  // 2 inches are 2880 twips. The width stays 1680 - 360 = 1320 and the height 735 - 360 = 375, so
  // the right and bottom edges have moved along with the corner.
  EXPECT_EQ(r.left, 2880);
  EXPECT_EQ(r.top, 360);
  EXPECT_EQ(r.right - r.left, 1320);
  EXPECT_EQ(r.bottom - r.top, 375);
}

TEST_F(ObjectDialogs, GridsAndRulersSetsTheGridAndMakesAndClosesRulers) {
  GridSettings& g = gridSettings();
  std::vector<std::string> shown;
  answers().push_back([&](HWND d) {
    shown = {windowText(GetDlgItem(d, IDC_HORIZONTAL_GRID)), windowText(GetDlgItem(d, IDC_VERTICAL_GRID))};
    // The help context belongs to the dialog only while it runs; it is back at 5000 once the
    // dialog has returned.
    EXPECT_EQ(moduleState().help_context, 5041u);
    clickItem(d, IDC_HELP_BUTTON);
    typeInto(d, IDC_HORIZONTAL_GRID, "0.5");
    typeInto(d, IDC_VERTICAL_GRID, "0");
    // Each key toggles its check box. Both rulers start switched off, so one press turns them on,
    // and a press in a later run turns one off again.
    press(d, 'Z', W16_MOD_ALT);  // Horizontal Ruler on
    press(d, 'T', W16_MOD_ALT);  // Vertical Ruler on
    press(d, VK_RETURN);
  });
  EXPECT_EQ(runGridRulerDialog(designer_), 1);
  EXPECT_EQ(moduleState().help_context, 5000u);
  EXPECT_EQ(shown, (std::vector<std::string>{"0.2500in", "0.2500in"}));
  // The grid is typed in inches and kept in twips: 0.5 becomes 720, and 0 is accepted as a value.
  EXPECT_EQ(g.horizontal, 720);
  EXPECT_EQ(g.vertical, 0);
  EXPECT_TRUE(g.horizontalRuler);
  EXPECT_TRUE(g.verticalRuler);
  ASSERT_EQ(helpRequests().size(), 1u);
  EXPECT_EQ(helpRequests()[0].first, 1u);
  EXPECT_EQ(helpRequests()[0].second, 5041);

  // The dialog only records which rulers are wanted. This call makes or closes their windows, so
  // it must follow each accepted dialog before the windows are checked.
  applyRulerSettings(host_);
  pump();
  ASSERT_NE(horizontalRuler(), 0);
  ASSERT_NE(verticalRuler(), 0);
  EXPECT_EQ(GetDlgCtrlID(horizontalRuler()), 13);
  EXPECT_EQ(GetDlgCtrlID(verticalRuler()), 14);
  // The designer gives way to the rulers.
  RECT d{}, h{}, v{};
  GetWindowRect(designer_, &d);
  GetWindowRect(horizontalRuler(), &h);
  GetWindowRect(verticalRuler(), &v);
  EXPECT_EQ(d.top, h.bottom);
  EXPECT_EQ(d.left, v.right);

  // A refused grid keeps its value; the dialog still ends. The vertical ruler goes.
  answers().push_back([&](HWND d) {
    typeInto(d, IDC_HORIZONTAL_GRID, "99");
    press(d, 'T', W16_MOD_ALT);
    press(d, VK_RETURN);
  });
  // Although 99 is refused with a message, the dialog returns 1, and the ruler change made in the
  // same run takes effect.
  EXPECT_EQ(runGridRulerDialog(designer_), 1);
  EXPECT_EQ(g.horizontal, 720);
  EXPECT_FALSE(g.verticalRuler);
  EXPECT_EQ(messages().size(), 1u);  // the refusal
  applyRulerSettings(host_);
  pump();
  EXPECT_NE(horizontalRuler(), 0);
  EXPECT_EQ(verticalRuler(), 0);
  // Cancel changes nothing.
  answers().push_back([](HWND d) {
    press(d, 'Z', W16_MOD_ALT);
    press(d, VK_ESCAPE);
  });
  EXPECT_EQ(runGridRulerDialog(designer_), 0);
  EXPECT_TRUE(g.horizontalRuler);
  // The rulers close with the design window.
  DestroyWindow(designer_);
  // Clears the fixture's handle, so that nothing uses the destroyed window afterwards.
  designer_ = 0;
  EXPECT_EQ(horizontalRuler(), 0);
}

TEST_F(ObjectDialogs, ReportObjectsShareSelectionAndPositioning) {
  REPORTDEF& report = dbContext().report;
  ASSERT_EQ(initReportDef(&report), 1);
  ASSERT_EQ(addField(kCharacter, "NAME", "", 10, RECT{0, 0, 1300, 375}, 0), 0);
  // The two columns do not overlap: the click at y 700 falls only in the first and the one at y
  // 1600 only in the second.
  const RECT memo{360, 360, 2160, 1080}, plain{360, 1440, 2160, 1800};
  ASSERT_EQ(addReportColumn(&report, "NAME", 0, kFormatMemo, 10, &memo, 0), 0);
  ASSERT_EQ(addReportColumn(&report, "NAME", 0, 0, 10, &plain, 0), 0);
  LayoutEditState& s = layoutState();
  s.pane = kKindReportText;
  // A memo column gets handles; any other column moves at once.
  layoutButtonDown(designer_, POINT{1000, 700});
  EXPECT_EQ(s.selected.kind, kKindReportField);
  EXPECT_EQ(s.dragState, kDragSelected);
  layoutButtonUp(designer_, POINT{1000, 700});
  layoutButtonDown(designer_, POINT{1000, 1600});
  EXPECT_EQ(s.dragState, kDragMoving);
  layoutMouseMove(designer_, POINT{1400, 1600});
  layoutButtonUp(designer_, POINT{1400, 1600});
  COLUMNOBJ* second = nextReportColumn(firstReportColumn(&report));
  ASSERT_NE(second, nullptr);
  const RECT r = second->rect;
  // The left edge goes from 360 to 760 and snaps to 720, a multiple of 360; the top does not
  // change because the mouse moved only sideways.
  EXPECT_EQ(r.left, 720);  // 400 twips right, snapped
  EXPECT_EQ(r.top, 1440);
  s.pane = kKindFormText;

  // A body text from the menu starts where the last one was positioned.
  for (const char* text : {"One", "Two"}) {
    answers().push_back([text](HWND d) {
      type(d, text);
      press(d, VK_RETURN);
    });
    // The first text gets its position typed in. For the second nothing is typed, and the dialog
    // must already show the 2 and 1 inches of the first.
    answers().push_back([text](HWND d) {
      if (std::string(text) == "One") {
        typeInto(d, IDC_POS_HORIZONTAL, "2");
        typeInto(d, IDC_POS_VERTICAL, "1");
      } else {
        EXPECT_EQ(windowText(GetDlgItem(d, IDC_POS_HORIZONTAL)), "2.0000in");
        EXPECT_EQ(windowText(GetDlgItem(d, IDC_POS_VERTICAL)), "1.0000in");
      }
      press(d, VK_RETURN);
    });
    createObjectFromMenu(designer_, kKindReportText);
  }
  // Both texts are counted in the report and not among the form's texts, and are released with its
  // other objects below.
  EXPECT_EQ(report.textCount, 2);
  freeReportObjects(&report);
}

}  // namespace
}  // namespace design_test

