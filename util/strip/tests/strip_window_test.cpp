// The control strip in a test frame: layout, clicks and latches reaching the owner, the
// combo box's notifications, and the strip commands.
#include "strip/strip_class.h"
#include "testing/strip_test_frame.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using kvtest::Received;

constexpr WORD kLatchId = 101;
constexpr WORD kPictureId = 102;
constexpr WORD kComboId = 103;
constexpr WORD kPushId = 104;
constexpr WORD kTextId = 105;

// Fill patterns of the symbol library serve as the test's pictures: small two-colour
// bitmaps, so the strip's colouring of monochrome glyphs shows.
const StripItem kItems[] = {
    {0, STRIP_GAP, 0, {0, 0, 0}, 0, 8, 0, nullptr},
    {0, STRIP_PICTURE, kPictureId, {1026, 1027, 1028}, 1, 20, 14, nullptr},
    {CBS_DROPDOWN | WS_VSCROLL, STRIP_COMBO, kComboId, {0, 0, 0}, 1, 60, 60, nullptr},
    {0, STRIP_LATCH_PICTURE, kLatchId, {1027, 1029, 1030}, 1, 20, 14, nullptr},
    {0, STRIP_PUSH, kPushId, {0, 0, 0}, 1, 24, 12, "Go"},
    {0, STRIP_TEXT, kTextId, {0, 0, 0}, 1, 30, 8, "Label"},
};

class Strip : public kvtest::TestFrame {
 protected:
  void SetUp() override {
    TestFrame::SetUp();
    if (HasFatalFailure()) return;
    hb_ = LOWORD(GetDialogBaseUnits());
    vb_ = HIWORD(GetDialogBaseUnits());
    strip_height_ = vb_ * 14 / 8;
    strip_ = make_strip(kItems, WORD(std::size(kItems)));
    ASSERT_NE(strip_, 0);
    w16_host_pump();
    received().clear();
  }

  HWND make_strip(const StripItem* items, WORD count) {
    StripCreateRecord record{count, items, 0};
    RECT rc;
    GetClientRect(frame_, &rc);
    return CreateWindow("buttonStrip", "", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, strip_height_,
                        frame_, 0, 0, &record);
  }

  HWND item(WORD id) const {
    return HWND(SendMessage(strip_, WM_COMMAND, id, MAKELPARAM(0, STRIP_GETWINDOW)));
  }
  void command(WORD id, WORD value, WORD code) const {
    SendMessage(strip_, WM_COMMAND, id, MAKELPARAM(value, code));
    w16_host_pump();
  }
  static std::vector<Received>& received() { return kvtest::received(); }

  // The owner's notifications from one item with one code.
  static int count_from(WORD id, WORD code) {
    int n = 0;
    for (const Received& r : commands()) {
      if (r.wParam == id && HIWORD(r.lParam) == code) ++n;
    }
    return n;
  }

  // The pixels of a rectangle of a window's client area, in screen coordinates.
  static std::vector<DWORD> pixels(HWND w, int x, int y, int width, int height) {
    POINT at{int16_t(x), int16_t(y)};
    ClientToScreen(w, &at);
    std::vector<DWORD> out;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i) out.push_back(w16_host_pixel(at.x + i, at.y + j));
    return out;
  }
  static int count_colour(const std::vector<DWORD>& p, COLORREF c) {
    int n = 0;
    for (DWORD v : p) n += v == c;
    return n;
  }

  int hb_ = 0;
  int vb_ = 0;
  int strip_height_ = 0;
  HWND strip_ = 0;
};

