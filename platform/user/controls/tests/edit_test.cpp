// The EDIT control: editing and selection by the keyboard, line queries of multiline edits,
// and the Windows 3.x EM_SETSEL / EM_GETSEL packing.
#include "user/tests/controls_support.h"

#include <functional>

namespace {

using namespace ctltest;

// Feeds keys, typed text, mouse clicks and EM_ messages to EDIT controls and compares the
// resulting text, selection and scroll position. make_edit() creates a focused control under the
// fixture's parent, and host input then goes to it; pump() must run before results of that input
// are read, while SendMessage answers at once. sel() reads the selection as a pair, in which equal
// numbers mean a bare caret. Positions count characters from 0, and a line break counts as two.
class Edit : public ::testing::Test {
 protected:
  void SetUp() override {
    start_screen();
    parent = make_parent();
  }
  void TearDown() override { destroy_all(); }

  HWND make_edit(DWORD style, const char* text) {
    HWND e = CreateWindow("EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, 300,
                          style & ES_MULTILINE ? 120 : 20, parent, HMENU(7), 0, nullptr);
    // Host keys go to the window with the focus, so without this the typing would miss the edit.
    SetFocus(e);
    pump();
    return e;
  }
  // EM_GETSEL returns the start in the low word and the end in the high word: 0x00070004 becomes
  // {4, 7}.
  static std::pair<int, int> sel(HWND e) {
    LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
    return {LOWORD(r), HIWORD(r)};
  }
  HWND parent = 0;
};

// One key press with its modifiers, which combine by OR, as in C | S for Ctrl+Shift.
struct Key {
  UINT vk;
  UINT mods;
};

// One row of the keyboard table. The test applies the fields in a fixed order: style and text at
// creation, then the selection, keys, typed and after. Only then does it compare text and
// selection. The last field defaults to empty, so only rows that need a key after the typing, such
// as undo, name it.
struct EditCase {
  const char* what;
  DWORD style;
  const char* text;
  int sel_start, sel_end;   // set before the keys
  std::vector<Key> keys;
  const char* typed;        // typed after the keys
  const char* want;
  int want_start, want_end;
  std::vector<Key> after = {};  // pressed after the typing
};

TEST_F(Edit, KeysEditAndSelectAsWindowsDoes) {
  const UINT S = W16_MOD_SHIFT, C = W16_MOD_CTRL, A = W16_MOD_ALT;
  // Example for the line break rule: Down from position 1 in "abc\r\ndef" keeps column 1, and the
  // second line starts at 5, so the caret lands at 6.
  const EditCase cases[] = {
      {"typing into an empty edit", 0, "", 0, 0, {}, "abc", "abc", 3, 3},
      {"Home then typing inserts in front", 0, "world", 5, 5, {{VK_HOME, 0}}, "hello ", "hello world", 6, 6},
      {"Shift+End selects to the end", 0, "abc def", 0, 0, {{VK_HOME, 0}, {VK_END, S}}, "", "abc def", 0, 7},
      {"Ctrl+Right moves a word at a time", 0, "abc def ghi", 0, 0, {{VK_RIGHT, C}, {VK_RIGHT, C}}, "", "abc def ghi", 8, 8},
      {"Ctrl+Shift+Left selects the word before", 0, "abc def", 7, 7, {{VK_LEFT, C | S}}, "", "abc def", 4, 7},
      {"Backspace removes the selection", 0, "abc def", 0, 32767, {{VK_BACK, 0}}, "", "", 0, 0},
      {"Backspace removes the character before", 0, "abc", 2, 2, {{VK_BACK, 0}}, "", "ac", 1, 1},
      {"Delete removes the character after", 0, "abc", 0, 0, {{VK_DELETE, 0}}, "", "bc", 0, 0},
      {"typing replaces the selection", 0, "abc def", 4, 7, {}, "xyz", "abc xyz", 7, 7},
      {"Shift+Del cuts and Shift+Ins pastes", 0, "abc def", 0, 4, {{VK_DELETE, S}, {VK_END, 0}, {VK_INSERT, S}}, "", "defabc ", 7, 7},
      {"Ctrl+X and Ctrl+V move text", 0, "abc def", 0, 3, {{'X', C}, {VK_END, 0}, {'V', C}}, "", " defabc", 7, 7},
      {"Ctrl+Ins copies, the text stays", 0, "ab", 0, 2, {{VK_INSERT, C}, {VK_END, 0}, {VK_INSERT, S}}, "", "abab", 4, 4},
      {"Ctrl+Z undoes the typing as one", 0, "abc", 3, 3, {}, "xyz", "abc", 3, 3, {{'Z', C}}},
      {"Alt+Backspace undoes a deletion, the text comes back selected", 0, "abc", 0, 0, {{VK_DELETE, 0}, {VK_BACK, A}}, "", "abc", 0, 1},
      {"ES_UPPERCASE turns typing upper case", ES_UPPERCASE, "", 0, 0, {}, "abc", "ABC", 3, 3},
      {"ES_LOWERCASE turns typing lower case", ES_LOWERCASE, "", 0, 0, {}, "AbC", "abc", 3, 3},
      {"ES_READONLY takes no typing", ES_READONLY, "abc", 3, 3, {{VK_BACK, 0}}, "x", "abc", 3, 3},
      {"Enter breaks a multiline line", ES_MULTILINE, "ab", 2, 2, {{VK_RETURN, 0}}, "c", "ab\r\nc", 5, 5},
      {"Down keeps the column", ES_MULTILINE, "abc\r\ndef", 1, 1, {{VK_DOWN, 0}}, "", "abc\r\ndef", 6, 6},
      {"Left steps over a line break whole", ES_MULTILINE, "ab\r\ncd", 4, 4, {{VK_LEFT, 0}}, "", "ab\r\ncd", 2, 2},
      {"Backspace joins lines", ES_MULTILINE, "ab\r\ncd", 4, 4, {{VK_BACK, 0}}, "", "abcd", 2, 2},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    // ES_AUTOHSCROLL is added to all rows, so that neither a full field nor word wrap interferes
    // with the keys.
    HWND e = make_edit(c.style | ES_AUTOHSCROLL, c.text);
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.sel_start, c.sel_end));
    // In the Shift+Del row this removes "abc " and leaves "def", End moves the caret to 3, and the
    // paste gives "defabc " with the caret at 7.
    for (const Key& k : c.keys) w16_host_key(k.vk, k.mods);
    if (*c.typed) w16_host_type(c.typed);
    for (const Key& k : c.after) w16_host_key(k.vk, k.mods);
    pump();
    EXPECT_EQ(text_of(e), c.want);
    EXPECT_EQ(sel(e), std::make_pair(c.want_start, c.want_end));
    DestroyWindow(e);
  }
}

