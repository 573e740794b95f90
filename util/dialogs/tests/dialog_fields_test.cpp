// The dialog-field helpers on a page with two edit fields, the complaint boxes answered
// through the host as a user would answer them.
#include "dialogs/error_boxes.h"

#include <kvutil.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the dialog-field helpers and error boxes against real windows and checks what the user
// would see. Each fixture test gets a page with two edit fields and a started library, and
// answer_box is registered to close each modal box with OK after copying its texts into shown_. A
// test types into one field, calls a helper, then looks at the result, the recorded box and the
// focus. The last test compares the texts alone, without the fixture.
constexpr int kField = 101;
constexpr int kOther = 102;

// What a complaint box showed: its caption and the texts of its items.
struct Shown {
  int boxes = 0;
  std::string caption;
  std::vector<std::string> texts;
};

// The host calls this for a modal box with the Shown that was registered as data. The texts are
// read before EndDialog, while the box's items can still be queried.
int answer_box(HWND box, void* data) {
  auto* shown = static_cast<Shown*>(data);
  ++shown->boxes;
  char text[256];
  GetWindowText(box, text, sizeof text);
  shown->caption = text;
  // Just the latest box's texts are kept, whereas the count of boxes runs on.
  shown->texts.clear();
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    GetWindowText(item, text, sizeof text);
    shown->texts.emplace_back(text);
  }
  EndDialog(box, IDOK);
  return 1;
}

bool showed(const Shown& s, const std::string& text) {
  for (const std::string& t : s.texts) {
    if (t == text) return true;
  }
  return false;
}

class DialogFields : public testing::Test {
 protected:
  void SetUp() override {
    page_ = CreateWindow("STATIC", "Page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
    field_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 20, page_,
                          kField, 0, nullptr);
    other_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 50, 120, 20, page_,
                          kOther, 0, nullptr);
    ASSERT_TRUE(page_ && field_ && other_);
    // mkdtemp replaces the six X characters in place, so the array must be writable.
    char folder[] = "/tmp/kvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    std::string dos = "Z:" + folder_ + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));  // loads the unit suffixes
    w16_host_on_modal(answer_box, &shown_);
  }
  void TearDown() override {
    // The callback holds a pointer into this fixture, so it is taken away before the rest is torn
    // down.
    w16_host_on_modal(nullptr, nullptr);
    _DESTROYUTILLIBRARY(0);
    DestroyWindow(page_);
    std::filesystem::remove_all(folder_);
  }
  std::string text() {
    char buffer[64] = {};
    GetWindowText(field_, buffer, sizeof buffer);
    return buffer;
  }
  // Focus goes to the other field, so a later focus on field_ shows that the helper moved it
  // there.
  void type(const char* t) {
    SetWindowText(field_, t);
    SetFocus(other_);
  }
  HWND page_ = 0, field_ = 0, other_ = 0;
  std::string folder_;
  Shown shown_;
};

TEST_F(DialogFields, ShowValuesInTheirUnits) {
  _SETDLGITEMLOGICAL(page_, kField, 1440, 2, 2);
  EXPECT_EQ(text(), "2.54cm");
  _SETDLGITEMLOGICAL(page_, kField, -1, 2, 2);
  EXPECT_EQ(text(), "");
  _SETDLGITEMINT(page_, kField, 12, 3);
  EXPECT_EQ(text(), "12pt");
  _SETDLGITEMPERCENTAGE(page_, kField, 50, 200, 1);
  EXPECT_EQ(text(), "25.0%");
  _SETDLGITEMPERCENTAGE(page_, kField, 50, 0, 1);
  EXPECT_EQ(text(), "");
}

TEST_F(DialogFields, AcceptedValuesAreStoredWithoutABox) {
  // -5 is none of the expected results, so a helper that stored nothing would be noticed.
  int twips = -5;
  type("1in");
  EXPECT_TRUE(_GETDLGITEMLOGICAL("Page", page_, kField, &twips, 2, 2, 0, 0, 31680));
  EXPECT_EQ(twips, 1440);
  int value = -5;
  // The empty field yields the default 42 even though the range is 0 to 10.
  type("");
  EXPECT_TRUE(_GETDLGITEMINT("Page", page_, kField, &value, 0, 42, 0, 10));
  EXPECT_EQ(value, 42);
  type("50%");
  EXPECT_TRUE(_GETDLGITEMPERCENTAGE("Page", page_, kField, 200, &value, 0, 0, 0, 100));
  EXPECT_EQ(value, 100);
  EXPECT_EQ(shown_.boxes, 0);
  EXPECT_EQ(GetFocus(), other_);
}