TEST_F(Strip, LaysItsItemsOutFromTheTable) {
  struct Case {
    WORD id;
    int x;  // in dialog units: the strip starts at half a base unit
    int width;
    int height;
  };
  // gap 8, picture 20, combo 60, framed picture 20, push 24, text 30
  const Case cases[] = {
      {kPictureId, 8, 20, 14}, {kComboId, 28, 60, 0}, {kLatchId, 88, 20, 14},
      {kPushId, 108, 24, 12},  {kTextId, 132, 30, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND w = item(c.id);
    ASSERT_NE(w, 0);
    EXPECT_EQ(GetDlgCtrlID(w), c.id);
    const RECT r = in_parent(w);
    const int expected_x = hb_ / 2 + c.x * hb_ / 4;
    EXPECT_EQ(r.left, expected_x);
    if (c.height) {
      const int height = c.height * vb_ / 8;
      EXPECT_EQ(r.right - r.left, c.width * hb_ / 4);
      EXPECT_EQ(r.bottom - r.top, height);
      EXPECT_EQ(r.top, (strip_height_ - height) / 2);
    } else {
      EXPECT_EQ(r.top, (strip_height_ - vb_ * 11 / 8) / 2);
    }
  }
  char cls[16];
  GetClassName(item(kTextId), cls, sizeof cls);
  EXPECT_EQ(lstrcmpi(cls, "static"), 0);
  char text[16];
  GetWindowText(item(kPushId), text, sizeof text);
  EXPECT_STREQ(text, "Go");
}

TEST_F(Strip, ClicksReachTheOwnerOnlyFromEnabledButtons) {
  struct Case {
    WORD id;
    bool enabled;
  };
  const Case cases[] = {{kPictureId, true}, {kLatchId, true}, {kPushId, true},
                        {kPictureId, false}, {kPushId, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.enabled ? " enabled" : " disabled"));
    command(c.id, c.enabled ? 1 : 0, STRIP_ENABLE);
    received().clear();
    HWND button = item(c.id);
    const POINT at = centre(button);
    w16_host_click(at.x, at.y, 1);
    w16_host_pump();
    const std::vector<Received> got = commands();
    if (c.enabled) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].wParam, c.id);
      EXPECT_EQ(LOWORD(got[0].lParam), button);
      EXPECT_EQ(HIWORD(got[0].lParam), BN_CLICKED);
      EXPECT_EQ(GetFocus(), frame_);
    } else {
      EXPECT_TRUE(got.empty());
      EXPECT_FALSE(IsWindowEnabled(button));
    }
  }
}

// Pixels of the glyph cell of the framed button, `shift` pixels right and down.
TEST_F(Strip, LatchedFramedButtonShowsItsGlyphOnWhiteOnePixelOn) {
  const kvutil::StripMetrics& m = kvutil::strip_metrics();
  ASSERT_GT(m.glyph_width, 0);
  HWND button = item(kLatchId);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  const std::vector<DWORD> off = pixels(button, m.glyph_x, m.glyph_y, m.glyph_width, m.glyph_height);
  EXPECT_GT(count_colour(off, black), 0);
  EXPECT_EQ(count_colour(off, white), 0);  // enabled, not latched: on the button face

  command(kLatchId, 1, STRIP_LATCH);
  const std::vector<DWORD> on =
      pixels(button, m.glyph_x + 1, m.glyph_y + 1, m.glyph_width, m.glyph_height);
  EXPECT_EQ(count_colour(on, face), 0);
  EXPECT_GT(count_colour(on, white), 0);
  // The latched picture (picture 2) in place of picture 1: a different pattern.
  EXPECT_NE(on, off);

  // Back off: the first picture again, unshifted.
  command(kLatchId, 0, STRIP_LATCH);
  EXPECT_EQ(pixels(button, m.glyph_x, m.glyph_y, m.glyph_width, m.glyph_height), off);
}