TEST_F(Edit, SetSelUsesTheWindows3Packing) {
  HWND e = make_edit(ES_AUTOHSCROLL, "hello world");
  struct Case { int start, end; int want_start, want_end; };
  const Case cases[] = {
      {0, 32767, 0, 11},   // the whole text
      {6, 11, 6, 11},
      {8, 3, 3, 8},        // answered in order
      {20, 30, 11, 11},    // clamped to the text
  };
  for (const Case& c : cases) {
    // Start and end travel together in lParam, low and high word, and wParam is not the start.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(c.start, c.end));
    EXPECT_EQ(sel(e), std::make_pair(c.want_start, c.want_end)) << c.start << "," << c.end;
  }
  // -1 as the start removes the selection.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 5));
  // 0xFFFF is -1 in a 16-bit word. Only an empty selection is required afterwards, not a
  // particular caret position.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
  auto s = sel(e);
  EXPECT_EQ(s.first, s.second);
}

TEST_F(Edit, MultilineLineQueries) {
  // "one\r\n" and "two\r\n" take 5 characters apiece, so the lines start at 0, 5 and 10.
  HWND e = make_edit(ES_MULTILINE | ES_AUTOVSCROLL, "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 10);
  // Lines count from 0, so index 3 is past the last one and gives -1.
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), -1);
  // EM_LINELENGTH takes a character position, not a line number: 6 lies in "two" and 12 in
  // "three".
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 6, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 12, 0), 5);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 11, 0), 2);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 0, 0), 0);
  char buf[16] = {};
  WORD size = sizeof buf;
  // EM_GETLINE reads the buffer's capacity from its first word, so this has to be stored before
  // the call.
  memcpy(buf, &size, sizeof size);
  LRESULT n = SendMessage(e, EM_GETLINE, 2, LPARAM(buf));
  // The copied line need not end in a null, so its length comes from the returned count.
  EXPECT_EQ(std::string(buf, size_t(n)), "three");
  // The caret's line: -1 (0xFFFF) stands for it.
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(6, 6));
  // The caret at 6 is in the second line, which starts at 5.
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 0xFFFF, 0), 5);
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
  w16_host_type("x");
  pump();
  EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 1);
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  // Empties only the undo record; the typed "x" stays in the text.
  SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
}

