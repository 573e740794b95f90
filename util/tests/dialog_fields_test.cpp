// The dialog-field helpers on a window standing in for a dialog, with one field.
#include "error_boxes.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

LRESULT plain_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

constexpr int kField = 101;

class DialogFields : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_procedure;
    wc.lpszClassName = "KvutilField";
    ASSERT_NE(RegisterClass(&wc), 0);
    dialog_ = CreateWindow("KvutilField", "Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    other_ = CreateWindow("KvutilField", "", WS_CHILD | WS_VISIBLE, 10, 50, 100, 20, dialog_, 102, 0, nullptr);
    field_ = CreateWindow("KvutilField", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, dialog_, kField, 0, nullptr);
    // Start-up loads the unit suffixes.
    char folder[] = "/tmp/kvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    // The closing slash matters: the loop turns it into the backslash that ends the directory, so
    // /tmp/kvAb12Cd becomes Z:\tmp\kvAb12Cd\.
    std::string dos = "Z:" + folder_ + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));
  }
  // The library is shut down before its program directory is deleted.
  void TearDown() override {
    _DESTROYUTILLIBRARY(0);
    DestroyWindow(dialog_);
    std::filesystem::remove_all(folder_);
  }
  std::string text() {
    char buffer[64] = {};
    GetWindowText(field_, buffer, sizeof buffer);
    return buffer;
  }
  // Focus goes to the other child, so a later check of the focus shows whether the helper moved
  // it.
  void type(const char* t) {
    SetWindowText(field_, t);
    SetFocus(other_);
  }
  HWND dialog_ = 0, field_ = 0, other_ = 0;
  std::string folder_;
};

// 1440 twips are one inch, hence 2.54cm, and 50 of 200 is 25.0%. A length of -1 and a percentage
// of a zero whole both leave the field empty.
TEST_F(DialogFields, ShowValuesInTheirUnits) {
  _SETDLGITEMLOGICAL(dialog_, kField, 1440, 2, 2);
  EXPECT_EQ(text(), "2.54cm");
  _SETDLGITEMLOGICAL(dialog_, kField, -1, 2, 2);
  EXPECT_EQ(text(), "");
  _SETDLGITEMINT(dialog_, kField, 12, 3);
  EXPECT_EQ(text(), "12pt");
  _SETDLGITEMPERCENTAGE(dialog_, kField, 50, 200, 1);
  EXPECT_EQ(text(), "25.0%");
  _SETDLGITEMPERCENTAGE(dialog_, kField, 50, 0, 1);
  EXPECT_EQ(text(), "");
}

TEST_F(DialogFields, AcceptedValuesAreStored) {
  // Starts at a value no case expects, so a match proves that the helper stored its result.
  int twips = -5;
  type("1in");
  EXPECT_TRUE(_GETDLGITEMLOGICAL("Page", dialog_, kField, &twips, 2, 2, 0, 0, 31680));
  EXPECT_EQ(twips, 1440);
  EXPECT_EQ(GetFocus(), other_);
  int value = -5;
  type("");
  // An empty field yields the default 42 even though it lies above the maximum of 10; the range
  // does not apply to it.
  EXPECT_TRUE(_GETDLGITEMINT("Page", dialog_, kField, &value, 0, 42, 0, 10));
  EXPECT_EQ(value, 42);
  type("50%");
  // 50% of the whole 200 is stored as the amount 100, not as the percentage.
  EXPECT_TRUE(_GETDLGITEMPERCENTAGE("Page", dialog_, kField, 200, &value, 0, 0, 0, 100));
  EXPECT_EQ(value, 100);
}

TEST_F(DialogFields, ComplaintsLeaveTheFocusOnTheField) {
  struct Case {
    const char* typed;
    int which;  // 0 length, 1 whole number, 2 percentage
  };
  // Besides unreadable text, these break limits: 30in is 43200 twips against 31680, 70000 does not
  // fit 16 bits, and 101 is one past the maximum.
  const Case cases[] = {
      {"abc", 0}, {"30in", 0}, {"40000li", 0}, {"x", 1}, {"70000", 1}, {"101", 1}, {"x", 2}, {"150", 2},
  };
  for (const Case& c : cases) {
    type(c.typed);
    int result = 7;
    BOOL ok = c.which == 0   ? _GETDLGITEMLOGICAL("Page", dialog_, kField, &result, 2, 1, 0, 0, 31680)
              : c.which == 1 ? _GETDLGITEMINT("Page", dialog_, kField, &result, 0, 0, 0, 100)
                             : _GETDLGITEMPERCENTAGE("Page", dialog_, kField, 200, &result, 0, 0, 0, 100);
    EXPECT_FALSE(ok) << c.typed;
    EXPECT_EQ(GetFocus(), field_) << c.typed;
    // The refused text stays in the field as typed.
    EXPECT_EQ(text(), c.typed);
  }
}

TEST(ErrorBoxes, Texts) {
  // Needs KVUTIL already loaded in the process, since this test does not use the fixture.
  HINSTANCE kvutil = GetModuleHandle("KVUTIL");
  // The code is shown in lower-case hexadecimal: 4866 is 0x1302. The first number selects the
  // Global or Local wording.
  EXPECT_EQ(kvutil::allocation_error_text(505, 4866), " Global Allocate Error 1302");
  EXPECT_EQ(kvutil::allocation_error_text(508, 0xABCD), " Local Allocate Error abcd");
  EXPECT_EQ(kvutil::error_text(kvutil, 1014), "Invalid Number");
  // A number with no string gives this fallback text instead of an empty one.
  EXPECT_EQ(kvutil::error_text(kvutil, 9999), "Error Loading Message String - Could be Out of Memory");
}

}  // namespace