TEST_F(Strip, EnableGreysAndRepeatingTheValueDoesNothing) {
  const kvutil::StripMetrics& m = kvutil::strip_metrics();
  HWND latch = item(kLatchId);
  HWND picture = item(kPictureId);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const RECT pr = in_parent(picture);
  const int pw = pr.right - pr.left;
  const int ph = pr.bottom - pr.top;
  const std::vector<DWORD> picture_on = pixels(picture, 0, 0, pw, ph);

  command(kLatchId, 0, STRIP_ENABLE);
  command(kPictureId, 0, STRIP_ENABLE);
  EXPECT_FALSE(IsWindowEnabled(latch));
  const std::vector<DWORD> glyph = pixels(latch, m.glyph_x, m.glyph_y, m.glyph_width, m.glyph_height);
  EXPECT_GT(count_colour(glyph, shadow), 0);  // the glyph in the shadow colour
  EXPECT_EQ(count_colour(glyph, RGB(0, 0, 0)), 0);
  const std::vector<DWORD> picture_off = pixels(picture, 0, 0, pw, ph);
  EXPECT_NE(picture_off, picture_on);  // the disabled picture

  // Paint over the button: a repeated value must not redraw it.
  HDC dc = GetDC(picture);
  RECT all{0, 0, int16_t(pw), int16_t(ph)};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(picture, dc);
  command(kPictureId, 0, STRIP_ENABLE);
  EXPECT_EQ(count_colour(pixels(picture, 0, 0, pw, ph), RGB(255, 0, 0)), pw * ph);
  command(kPictureId, 1, STRIP_ENABLE);
  EXPECT_TRUE(IsWindowEnabled(picture));
  EXPECT_EQ(pixels(picture, 0, 0, pw, ph), picture_on);
}

class StripCombo : public Strip {
 protected:
  void SetUp() override {
    Strip::SetUp();
    if (HasFatalFailure()) return;
    combo_ = item(kComboId);
    for (const char* s : {"Alpha", "Beta", "Gamma"}) SendMessage(combo_, CB_ADDSTRING, 0, LPARAM(s));
  }
  std::string text() const {
    char t[64];
    GetWindowText(combo_, t, sizeof t);
    return t;
  }
  void click_field() const {
    const RECT r = screen_rect(combo_);
    const RECT field = in_parent(GetWindow(combo_, GW_CHILD));
    w16_host_click(r.left + 6, r.top + (field.bottom - field.top) / 2, 1);
    w16_host_pump();
  }
  HWND combo_ = 0;
};

TEST_F(StripCombo, ArrowKeysSendNothingUntilEnter) {
  click_field();
  EXPECT_EQ(count_from(kComboId, CBN_SETFOCUS), 1);
  w16_host_key(VK_DOWN, 0);
  w16_host_key(VK_DOWN, 0);
  w16_host_pump();
  EXPECT_EQ(count_from(kComboId, CBN_SELCHANGE), 0);
  w16_host_key(VK_RETURN, 0);
  w16_host_pump();
  EXPECT_EQ(count_from(kComboId, CBN_SELCHANGE), 1);
  EXPECT_EQ(text(), "Beta");
  EXPECT_EQ(GetFocus(), frame_);  // the owner has the focus back
}

TEST_F(StripCombo, TypedTextIsReportedOnEnter) {
  click_field();
  w16_host_type("Delta");
  w16_host_pump();
  EXPECT_EQ(count_from(kComboId, CBN_SELCHANGE), 0);
  w16_host_key(VK_RETURN, 0);
  w16_host_pump();
  EXPECT_EQ(count_from(kComboId, CBN_SELCHANGE), 1);
  EXPECT_EQ(text(), "Delta");
}