TEST_F(Edit, LongLinesWrapAtWordsUnlessTheEditScrolls) {
  std::string words;
  // Gives 150 characters in words of 5 with their space, far more than one 200 pixel line holds.
  for (int i = 0; i < 30; ++i) words += "word ";
  HWND wrapped = CreateWindow("EDIT", words.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                              200, 100, parent, HMENU(8), 0, nullptr);
  HWND scrolled = CreateWindow("EDIT", words.c_str(),
                               WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, 0, 110, 200,
                               100, parent, HMENU(9), 0, nullptr);
  EXPECT_GT(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(scrolled, EM_GETLINECOUNT, 0, 0), 1);
  // Every wrapped line starts at a word.
  int lines = int(SendMessage(wrapped, EM_GETLINECOUNT, 0, 0));
  for (int i = 1; i < lines; ++i) {
    int at = int(SendMessage(wrapped, EM_LINEINDEX, WPARAM(i), 0));
    EXPECT_EQ(words.substr(size_t(at), 4), "word") << i;
  }
  // The text itself keeps no soft breaks, unless EM_FMTLINES asks for them.
  EXPECT_EQ(text_of(wrapped), words);
  SendMessage(wrapped, EM_FMTLINES, TRUE, 0);
  // A soft break is written as two carriage returns and a line feed, which tells it from a real
  // "\r\n".
  EXPECT_NE(text_of(wrapped).find("\r\r\n"), std::string::npos);
}

TEST_F(Edit, LimitAndPasswordChar) {
  HWND e = make_edit(ES_AUTOHSCROLL | ES_PASSWORD, "");
  // With the limit at 4, "ef" of the six typed characters is refused.
  SendMessage(e, EM_LIMITTEXT, 4, 0);
  w16_host_type("abcdef");
  pump();
  EXPECT_EQ(text_of(e), "abcd");
  EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
  // A password edit copies nothing to the clipboard.
  OpenClipboard(parent);
  // Removes text left by an earlier copy, so that CF_TEXT could only come from the WM_COPY below.
  // Emptying requires the clipboard to be open.
  EmptyClipboard();
  CloseClipboard();
  SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, 32767));
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(Edit, AFullEditThatDoesNotScrollRefusesAKeyAndKeepsTheRest) {
  // Without ES_AUTOHSCROLL a single-line edit takes no more than it shows.
  HWND e = make_edit(0, "");
  w16_host_type(std::string(200, 'x').c_str());
  pump();
  // How many characters fit depends on the font, so the count is measured. The asserts make sure
  // that some were taken and some refused.
  const int full = int(text_of(e).size());
  ASSERT_GT(full, 0);
  ASSERT_LT(full, 200);
  EXPECT_EQ(sel(e), std::make_pair(full, full)) << "the caret stays where typing stopped";
  // A refused key in the middle leaves the caret there and the undo of the typing alone.
  w16_host_key(VK_LEFT, 0);
  // Left has put the caret at full - 1; the refused key must neither insert nor move it.
  w16_host_type("y");
  pump();
  EXPECT_EQ(text_of(e), std::string(size_t(full), 'x'));
  EXPECT_EQ(sel(e), std::make_pair(full - 1, full - 1));
  // One undo takes back the whole run of x. Had the refused "y" made an undo step of its own, the
  // x characters would still be there.
  w16_host_key('Z', W16_MOD_CTRL);
  pump();
  EXPECT_EQ(text_of(e), "");
}

