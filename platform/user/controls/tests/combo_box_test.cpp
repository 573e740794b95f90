// The combo box driven by the mouse: the button drops the list, a click takes an item.
#include "controls_support.h"

namespace {

using namespace ctltest;

class ComboBox : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND parent = 0;
};

TEST_F(ComboBox, DropsAndTakesAClickedItem) {
  HWND cb = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL,
                         10, 60, 150, 120, parent, HMENU(6), 0, nullptr);
  for (const char* s : {"one", "two", "three"}) SendMessage(cb, CB_ADDSTRING, 0, LPARAM(s));
  pump();
  notes().clear();
  RECT rc;
  GetClientRect(cb, &rc);
  POINT at = screen_point(cb, rc.right - 4, rc.bottom / 2);
  w16_host_click(at.x, at.y, 1);
  pump();
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  int item_h = int(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
  RECT wr;
  GetWindowRect(cb, &wr);
  // The list hangs below the field: its third item.
  POINT item{int16_t(wr.left + 10), int16_t(wr.bottom + 1 + item_h * 2 + item_h / 2)};
  w16_host_click(item.x, item.y, 1);
  pump();
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(text_of(cb), "three");
  std::vector<int> got = codes_from(6);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got.front(), CBN_SETFOCUS);
  EXPECT_EQ(got[1], CBN_DROPDOWN);
  EXPECT_EQ(got[got.size() - 2], CBN_SELENDOK);
  EXPECT_EQ(got.back(), CBN_CLOSEUP);
}

}  // namespace