// A text typed over an entry chosen before (the list still selects it) is what Enter
// reports; arrow keys after the typing choose from the list again.
TEST_F(StripCombo, TypedTextOverAnEarlierChoiceIsKeptOnEnter) {
  struct Case {
    const char* what;
    std::function<void()> after_typing;
    const char* text;
  } cases[] = {
      {"typed, then Enter", [] {}, "Delta"},
      {"typed, then an arrow key, then Enter", [] { w16_host_key(VK_DOWN, 0); }, "Gamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessage(combo_, CB_SETCURSEL, 1, 0);  // "Beta", as an earlier choice left it
    click_field();
    SendMessage(combo_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
    w16_host_type("Delta");
    c.after_typing();
    w16_host_pump();
    w16_host_key(VK_RETURN, 0);
    w16_host_pump();
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(GetFocus(), frame_);
  }
}

TEST_F(Strip, CommandsFindTheFirstItemForAnUnknownIdAndNothingOnAnEmptyStrip) {
  EXPECT_EQ(item(999), HWND(0));  // the first item is the gap: no window
  const StripItem two[] = {
      {0, STRIP_PUSH, 7, {0, 0, 0}, 1, 24, 12, "One"},
      {0, STRIP_PUSH, 8, {0, 0, 0}, 1, 24, 12, "Two"},
  };
  HWND other = make_strip(two, 2);
  ASSERT_NE(other, 0);
  HWND first = HWND(SendMessage(other, WM_COMMAND, 7, MAKELPARAM(0, STRIP_GETWINDOW)));
  EXPECT_NE(first, 0);
  EXPECT_EQ(HWND(SendMessage(other, WM_COMMAND, 999, MAKELPARAM(0, STRIP_GETWINDOW))), first);
  SendMessage(other, WM_COMMAND, 999, MAKELPARAM(0, STRIP_ENABLE));
  EXPECT_FALSE(IsWindowEnabled(first));  // the unknown id took the first item

  HWND empty = make_strip(nullptr, 0);
  ASSERT_NE(empty, 0);
  for (WORD code : {WORD(STRIP_ENABLE), WORD(STRIP_LATCH), WORD(STRIP_GETWINDOW),
                    WORD(STRIP_CLOSEDROPDOWN)}) {
    EXPECT_EQ(SendMessage(empty, WM_COMMAND, 5, MAKELPARAM(1, code)), 0);
  }
  EXPECT_EQ(SendMessage(empty, WM_COMMAND, 0, MAKELPARAM(0, STRIP_CLOSEDROPDOWNS)), 1);
  DestroyWindow(empty);
  DestroyWindow(other);
}

}  // namespace

namespace {

// The glyph and its colours by display class, for the cases where the classes differ.
TEST(StripGlyph, PictureAndColoursFollowTheDisplayClass) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF black = RGB(0, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  const COLORREF grey = RGB(0x80, 0x80, 0x80);
  struct Case {
    int display_class;
    bool enabled;
    bool pressed;
    int latch;
    bool has2;
    bool has3;
    int picture;
    COLORREF text;
    COLORREF background;
  };
  const Case cases[] = {
      {0, true, false, 0, true, true, 0, black, face},
      {0, true, false, 1, true, true, 1, black, white},   // latched: on white
      {0, true, false, 2, true, true, 2, face, white},    // indeterminate
      {0, true, false, 2, true, false, 0, face, white},   // no third picture: the first
      {0, false, false, 1, true, true, 0, shadow, face},  // disabled: the first, in shadow
      {0, true, true, 1, true, true, 0, black, face},     // pressed: the first on the face
      {1, false, false, 0, true, true, 2, black, white},  // disabled: the third picture
      {1, false, false, 1, true, false, 1, black, white},
      {1, true, false, 1, true, true, 1, white, black},   // latched: inverted
      {1, true, true, 1, true, true, 0, black, white},
      {2, false, false, 0, false, false, 0, grey, white},
      {2, true, false, 2, true, true, 2, grey, white},
      {2, true, false, 1, true, true, 1, white, black},
      {3, false, false, 1, true, true, 1, black, white},  // disabled still follows the latch
      {3, true, false, 1, false, true, 0, white, black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.display_class << " enabled " << c.enabled
                                    << " pressed " << c.pressed << " latch " << c.latch);
    const kvutil::GlyphChoice got =
        kvutil::choose_glyph(c.display_class, c.enabled, c.pressed, c.latch, c.has2, c.has3);
    EXPECT_EQ(got.picture, c.picture);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.background, c.background);
  }
}

}  // namespace