TEST_F(DialogFields, ComplaintsShowTheirTextAndSelectTheField) {
  struct Case {
    const char* typed;
    int which;  // 0 length (inches, 2 decimals), 1 whole number, 2 percentage
    const char* complaint;
  };
  // The maximum of 31680 twips is 22in. Both 30in (43200 twips) and 40000li exceed the 16-bit
  // limit as well, so these length cases take the branch that clears the result. 70000 would
  // become 4464 if it were narrowed before the check.
  const Case cases[] = {
      {"abc", 0, "Invalid Number"},
      {"30in", 0, "Value must be between 0.00in and 22.00in"},
      {"40000li", 0, "Value must be between 0.00in and 22.00in"},
      {"x", 1, "Invalid Integer"},
      {"70000", 1, "Value must be between 0 and 100"},
      {"101", 1, "Value must be between 0 and 100"},
      {"x", 2, "Invalid Integer"},
      {"150", 2, "Value must be between 0% and 100%"},
  };
  for (const Case& c : cases) {
    type(c.typed);
    // Starts the count afresh, so each case must raise exactly one box of its own.
    shown_ = Shown{};
    int result = 7;
    BOOL ok = c.which == 0   ? _GETDLGITEMLOGICAL("Page", page_, kField, &result, 2, 1, 0, 0, 31680)
              : c.which == 1 ? _GETDLGITEMINT("Page", page_, kField, &result, 0, 0, 0, 100)
                             : _GETDLGITEMPERCENTAGE("Page", page_, kField, 200, &result, 0, 0, 0, 100);
    EXPECT_FALSE(ok) << c.typed;
    EXPECT_EQ(shown_.boxes, 1) << c.typed;
    EXPECT_EQ(shown_.caption, "Page") << c.typed;
    EXPECT_TRUE(showed(shown_, c.complaint)) << c.typed << ": " << c.complaint;
    EXPECT_EQ(GetFocus(), field_) << c.typed;
    // EM_GETSEL packs the start in the low word and the end in the high word; 0 up to the text's
    // length means the whole text is selected.
    const DWORD selection = DWORD(SendMessage(field_, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), 0) << c.typed;
    EXPECT_EQ(HIWORD(selection), std::string(c.typed).size()) << c.typed;
    EXPECT_EQ(text(), c.typed);
  }
}

TEST_F(DialogFields, ErrorBoxes) {
  EXPECT_EQ(_FILEWRITEERROR("Save"), IDOK);
  EXPECT_EQ(shown_.caption, "Save");
  EXPECT_TRUE(showed(shown_, "File Write Error"));
  // 4866 is 1302 in hexadecimal, the form in which the box shows the code.
  _GLOBALALLOCATEERROR("Start", 4866);
  EXPECT_TRUE(showed(shown_, " Global Allocate Error 1302"));
  // 9999 has no string in the table, which brings up the fallback text.
  _PRINTERROR(page_, GetModuleHandle("KVUTIL"), "Page", 9999, MB_ICONEXCLAMATION);
  EXPECT_TRUE(showed(shown_, "Error Loading Message String - Could be Out of Memory"));
  EXPECT_EQ(shown_.boxes, 3);
}

TEST(ErrorBoxTexts, FromTheStringTables) {
  // The variable shares its name with the namespace, but a name before :: is not looked up among
  // variables, so kvutil:: still means the namespace.
  HINSTANCE kvutil = GetModuleHandle("KVUTIL");
  EXPECT_EQ(kvutil::allocation_error_text(505, 4866), " Global Allocate Error 1302");
  EXPECT_EQ(kvutil::allocation_error_text(508, 0xABCD), " Local Allocate Error abcd");
  EXPECT_EQ(kvutil::error_text(kvutil, 1014), "Invalid Number");
  EXPECT_EQ(kvutil::error_text(kvutil, 9999), "Error Loading Message String - Could be Out of Memory");
}

}  // namespace