TEST_F(Edit, TheVerticalScrollBarFollowsTheFirstLineShown) {
  std::string text = "line 0";
  for (int i = 1; i < 20; ++i) text += "\r\nline " + std::to_string(i);
  // The text has 20 lines, more than the 120 pixel control shows, so there is something to scroll.
  HWND e = make_edit(ES_MULTILINE | WS_VSCROLL, text.c_str());
  auto first = [&] { return int(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0)); };
  // The thumb position goes in the low word of lParam; the other scroll codes are sent with 0
  // there.
  auto scroll = [&](WPARAM code, int pos = 0) { SendMessage(e, WM_VSCROLL, code, MAKELPARAM(pos, 0)); };
  // Ctrl+End brings the last line to the bottom: the first line shown is then the farthest
  // the bar reaches.
  w16_host_key(VK_END, W16_MOD_CTRL);
  pump();
  const int last = first();
  ASSERT_GT(last, 0);
  // Starting at -1 makes the comparison fail if GetScrollRange writes nothing.
  int low = -1, high = -1;
  GetScrollRange(e, SB_VERT, &low, &high);
  // The range ends at the highest possible first line, not at the line count: if 6 of the 20 lines
  // fitted, it would be 0 to 14.
  EXPECT_EQ(std::make_pair(low, high), std::make_pair(0, last));
  struct Step { const char* what; std::function<void()> act; int want_first; };
  // The steps build on one another, so their order matters. EM_LINESCROLL is relative: it reaches
  // 4 only because the step before it went to 0. The targets 3 and 4 also need the last first line
  // to be at least 4.
  const Step steps[] = {
      {"the line above", [&] { scroll(SB_LINEUP); }, last - 1},
      {"the thumb let go", [&] { scroll(SB_THUMBPOSITION, 3); }, 3},
      {"the thumb past the end", [&] { scroll(SB_THUMBPOSITION, 500); }, last},
      {"the top", [&] { scroll(SB_TOP); }, 0},
      {"EM_LINESCROLL", [&] { SendMessage(e, EM_LINESCROLL, 0, MAKELPARAM(4, 0)); }, 4},
      {"the caret brought into view", [&] { w16_host_key(VK_HOME, W16_MOD_CTRL); pump(); }, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(first(), s.want_first);
    // The bar's position has to agree with the first visible line after any kind of scroll,
    // including one caused by the caret.
    EXPECT_EQ(GetScrollPos(e, SB_VERT), s.want_first);
  }
  // Text that all shows keeps the bar, and its thumb moves nothing.
  SetWindowText(e, "one\r\ntwo");
  EXPECT_TRUE(GetWindowLong(e, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 0);
  scroll(SB_THUMBPOSITION, 1);
  EXPECT_EQ(first(), 0);
}

TEST_F(Edit, DoubleClickSelectsAWord) {
  HWND e = make_edit(ES_AUTOHSCROLL, "alpha beta gamma");
  // "beta" sits after "alpha " in the system font: find a point inside it.
  HDC dc = GetDC(e);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  // The width of the first 8 characters plus one pixel gives a point just past "be", in the middle
  // of the word.
  int x = LOWORD(GetTextExtent(dc, "alpha be", 8)) + 1;
  ReleaseDC(e, dc);
  RECT rc;
  GetClientRect(e, &rc);
  POINT p = screen_point(e, x, rc.bottom / 2);
  w16_host_double_click(p.x, p.y, 1);
  pump();
  // "beta" covers 6 to 10; the expected end of 11 shows that the space after the word is selected
  // with it.
  EXPECT_EQ(sel(e), std::make_pair(6, 11));
}

}  // namespace
