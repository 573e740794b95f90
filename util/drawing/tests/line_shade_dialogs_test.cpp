// The Lines and Shades dialogs driven through the host, and their samples on pixels.
#include "drawing/tests/drawing_canvas.h"
#include "testing/print_started_library.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Answer {
  int focus_id = 0;          // the control that had the focus at start
  bool none_checked = false;
  bool hair_checked = false;
  std::string caption;
  int press = 0;             // control to press (radio) or to give the focus (sample), 0 none
  bool focus_instead = false;
  int end_with = IDOK;
};

int answer(HWND dialog, void* data) {
  auto* a = static_cast<Answer*>(data);
  const HWND focus = GetFocus();
  a->focus_id = focus ? GetDlgCtrlID(focus) : 0;
  a->none_checked = IsDlgButtonChecked(dialog, 100) != 0;
  a->hair_checked = IsDlgButtonChecked(dialog, 101) != 0;
  char caption[64] = {};
  GetWindowText(dialog, caption, sizeof caption);
  a->caption = caption;
  if (a->press) {
    const HWND control = GetDlgItem(dialog, a->press);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(a->press), MAKELPARAM(control, BN_CLICKED));
  }
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(a->end_with), 0);
  return 1;
}

class SampleDialogs : public StartedLibrary {
 protected:
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    StartedLibrary::TearDown();
  }
};

TEST_F(SampleDialogs, LinesStartOnTheCurrentStyleAndReturnTheChoice) {
  struct Case {
    int start;
    int press;
    int end_with;
    int focus_id;
    bool none, hair;
    BOOL result;
    int style_after;
  };
  const Case cases[] = {
      {5, 0, IDOK, 105, false, false, TRUE, 5},
      {5, 109, IDOK, 105, false, false, TRUE, 9},   // a sample chosen
      {9, 100, IDOK, 109, false, false, TRUE, 0},   // "None"
      {0, 101, IDOK, 0, true, false, TRUE, 1},      // "Hair Line"
      {1, 0, IDOK, 0, false, true, TRUE, 1},
      {7, 104, IDCANCEL, 107, false, false, FALSE, 7},  // Cancel keeps the style
      {42, 0, IDOK, 0, false, true, TRUE, 1},       // an unknown style starts as a hairline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " press " << c.press);
    Answer a;
    a.press = c.press;
    a.end_with = c.end_with;
    w16_host_on_modal(answer, &a);
    int style = c.start;
    EXPECT_EQ(_DOLINESDIALOG(0, &style, "Border"), c.result);
    EXPECT_EQ(style, c.style_after);
    EXPECT_EQ(a.caption, "Border");
    if (c.focus_id) {
      EXPECT_EQ(a.focus_id, c.focus_id);
    }
    EXPECT_EQ(a.none_checked, c.none);
    EXPECT_EQ(a.hair_checked, c.hair);
  }
}

TEST_F(SampleDialogs, ShadesReturnTheChosenCode) {
  struct Case {
    WORD start;
    int press;
    int end_with;
    BOOL result;
    WORD fill_after;
  };
  const Case cases[] = {
      {15, 0, IDOK, TRUE, 15},  {15, 119, IDOK, TRUE, 19}, {3, 100, IDOK, TRUE, 0},
      {0, 107, IDOK, TRUE, 7},  {12, 101, IDCANCEL, FALSE, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " press " << c.press);
    Answer a;
    a.press = c.press;
    a.end_with = c.end_with;
    w16_host_on_modal(answer, &a);
    WORD fill = c.start;
    EXPECT_EQ(_DOSHADESDIALOG(0, &fill), c.result);
    EXPECT_EQ(fill, c.fill_after);
    if (c.start >= 1) {
      EXPECT_EQ(a.focus_id, 100 + c.start);
    }
  }
}

// The sample of a double style drawn as the dialog draws it: two black lines across the
// middle, inside a white (not chosen) frame.
TEST(LineSamples, ADoubleStyleSampleShowsTwoLines) {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = CreateBitmap(80, 40, 1, 24, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 80, 40, BLACKNESS);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = 109;  // style 9
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 80, 40};
  LINESDLGPROC(0, WM_DRAWITEM, 109, reinterpret_cast<LPARAM>(&item));
  std::string column;
  for (int y = 0; y < 40; ++y) column += GetPixel(dc, 40, y) == RGB(0, 0, 0) ? '#' : '.';
  // Style 9 centred on the middle (row 20): 5 pixels thick at 96 per inch, offset 2.
  EXPECT_EQ(column.substr(14, 12), "....#...#...");
  EXPECT_EQ(column.find('#'), 18u);  // the rest of the button was painted white
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
