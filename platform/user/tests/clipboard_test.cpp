// The clipboard: formats as global blocks, text in both code pages, registered formats,
// the owner, and an edit's cut and paste through it.
#include "user/tests/controls_support.h"

#include <cstring>

namespace {

using namespace ctltest;

// Puts text on the clipboard as global memory blocks and reads it back, directly and through edit
// controls. text_block makes a block that belongs to the clipboard once SetClipboardData has taken
// it, so the tests do not free it; block_text copies a block's text out. Writing follows the order
// open, empty, set, close, and the fixture supplies the window to open with.
HGLOBAL text_block(const char* s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(strlen(s) + 1));
  memcpy(GlobalLock(h), s, strlen(s) + 1);
  GlobalUnlock(h);
  return h;
}

std::string block_text(HANDLE h) {
  auto* p = static_cast<const char*>(GlobalLock(h));
  // A block that cannot be locked reads as empty text, so a missing format fails the comparison
  // instead of crashing the test.
  std::string s = p ? p : "";
  GlobalUnlock(h);
  return s;
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    owner = make_parent();
  }
  void TearDown() override { destroy_all(); }
  HWND owner = 0;
};

TEST_F(Clipboard, TextRoundTripsInBothCodePages) {
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_FALSE(OpenClipboard(owner)) << "one opener at a time";
  EXPECT_EQ(GetOpenClipboardWindow(), owner);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(CF_TEXT, text_block("Caf\xe9 cr\xe8me")));
  EXPECT_TRUE(CloseClipboard());
  // EmptyClipboard made the opener the owner, and closing does not change that.
  EXPECT_EQ(GetClipboardOwner(), owner);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT)) << "made from CF_TEXT on request";
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardData(CF_TEXT), 0) << "closed";
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_EQ(block_text(GetClipboardData(CF_TEXT)), "Caf\xe9 cr\xe8me");
  // The same letters in the OEM code page: 0xE9 becomes 0x82 and 0xE8 becomes 0x8A.
  EXPECT_EQ(block_text(GetClipboardData(CF_OEMTEXT)), "Caf\x82 cr\x8ame");
  CloseClipboard();
}

TEST_F(Clipboard, RegisteredFormatsAndEnumeration) {
  UINT fmt = RegisterClipboardFormat("Kv Rows");
  EXPECT_GE(fmt, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("Kv Rows"), fmt);
  char name[32];
  // The count leaves out the terminating zero.
  EXPECT_EQ(GetClipboardFormatName(fmt, name, sizeof name), 7);
  EXPECT_STREQ(name, "Kv Rows");
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  SetClipboardData(fmt, text_block("1;2;3"));
  SetClipboardData(CF_TEXT, text_block("1 2 3"));
  std::vector<UINT> formats;
  for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) formats.push_back(f);
  // Formats come in the order they were set, with CF_OEMTEXT, made from CF_TEXT, at the end and
  // counted too.
  EXPECT_EQ(formats, (std::vector<UINT>{fmt, CF_TEXT, CF_OEMTEXT}));
  EXPECT_EQ(CountClipboardFormats(), 3);
  EXPECT_EQ(block_text(GetClipboardData(fmt)), "1;2;3");
  // Emptying frees the blocks and makes the opener the owner.
  EmptyClipboard();
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}

TEST_F(Clipboard, EditCutsAndPastesThroughIt) {
  HWND a = CreateWindow("EDIT", "cut me", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 200, 20,
                        owner, HMENU(1), 0, nullptr);
  HWND b = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 30, 200, 20,
                        owner, HMENU(2), 0, nullptr);
  // The low word is the start and the high word the end, so 0 and 3 select "cut".
  SendMessage(a, EM_SETSEL, 0, MAKELPARAM(0, 3));
  SendMessage(a, WM_CUT, 0, 0);
  EXPECT_EQ(text_of(a), " me");
  SendMessage(b, WM_PASTE, 0, 0);
  // A second paste shows that pasting leaves the data in place and the caret behind the inserted
  // text.
  SendMessage(b, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(b), "cutcut");
  ASSERT_TRUE(OpenClipboard(owner));
  EXPECT_EQ(block_text(GetClipboardData(CF_TEXT)), "cut");
  CloseClipboard();
  // A single-line edit pastes only the first line.
  OpenClipboard(owner);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, text_block("one\r\ntwo"));
  CloseClipboard();
  SetWindowText(b, "");
  SendMessage(b, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(b), "one");
}

}  // namespace
