// The form design window in a test window, driven by the host's mouse and keys: placing
// with the tools, selecting, moving and resizing, double clicks, scrolling and paging.
#include "design_host.h"

#include <string>
#include <vector>

#include "design_window.h"
#include "layout_design_ids.h"

using namespace kvdbmn;

namespace design_test {
namespace {

// Host input goes in at one end and the form's model, layout state, mouse capture and class cursor
// are read at the other. A dialog is modal, so its answer has to be queued before the click or key
// that opens it, and it runs inside that call. Tests give positions in twips and turn them into
// client pixels with pixelsOf or middleOf before clicking. Objects put straight into the model
// need a repaint before the screen shows them.
class DesignWindow : public DesignHost {
 protected:
  // A form text at rect (document twips), straight into the model.
  TEXTOBJ* addText(const char* text, RECT rect) {
    // A non-fatal check, because the fatal ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(addTextObject(formTextHead(), &dbContext().textObjects, text, rect, 0, 0), 0);
    repaint();
    // The insert gives back a status, not the object, so the new text is looked up by position,
    // one twip inside its top left corner.
    return textObjectAt(formTextHead(), POINT{int16_t(rect.left + 1), int16_t(rect.top + 1)}, 0);
  }
  // The client pixel at the middle of a document rectangle.
  POINT middleOf(const RECT& r) const {
    // toWindow takes the scroll position into account before the change to pixels. The middle
    // keeps clear of the handles near the corners, so a press there selects or moves and does not
    // resize.
    const RECT w = toWindow(r, true);
    return pixelsOf((w.left + w.right) / 2, (w.top + w.bottom) / 2);
  }
};

// The tool's cursor is set on the window class, so it can be read back from there without moving
// the mouse.
HCURSOR classCursor(HWND window) { return HCURSOR(GetClassWord(window, GCW_HCURSOR)); }

TEST_F(DesignWindow, TheTextToolPlacesATextWhereTheButtonIsReleased) {
  beginPlacement(kKindFormText);
  EXPECT_EQ(classCursor(designer_), LoadCursor(0, IDC_IBEAM));
  EXPECT_EQ(GetCapture(), designer_);
  EXPECT_EQ(GetFocus(), designer_);
  std::string caption;
  answers().push_back([&](HWND d) {
    caption = windowText(d);
    type(d, "Name:");
    press(d, VK_RETURN);
  });
  // Release at 1000, 1100 twips: the text's top left snaps to the 360-twip grid.
  const POINT at = pixelsOf(1000, 1100);
  click(at.x, at.y);
  EXPECT_EQ(caption, "Define Text");
  EXPECT_EQ(classCursor(designer_), LoadCursor(0, IDC_ARROW));
  EXPECT_EQ(GetCapture(), 0);
  TEXTOBJ* t = firstTextObject(formTextHead());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(textOf(t), "Name:");
  // Traced: 1000 / 360 is 2.78 and 1100 / 360 is 3.06. Both round to 3 steps, and 3 * 360 is 1080.
  EXPECT_EQ(t->rect.left, 1080);
  EXPECT_EQ(t->rect.top, 1080);
  const LayoutEditState& s = layoutState();
  EXPECT_EQ(t->rect.right - t->rect.left, s.charWidth * 6);  // length + 1 characters
  EXPECT_EQ(t->rect.bottom - t->rect.top, s.lineHeight + s.lineHeight / 2 + 1);
  EXPECT_EQ(dbContext().textObjects, 1);
}

TEST_F(DesignWindow, TheFieldToolPlacesAFieldThroughDefineField) {
  beginPlacement(kKindFormField);
  EXPECT_EQ(classCursor(designer_), LoadCursor(0, IDC_CROSS));
  answers().push_back([&](HWND d) {
    EXPECT_EQ(windowText(d), "Define Field");
    typeInto(d, IDC_FIELD_NAME, "city");
    press(d, VK_RETURN);
  });
  const POINT at = pixelsOf(2000, 700);
  click(at.x, at.y);
  ASSERT_EQ(dbContext().fields, 1);
  FIELDOBJ* f = firstFieldObject();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fieldName(fieldDef(f->fieldNumber)), "CITY");
  // The answer types nothing but a name, so type C and width 10 are what the dialog offers for a
  // new field.
  EXPECT_EQ(fieldDef(0)->type, 'C');
  EXPECT_EQ(fieldDef(0)->width, 10);
  const RECT r = f->rect;
  // 2000 / 360 is 5.56, rounded to 6 steps or 2160; 700 / 360 is 1.94, rounded to 2 steps or 720.
  // The width below is the 10 characters of the field plus one.
  EXPECT_EQ(r.left, 2160);
  EXPECT_EQ(r.top, 720);
  EXPECT_EQ(r.right - r.left, 11 * layoutState().charWidth);
}

TEST_F(DesignWindow, RightButtonOrEscapeBeforeThePressCancelsPlacing) {
  // The first round cancels a field with the right button, the second a text with Escape. The two
  // checks after the loop therefore cover one tool each.
  for (bool escape : {false, true}) {
    beginPlacement(escape ? kKindFormText : kKindFormField);
    ASSERT_EQ(GetCapture(), designer_);
    if (escape) key(VK_ESCAPE);
    else click(100, 100, 2);
    EXPECT_EQ(layoutState().placingKind, 0) << escape;
    EXPECT_EQ(GetCapture(), 0) << escape;
    EXPECT_EQ(classCursor(designer_), LoadCursor(0, IDC_ARROW)) << escape;
    click(100, 100);  // a later press places nothing
  }
  EXPECT_EQ(firstTextObject(formTextHead()), nullptr);
  EXPECT_EQ(dbContext().fields, 0);
}

TEST_F(DesignWindow, APressOutsideTheWindowWhilePlacingBeeps) {
  beginPlacement(kKindFormText);
  RECT c{};
  GetClientRect(designer_, &c);
  // The point lies 40 pixels right of the client area. The press still reaches the designer
  // because placing holds the mouse capture.
  const POINT outside = screenPoint(designer_, c.right + 40, 10);
  w16_host_click(outside.x, outside.y, 1);
  pump();
  EXPECT_EQ(w16_host_beep_count(), 1);
  EXPECT_EQ(layoutState().placingKind, kKindFormText);  // still placing
  // Placing is still on here, so the test ends it itself and does not leave the capture behind.
  cancelPlacement();
}

TEST_F(DesignWindow, MovingAnObjectSnapsItToTheGrid) {
  addText("Moved", RECT{720, 720, 2160, 1080});
  const POINT from = middleOf(RECT{720, 720, 2160, 1080});
  // About 1000 twips right and 400 down: the top left goes to the nearest grid point.
  const POINT by = pixelsOf(1000, 400);
  drag(from.x, from.y, from.x + by.x, from.y + by.y);
  TEXTOBJ* t = firstTextObject(formTextHead());
  ASSERT_NE(t, nullptr);
  // Traced: left 720 + 1000 = 1720, nearest grid point 1800; top 720 + 400 = 1120, nearest 1080.
  // The size of 1440 by 360 is kept, which gives right 3240 and bottom 1440.
  EXPECT_EQ(show(t->rect), show(RECT{1800, 1080, 3240, 1440}));
  EXPECT_EQ(layoutState().dragState, kDragIdle);
  EXPECT_EQ(GetCapture(), 0);
}

TEST_F(DesignWindow, ResizingWithAHandleSnapsTheMovedEdges) {
  const RECT r{720, 720, 2160, 1440};
  addText("Wide text", r);
  const POINT mid = middleOf(r);
  click(mid.x, mid.y);  // selected: handles shown
  EXPECT_NE(objectText(layoutState().selected), nullptr);
  // The bottom-right handle dragged 700 twips right and 500 down.
  const POINT corner = pixelsOf(2160 - 30, 1440 - 30);
  // The press point is 30 twips inside the corner, so that it falls on the handle and not on the
  // edge of the rectangle.
  const POINT by = pixelsOf(700, 500);
  drag(corner.x, corner.y, corner.x + by.x, corner.y + by.y);
  TEXTOBJ* t = firstTextObject(formTextHead());
  // Width and height snap to whole grid steps; the top left stays.
  EXPECT_EQ(t->rect.left, 720);
  EXPECT_EQ(t->rect.top, 720);
  EXPECT_EQ((t->rect.right - t->rect.left) % 360, 0) << show(t->rect);
  EXPECT_EQ((t->rect.bottom - t->rect.top) % 360, 0) << show(t->rect);
  // Traced: the width 1440 + 700 = 2140 rounds to 6 steps, 2160, so right is 720 + 2160 = 2880.
  // The height 720 + 500 = 1220 rounds to 3 steps, 1080, so bottom is 1800.
  EXPECT_EQ(t->rect.right, 2880) << show(t->rect);
  EXPECT_EQ(t->rect.bottom, 1800) << show(t->rect);
  // The top-left handle dragged past the opposite corner stops at the minimum size.
  gridSettings().horizontal = gridSettings().vertical = 0;
  // With both grid steps at zero nothing is snapped, so the minimum size shows unrounded: one
  // character wide and about one and a half lines high.
  const POINT mid2 = middleOf(t->rect);
  click(mid2.x, mid2.y);
  const POINT tl = pixelsOf(720 + 30, 720 + 30);
  const POINT far = pixelsOf(4000, 4000);
  drag(tl.x, tl.y, far.x, far.y);
  t = firstTextObject(formTextHead());
  const LayoutEditState& s = layoutState();
  EXPECT_EQ(t->rect.right - t->rect.left, s.charWidth) << show(t->rect);
  EXPECT_NEAR(t->rect.bottom - t->rect.top, s.lineHeight + s.lineHeight / 2 + pixelTwips(), 15)
      << show(t->rect);
}

TEST_F(DesignWindow, HandlesLeaveTheScreenAsItWasOnceRemoved) {
  const RECT r{720, 720, 2880, 1440};
  addText("Handles", r);
  // Taken after addText has repainted, so the picture already holds the text and a later
  // difference comes from the selection.
  const std::vector<DWORD> before = snapshot();
  const POINT mid = middleOf(r);
  click(mid.x, mid.y);
  EXPECT_NE(snapshot(), before);  // handles shown
  // A repaint keeps the handles where they are.
  const std::vector<DWORD> selected = snapshot();
  repaint();
  EXPECT_EQ(snapshot(), selected);
  const POINT empty = pixelsOf(5000, 5000);
  click(empty.x, empty.y);  // nothing there: the selection goes
  EXPECT_EQ(snapshot(), before);
  // A field that cannot be resized shows its frame while pressed, none once released.
  RECT fr{720, 2160, 2160, 2520};
  ASSERT_EQ(addField(kCharacter, "CODE", "", 10, fr, 0), 0);
  // addField changes the model without drawing, so the picture to compare with needs a repaint
  // first.
  repaint();
  const std::vector<DWORD> withField = snapshot();
  const POINT fm = middleOf(fr);
  const POINT p = screenPoint(designer_, fm.x, fm.y);
  w16_host_mouse_move(p.x, p.y);
  // Press and release are sent separately, since the frame exists just between them and click()
  // would do both.
  w16_host_mouse_button(p.x, p.y, 1, 1);
  pump();
  EXPECT_NE(snapshot(), withField);  // the inverted frame
  w16_host_mouse_button(p.x, p.y, 1, 0);
  pump();
  EXPECT_EQ(snapshot(), withField);
}

TEST_F(DesignWindow, DoubleClicksOpenTheDefinitionDialogs) {
  const RECT tr{720, 720, 2880, 1080};
  addText("Title", tr);
  const RECT fr{720, 1800, 2160, 2160};
  ASSERT_EQ(addField(kNumeric, "AMOUNT", "", 8, fr, 2), 0);
  repaint();
  std::vector<std::string> seen;
  answers().push_back([&](HWND d) {
    seen.push_back(windowText(d) + ":" + windowText(GetDlgItem(d, IDC_TEXT_EDIT)));
    press(d, VK_ESCAPE);
  });
  const POINT tm = middleOf(tr);
  doubleClick(tm.x, tm.y);
  answers().push_back([&](HWND d) {
    seen.push_back(windowText(d) + ":" + windowText(GetDlgItem(d, IDC_FIELD_NAME)) + ":" +
                   windowText(GetDlgItem(d, IDC_FIELD_SIZE)) + ":" + windowText(GetDlgItem(d, IDC_FIELD_DECIMALS)));
    press(d, VK_ESCAPE);
  });
  const POINT fm = middleOf(fr);
  doubleClick(fm.x, fm.y);
  // Comparing the whole list also checks the order and the number of dialogs: a double click that
  // opened none would leave an entry out.
  EXPECT_EQ(seen, (std::vector<std::string>{"Define Text:Title", "Define Field:AMOUNT:8:2"}));
}

TEST_F(DesignWindow, KeysScrollByCellsAndPagingStopsAtTheEnds) {
  const DesignCounts& n = designCounts();
  LayoutEditState& s = layoutState();
  // Without lines and columns outside the view the scroll range would be empty and the checks
  // below would prove nothing.
  ASSERT_GT(n.totalLines, n.visibleLines);
  ASSERT_GT(n.totalColumns, n.visibleColumns);
  SetFocus(designer_);
  key(VK_LEFT);
  key(VK_UP);
  EXPECT_EQ(s.hScroll, 0);  // nothing happens at the start
  EXPECT_EQ(s.vScroll, 0);
  key(VK_RIGHT);
  key(VK_DOWN);
  key(VK_DOWN);
  EXPECT_EQ(s.hScroll, 1);
  EXPECT_EQ(s.vScroll, 2);
  EXPECT_EQ(GetScrollPos(designer_, SB_VERT), 2);
  key(VK_PRIOR);
  EXPECT_EQ(s.vScroll, 0);  // paging up stops at 0
  for (int i = 0; i < 20; ++i) key(VK_NEXT);
  // The last position leaves the view full: with 60 lines and 20 visible it would be 40, not 59.
  EXPECT_EQ(s.vScroll, n.totalLines - n.visibleLines);
  key(VK_DOWN);
  EXPECT_EQ(s.vScroll, n.totalLines - n.visibleLines);
  for (int i = 0; i < 20; ++i) {
    SendMessage(designer_, WM_HSCROLL, SB_PAGEDOWN, 0);
    pump();
  }
  EXPECT_EQ(s.hScroll, n.totalColumns - n.visibleColumns);
  // Scrolled, a press still finds the object under it.
  const RECT r{int16_t(s.hScroll * s.charWidth + 360), int16_t(s.vScroll * s.lineHeight + 360),
               int16_t(s.hScroll * s.charWidth + 2000), int16_t(s.vScroll * s.lineHeight + 800)};
  addText("Far", r);
  // The rectangle was shifted by the scroll offset, so in the window it runs from 360, 360 to
  // 2000, 800. pixelsOf takes window twips, and 1000, 500 lies inside.
  const POINT mid = pixelsOf(1000, 500);
  click(mid.x, mid.y);
  EXPECT_EQ(objectText(s.selected), firstTextObject(formTextHead()));
}

TEST_F(DesignWindow, TheScrollRangeReachesAnObjectBeyondTheCanvas) {
  const LayoutEditState& s = layoutState();
  const int lastLine = designCounts().totalLines;
  ASSERT_EQ(addField(kCharacter, "FAR", "", 10, RECT{15000, 20000, 16500, 20400}, 0), 0);
  // The field went into the model behind the window's back; the size message makes the window work
  // out its scroll range again.
  SendMessage(designer_, WM_SIZE, 0, 0);
  EXPECT_GT(designCounts().totalLines, lastLine);
  EXPECT_GE(designCounts().totalColumns * s.charWidth, 16500);
  EXPECT_GE(designCounts().totalLines * s.lineHeight, 20400);
}

TEST_F(DesignWindow, FieldsAreRefusedOnceTheyFillTheFormsHundredAndTwentyFiveSlots) {
  // 123 plain fields and one memo field that takes two slots make 123 + 2 = 125. The rectangles
  // are 90 high at a distance of 100, so they do not overlap, and the last top, 12200, fits in 16
  // bits.
  for (int i = 0; i < 123; ++i) {
    const std::string name = "F" + std::to_string(i);
    ASSERT_EQ(addField(kCharacter, name, "", 5, RECT{0, int16_t(i * 100), 600, int16_t(i * 100 + 90)}, 0), 0);
  }
  ASSERT_EQ(addField(kMemo, "NOTES", "", 10, RECT{2000, 0, 3000, 900}, 0), 0);  // counts twice
  createObjectFromMenu(designer_, kKindFormField);
  beginPlacement(kKindFormField);
  EXPECT_EQ(layoutState().placingKind, 0);
  // One message from the menu's way of creating a field and one from the tool's: both refuse.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("The Maximum 125 Fields Have Been Created."), std::string::npos) << messages()[0];
  // A text may still be placed.
  beginPlacement(kKindFormText);
  EXPECT_EQ(layoutState().placingKind, kKindFormText);
  cancelPlacement();
}

}  // namespace
}  // namespace design_test

