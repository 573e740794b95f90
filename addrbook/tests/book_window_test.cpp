// The module's windows, commands and entry on a frame window and MDI client of the test's
// own: the strip and menu states, the fields' keys, Find, Paste, the views and a book too
// big for its list, the module protocol's answers, and printing through the PDF printer.
#include <w16/host.h>
#include <w16/kernel_testing.h>
#include <w16/windows.h>

#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addr_ids.h"
#include "addr_module.h"
#include "address_book.h"
#include "book_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace addrbook;
using namespace addrbook_test;

constexpr HINSTANCE kFrameInstance = 40;
constexpr WORD kModuleIndex = 0;

// Holds only the items the module has sent a state for. strip() reports any other item as enabled.
std::map<WORD, WORD> g_strip_state;  // item -> enabled, from the stand-in strip
std::vector<std::string> g_boxes;
std::string g_find_text;
bool g_find_case = false;
// Counts the print dialog's choices from 1: 1 is the current record, 2 the selected ones, 3 all.
int g_print_range = 3;

// Swallows the module's messages to its frame with the answer 0, so they do not reach
// DefWindowProc().
LRESULT frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m >= FM_CHILDACTIVATED && m <= FM_HELP) return 0;
  return DefWindowProc(w, m, wp, lp);
}

// The module's message carries the item in wParam, the new state in the low word of lParam and
// STRIP_ENABLE in the high word. Recording it lets a test check the strip without any buttons.
LRESULT stripProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && HIWORD(lp) == STRIP_ENABLE) {
    g_strip_state[WORD(wp)] = LOWORD(lp);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

void registerClass(const char* name, WNDPROC procedure) {
  WNDCLASS wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = kFrameInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = name;
  // A class left from the test before would make RegisterClass() fail and keep the old procedure
  // in use.
  UnregisterClass(name, kFrameInstance);
  RegisterClass(&wc);
}

std::string text(HWND window) {
  char buffer[256] = {};
  GetWindowText(window, buffer, sizeof buffer);
  return buffer;
}

// Boxes keep their texts; dialogs are answered as the test asks.
int answer(HWND box, void*) {
  const std::string title = text(box);
  std::string texts;
  // Joins the texts of the box's child windows with "|", so a message box reads "Address Book: No
  // records to print.|OK".
  for (HWND item = GetWindow(box, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
    if (!text(item).empty()) texts += (texts.empty() ? "" : "|") + text(item);
  g_boxes.push_back(title + ": " + texts);
  if (title == "Find Entry") {
    SetDlgItemText(box, IDC_SEARCH_TEXT, g_find_text.c_str());
    // The command flips the check box and does not set it, so it is sent only when the state kept
    // from the last search differs from the wanted one.
    if (g_find_case != windowState().case_sensitive) SendMessage(box, WM_COMMAND, IDC_SEARCH_CASE, 0);
    SendMessage(box, WM_COMMAND, IDOK, 0);
    return 1;
  }
  if (title == "Print") {
    // Relies on the three range buttons having consecutive ids: range 2 gives IDC_RANGE_CURRENT +
    // 1.
    CheckRadioButton(box, IDC_RANGE_CURRENT, IDC_RANGE_ALL, IDC_RANGE_CURRENT + g_print_range - 1);
    SendMessage(box, WM_COMMAND, IDOK, 0);
    return 1;
  }
  if (title == "Delete Record?") {
    SendMessage(box, WM_COMMAND, IDYES, 0);
    return 1;
  }
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

std::string dosPath(const std::string& host) {
  std::string out = "Z:";
  for (char c : host) out += c == '/' ? '\\' : c;
  return out;
}

class BookWindow : public BookFolder {
 protected:
  // Builds what the module expects to find around it: the utility library, a frame, an MDI client
  // and two popup menus. The order matters, as the library is initialised before the windows exist
  // and is told about them afterwards.
  void SetUp() override {
    BookFolder::SetUp();
    g_strip_state.clear();
    g_boxes.clear();
    util_ = LoadLibrary("KVUTIL");
    // LoadLibrary() returns an error code below 32 when it fails, so only 32 and above is a
    // handle.
    ASSERT_GE(util_, 32);
    // The program directory's DOS path must stay short.
    char program[] = "/tmp/kvaddrXXXXXX";
    ASSERT_NE(mkdtemp(program), nullptr);
    program_ = program;
    const char* from_env = std::getenv("KV_PROGRAM_DIR");
    const fs::path bin = from_env ? fs::path(from_env) : fs::current_path();
    // Links to the four libraries make them available under the short program directory, wherever
    // the build put them.
    for (const char* f : {"zelsyme", "zelsymem", "zelsymb", "zelsyma"})
      fs::create_symlink(bin / (std::string(f) + ".so"), fs::path(program_) / (std::string(f) + ".so"));
    ASSERT_TRUE(_INITUTILLIBRARY(kFrameInstance, (dosPath(program_) + "\\").c_str(), 0x0A03, 0x0006));
    registerClass("TestFrame", frameProc);
    registerClass("buttonStrip", stripProc);
    frame_ = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, 0, 0,
                          kFrameInstance, nullptr);
    window_popup_ = CreatePopupMenu();
    AppendMenu(window_popup_, MF_STRING, 4034, "&Tile");
    help_popup_ = CreatePopupMenu();
    AppendMenu(help_popup_, MF_STRING, 4045, "&Index");
    CLIENTCREATESTRUCT ccs{window_popup_, MDI_FIRST_CHILD};
    client_ = CreateWindow("MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, frame_, 0,
                           kFrameInstance, &ccs);
    _SETUTILAPPWINDOW(frame_);
    _SETUTILMDICLIENTWINDOW(client_);
    resources_ = LoadLibrary("KVADDR");
    ASSERT_GE(resources_, 32);
    ModuleState& m = moduleState();
    // The module's and the window's state are globals that survive from test to test, so both
    // start afresh here, with only the instance handle filled in.
    m = ModuleState{};
    m.module_instance = resources_;
    windowState() = WindowState{};
    w16_host_on_modal(answer, nullptr);
  }

  // Undoes the setup from the inside out: the book, the MDI child, the module, its classes, the
  // frame, and last the libraries that hold their code.
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    if (isOpen()) closeBook();
    if (moduleState().mdi_child) SendMessage(client_, WM_MDIDESTROY, WPARAM(moduleState().mdi_child), 0);
    _SENDAPP(0, AM_TERMINATE, 0, 0);
    // The module registers these classes in each init, and a class still present makes that init
    // fail.
    UnregisterClass("Address Book", kFrameInstance);
    UnregisterClass("addrWndClass", kFrameInstance);
    if (frame_) DestroyWindow(frame_);
    _DESTROYUTILLIBRARY(0);
    if (resources_ >= 32) FreeLibrary(resources_);
    if (util_ >= 32) FreeLibrary(util_);
    std::error_code ec;
    fs::remove_all(program_, ec);
    BookFolder::TearDown();
  }

  // Sends AM_INIT as the frame would and returns the module's answer, 1 for success. The block
  // lives on this stack frame, so the title the module writes into it is copied out before
  // returning.
  LPARAM init() {
    ModuleInit block;
    std::memset(&block, 0, sizeof block);
    block.frame_window = frame_;
    block.window_popup = window_popup_;
    block.help_popup = help_popup_;
    std::strcpy(block.window_text, "&Window");
    std::strcpy(block.help_text, "&Help");
    block.module_index = kModuleIndex;
    block.mdi_client = client_;
    std::strcpy(block.program_directory, (dosPath(program_) + "\\").c_str());
    std::strcpy(block.data_directory, dosPath(folder_).c_str());  // without its backslash
    const LPARAM r = _SENDAPP(kFrameInstance, AM_INIT, 0, reinterpret_cast<LPARAM>(&block));
    title_ = block.title;
    return r;
  }

  // Returns the new MDI child, or 0 when the init fails. Pumping the queue lets posted messages
  // arrive before the test looks at any state.
  HWND open(WORD show = 0) {
    if (init() != 1) return 0;
    HWND child = HWND(_SENDAPP(kFrameInstance, AM_CREATEWINDOW, 1, MAKELONG(client_, show)));
    w16_host_pump();
    return child;
  }

  void command(WORD id) {
    SendMessage(windowState().inner, WM_COMMAND, id, 0);
    w16_host_pump();
  }

  WORD strip(WORD item) { return g_strip_state.count(item) ? g_strip_state[item] : 1; }
  bool menuEnabled(UINT id) {
    return !(GetMenuState(moduleState().menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }
  std::vector<std::string> listLines() {
    std::vector<std::string> out;
    HWND list = windowState().list;
    const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // 80 bytes are enough: the longest line listLine() makes has 56 characters.
      char line[80] = {};
      SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
      out.push_back(line);
    }
    return out;
  }
  // The edits are numbered in card order, where 0 is the last name. The storage's field numbers
  // differ, as 0 is the first name there.
  std::string field(int edit) { return text(windowState().edits[edit]); }

  HINSTANCE util_ = 0, resources_ = 0;
  HWND frame_ = 0, client_ = 0;
  HMENU window_popup_ = 0, help_popup_ = 0;
  std::string program_, title_;
};

Row person(const std::string& first, const std::string& last, const std::string& mark = " ") {
  return Row{false, {mark, first, last}};
}

TEST_F(BookWindow, TheModuleProtocolsAnswers) {
  ASSERT_EQ(init(), 1);
  EXPECT_EQ(title_, "Address Book");
  EXPECT_EQ(book().folder, dosPath(folder_) + "\\");  // the backslash added
  EXPECT_STREQ(fieldDefinitions()[11].name, "HmPHONE");
  // The index is the kind of help asked for. Kinds 1 and 2 have contexts of their own, and the
  // others tested get the general 7000.
  const LPARAM contexts[] = {7000, 7003, 7002, 7000, 7000, 7000, 7000};
  for (WPARAM kind = 0; kind < std::size(contexts); ++kind)
    EXPECT_EQ(_SENDAPP(0, AM_HELPCONTEXT, kind, 0), contexts[kind]) << kind;
  // Before the book is open there is nothing to flush, and nothing to suspend or resume.
  EXPECT_EQ(_SENDAPP(0, AM_ACTIVECHANGED, 0, 0), 0);
  EXPECT_EQ(_SENDAPP(0, FM_FILEINUSE, 1, 0), 0);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
  const int count = GetMenuItemCount(moduleState().menu);
  EXPECT_EQ(count, 6);  // File, Edit, View, Record, and the frame's Window and Help
  // Menu positions count from 0, so 4 is the fifth entry. It must be the frame's own popup handle
  // and not a copy.
  EXPECT_EQ(GetSubMenu(moduleState().menu, 4), window_popup_);
}

// Follows one book from its blank placeholder to three cards, through both views, and checks strip
// and menu after each step. The steps build on each other, so their order cannot be changed.
TEST_F(BookWindow, StripAndMenuStatesFollowTheViewAndTheBook) {
  HWND child = open();
  ASSERT_NE(child, 0);
  // A new book: the card view on its placeholder.
  EXPECT_TRUE(windowState().card_view);
  struct Expect {
    WORD item;
    WORD enabled;
  };
  auto check = [&](const char* when, std::initializer_list<Expect> items) {
    for (const Expect& e : items) EXPECT_EQ(strip(e.item), e.enabled) << when << ": item " << e.item;
  };
  check("new book", {{STRIP_RECORDS, 0}, {STRIP_LIST, 0}, {STRIP_CANCEL, 0}, {STRIP_SELECT, 0}});
  EXPECT_FALSE(menuEnabled(CMD_CANCEL_EDITS));
  // View List on the blank record beeps and stays.
  w16_host_reset_beep_count();
  command(CMD_VIEW_LIST);
  EXPECT_EQ(w16_host_beep_count(), 1);
  EXPECT_TRUE(windowState().card_view);

  SetWindowText(windowState().edits[0], "Smith");
  w16_host_pump();
  check("typed", {{STRIP_CANCEL, 1}});
  EXPECT_TRUE(menuEnabled(CMD_CANCEL_EDITS));
  // Adding a card first saves the one being typed. Smith, Adams and Jones are thus three records,
  // the last of them saved by the change to the list.
  command(ACC_ADD_NEW);
  SetWindowText(windowState().edits[0], "Adams");
  command(ACC_ADD_NEW);
  SetWindowText(windowState().edits[0], "Jones");
  command(CMD_VIEW_LIST);
  EXPECT_FALSE(windowState().card_view);
  check("list view", {{STRIP_RECORDS, 1}, {STRIP_LIST, 0}, {STRIP_CANCEL, 0}, {STRIP_SELECT, 1}, {STRIP_FIRST, 0},
                      {STRIP_PREVIOUS, 0}, {STRIP_NEXT, 0}, {STRIP_LAST, 0}, {STRIP_NEW, 1}});
  for (UINT id : {CMD_FIRST, CMD_PREVIOUS, CMD_NEXT, CMD_LAST}) EXPECT_FALSE(menuEnabled(id)) << id;
  // Sorted by name and not in the order typed. With no first name the line still ends in the comma
  // and blank.
  EXPECT_EQ(listLines(), (std::vector<std::string>{"Adams, ", "Jones, ", "Smith, "}));

  // The menus by position, as WM_INITMENUPOPUP finds them.
  SendMessage(child, WM_INITMENUPOPUP, WPARAM(GetSubMenu(moduleState().menu, 3)), MAKELONG(3, 0));
  EXPECT_TRUE(menuEnabled(CMD_SELECT));
  EXPECT_FALSE(menuEnabled(CMD_FIND_NEXT));  // no search text yet
  EXPECT_FALSE(menuEnabled(CMD_UNDELETE));
  SendMessage(child, WM_INITMENUPOPUP, WPARAM(GetSubMenu(moduleState().menu, 2)), MAKELONG(2, 0));
  EXPECT_FALSE(menuEnabled(CMD_VIEW_LIST));
  EXPECT_TRUE(menuEnabled(CMD_VIEW_RECORD));

  // Back to the card of the first line: nothing before it.
  SendMessage(windowState().list, LB_SETCURSEL, 0, 0);
  command(STRIP_RECORDS);
  EXPECT_TRUE(windowState().card_view);
  EXPECT_EQ(field(0), "Adams");
  check("first card", {{STRIP_RECORDS, 0}, {STRIP_LIST, 1}, {STRIP_FIRST, 0}, {STRIP_PREVIOUS, 0}, {STRIP_NEXT, 1},
                       {STRIP_LAST, 1}, {STRIP_SELECT, 0}});
  command(ACC_LAST);
  EXPECT_EQ(field(0), "Smith");
  check("last card", {{STRIP_FIRST, 1}, {STRIP_PREVIOUS, 1}, {STRIP_NEXT, 0}, {STRIP_LAST, 0}});
  command(ACC_PREVIOUS);
  EXPECT_EQ(field(0), "Jones");
  check("middle card", {{STRIP_FIRST, 1}, {STRIP_PREVIOUS, 1}, {STRIP_NEXT, 1}, {STRIP_LAST, 1}});
  SendMessage(child, WM_INITMENUPOPUP, WPARAM(GetSubMenu(moduleState().menu, 3)), MAKELONG(3, 0));
  EXPECT_FALSE(menuEnabled(CMD_SELECT));
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

// The card has 14 edits, 0 to 13. Tab and Shift+Tab pass from one end to the other, while Up and
// Enter step to the previous and the next field.
TEST_F(BookWindow, TabWrapsAroundTheCard) {
  ASSERT_NE(open(), 0);
  WindowState& w = windowState();
  SetFocus(w.edits[13]);
  w16_host_pump();
  w16_host_key(VK_TAB, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), w.edits[0]);
  w16_host_key(VK_TAB, W16_MOD_SHIFT);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), w.edits[13]);
  w16_host_key(VK_UP, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), w.edits[12]);
  w16_host_key(VK_RETURN, 0);
  w16_host_pump();
  EXPECT_EQ(GetFocus(), w.edits[13]);
}

// The cases run in sequence on one open window: "next" goes on from the search text and the card
// the case before has left.
TEST_F(BookWindow, FindWithAndWithoutCaseSensitive) {
  writeTable("Address.DBF", currentFields(), {person("Anne", "smith"), person("Bo", "Adams"), person("Cy", "Smithers")});
  ASSERT_NE(open(), 0);
  command(CMD_VIEW_RECORD);
  struct Case {
    const char* text;
    bool case_sensitive;
    bool next;
    const char* found;  // last name, or null when a box says there is none
    const char* box;
  };
  const Case kCases[] = {
      {"SMITH", false, false, "smith", nullptr},
      {"SMITH", false, true, "Smithers", nullptr},
      {"SMITH", false, true, nullptr, "Address Book: No remaining occurences of 'SMITH'|OK"},
      {"SMITH", true, false, nullptr, "Address Book: No occurences of 'SMITH'|OK"},
      {"Smith", true, false, "Smithers", nullptr},
      {"dams", true, false, "Adams", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text + std::string(c.next ? " next" : "") + (c.case_sensitive ? " case" : ""));
    g_boxes.clear();
    g_find_text = c.text;
    g_find_case = c.case_sensitive;
    const std::string before = field(0);
    command(c.next ? ACC_FIND_NEXT : ACC_FIND);
    if (c.found) {
      // In name order the cards are Adams, smith, Smithers. "dams" finds Adams although Smithers
      // is current, so a new search starts from the first card and matches inside a name.
      EXPECT_EQ(field(0), c.found);
      // Find opens its dialog, which answer() records as one box. Find Next repeats the last text
      // and opens none.
      EXPECT_EQ(g_boxes.size(), c.next ? 0u : 1u);  // the dialog
    } else {
      EXPECT_EQ(field(0), before);  // the current card stays
      ASSERT_FALSE(g_boxes.empty());
      EXPECT_EQ(g_boxes.back(), c.box);
    }
  }
}

TEST_F(BookWindow, PasteTurnsControlCharactersIntoBlanks) {
  ASSERT_NE(open(), 0);
  WindowState& w = windowState();
  ASSERT_TRUE(OpenClipboard(w.inner));
  EmptyClipboard();
  const char kText[] = "a\tb\r\nc";
  // The size includes the closing zero that CF_TEXT needs. Once SetClipboardData() succeeds the
  // block belongs to the clipboard, so it is not freed here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof kText);
  std::memcpy(GlobalLock(block), kText, sizeof kText);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  SetFocus(w.edits[2]);
  w16_host_pump();
  command(CMD_PASTE);
  // Each control character becomes one blank: the tab gives one, and the carriage return and line
  // feed give two.
  EXPECT_EQ(field(2), "a b  c");
}

TEST_F(BookWindow, ListLinesCutNamesAndMarkSelectedCards) {
  ADDRRECORD r;
  clearRecord(r);
  std::strcpy(r.lname, "Lee");
  std::strcpy(r.fname, "Al");
  char line[64];
  listLine(r, line);
  EXPECT_STREQ(line, "Lee, Al");
  r.mark = '+';
  listLine(r, line);
  // The mark stands at column 55, counted from 0: "Lee, Al" takes 7 characters and 48 blanks fill
  // up to it.
  EXPECT_EQ(std::string(line), "Lee, Al" + std::string(48, ' ') + "+");
  std::memset(r.lname, 'L', 45);
  r.lname[45] = '\0';
  std::strcpy(r.fname, "First+");
  listLine(r, line);
  EXPECT_EQ(std::strlen(line), 56u);
  // 45 letters, the comma and blank, and the 6 of "First+" make 53. Two blanks follow, and the
  // mark at column 55 brings the length to 56.
  EXPECT_EQ(std::string(line).substr(0, 53), std::string(45, 'L') + ", First+");
  EXPECT_EQ(line[55], '+');
  r.mark = ' ';
  listLine(r, line);
  EXPECT_EQ(std::string(line), std::string(45, 'L') + ", First+");  // ends in "+" but is not selected
}

// The unselected card "Plus, First+" ends in a plus sign of its own. A toggle that judged by the
// end of the line would take it for selected and clear it.
TEST_F(BookWindow, SelectRecordGoesByTheMarkNotTheLine) {
  writeTable("Address.DBF", currentFields(), {person("First+", "Plus"), person("Bo", "Adams", "+")});
  ASSERT_NE(open(), 0);
  ASSERT_FALSE(windowState().card_view);
  EXPECT_EQ(listLines()[1], "Plus, First+");
  SendMessage(windowState().list, LB_SETCURSEL, 1, 0);
  command(STRIP_SELECT);
  // The text is 12 characters long, so 43 blanks bring the mark to column 55.
  EXPECT_EQ(listLines()[1], "Plus, First+" + std::string(43, ' ') + "+");
  SendMessage(windowState().list, LB_SETCURSEL, 0, 0);
  // The same command on a card already marked takes the mark away.
  command(STRIP_SELECT);
  EXPECT_EQ(listLines()[0], "Adams, Bo");
  ASSERT_EQ(closeBook(), DB_OK);
  const auto rows = readWithDbf();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].substr(0, 4), "0|+|");  // Plus, First+ now selected
  EXPECT_EQ(rows[1].substr(0, 4), "0||B");
}

TEST_F(BookWindow, ASecondCreateAnswersTheOneWindow) {
  HWND child = open();
  ASSERT_NE(child, 0);
  const DWORD total = book().total;
  HWND again = HWND(_SENDAPP(kFrameInstance, AM_CREATEWINDOW, 0, MAKELONG(client_, 0)));
  w16_host_pump();
  EXPECT_EQ(again, child);
  // The second request must not open the book anew or append a card, so the record count has to
  // stay as it was.
  EXPECT_EQ(book().total, total);
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
}

TEST_F(BookWindow, AnotherUserOfTheTableSuspendsTheBookWhateverItsSpelling) {
  writeTable("Address.DBF", currentFields(), {person("Anne", "Lee")});
  ASSERT_NE(open(), 0);
  command(CMD_VIEW_RECORD);
  SetWindowText(windowState().edits[0], "Typed");
  // Another name for the same folder, spelt in another case, names the same file.
  fs::create_directory_symlink(folder_, folder_ + "_link");
  std::string other = dosPath(folder_ + "_link") + "\\address.dbf";
  for (char& c : other) c = char(tolower(static_cast<unsigned char>(c)));
  // A first argument of 0 announces that the named file is about to be used elsewhere, and the
  // book closes its files. The call with 1 further down says that use is over.
  _SENDAPP(0, FM_FILEINUSE, 0, LPARAM(other.c_str()));
  EXPECT_FALSE(isOpen());
  _SENDAPP(0, FM_FILEINUSE, 1, 0);
  EXPECT_TRUE(isOpen());
  EXPECT_EQ(field(0), "Typed");  // what the user typed survives
  command(ACC_ADD_NEW);          // and is saved
  ASSERT_EQ(closeBook(), DB_OK);
  EXPECT_EQ(readWithDbf()[0].substr(0, 15), "0||Anne|Typed||");
}

TEST_F(BookWindow, ABookTooBigForItsListShowsTheFirstLinesAndReachesTheRest) {
  std::vector<Row> rows;
  // More than 32767, the largest count a signed 16-bit number holds, so the list cannot take every
  // card.
  constexpr int kCards = 32800;
  for (int i = 0; i < kCards; ++i) {
    char last[16];
    std::snprintf(last, sizeof last, "N%05d", i);
    rows.push_back(person("x", last));
  }
  writeTable("Address.DBF", currentFields(), rows);
  ASSERT_NE(open(), 0);
  EXPECT_FALSE(windowState().card_view);
  EXPECT_EQ(SendMessage(windowState().list, LB_GETCOUNT, 0, 0), 32767);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("32767 of 32800"), std::string::npos) << g_boxes[0];
  SendMessage(windowState().list, LB_SETCURSEL, 0, 0);
  command(CMD_VIEW_RECORD);
  command(ACC_LAST);
  EXPECT_EQ(field(0), "N32799");
  command(CMD_VIEW_LIST);
  ASSERT_EQ(g_boxes.size(), 2u) << g_boxes[1];  // said again each time
  // Card 32798 lies past the last listed line, so no line could be selected for it.
  g_find_text = "N32798";
  g_find_case = false;
  command(ACC_FIND);
  EXPECT_TRUE(windowState().card_view);  // beyond the list: the card shows it
  EXPECT_EQ(field(0), "N32798");
}

TEST_F(BookWindow, LowDiskSpaceWarnsAndTheBookOpensAllTheSame) {
  writeTable("Address.DBF", currentFields(), {person("Al", "Adams")});
  w16_set_disk_free(1000);
  HWND child = open();
  // Reset before the first assertion, so a failing one cannot leave the small disk to the tests
  // that follow.
  w16_set_disk_free(-1);
  ASSERT_NE(child, 0);
  EXPECT_TRUE(isOpen());
  ASSERT_FALSE(g_boxes.empty());
  // rfind() from position 0 returns 0 only when the box's text starts with this warning; the
  // buttons may follow it.
  EXPECT_EQ(g_boxes[0].rfind("Address Book: Low disk space detected.\nModifying the address book may cause data loss.", 0), 0u)
      << g_boxes[0];
}

TEST_F(BookWindow, InitFailuresAreReportedWithTheirCodes) {
  // The class is there already: its registration fails (4868).
  ASSERT_EQ(init(), 1);
  g_boxes.clear();
  EXPECT_EQ(init(), 0);
  ASSERT_FALSE(g_boxes.empty());
  // The box shows the code in hexadecimal: 4868 is 0x1304, and 4866 below is 0x1302.
  EXPECT_NE(g_boxes[0].find("Windows Allocate Error 1304"), std::string::npos) << g_boxes[0];
  // The class's zero-filled block cannot be had (4866): one allocation after another is
  // made to fail until it is that one.
  bool seen = false;
  for (int nth = 1; nth < 60 && !seen; ++nth) {
    // Every attempt needs a module that was never initialised. With the classes still registered,
    // init would fail for that reason and not for the allocation.
    _SENDAPP(0, AM_TERMINATE, 0, 0);
    UnregisterClass("Address Book", kFrameInstance);
    UnregisterClass("addrWndClass", kFrameInstance);
    g_boxes.clear();
    w16_fail_allocation(nth);
    const LPARAM answer = init();
    w16_fail_allocation(0);
    for (const auto& b : g_boxes) {
      // Failing another allocation may bring up a different box or none at all. Such attempts are
      // passed over, and only the wanted code counts.
      if (b.find("Local Allocate Error 1302") == std::string::npos) continue;
      seen = true;
      EXPECT_EQ(answer, 0);
    }
  }
  EXPECT_TRUE(seen);
}

// Printing through the layer's PDF printer, read back by poppler.
class BookPrinting : public BookWindow {
 protected:
  void SetUp() override {
    BookWindow::SetUp();
    setenv("HOME", folder_.c_str(), 1);  // FILE: jobs go there under the job's name
    WriteProfileString("devices", "Kaveldor PDF Printer", "KVPDF,FILE:");
    // Names the default printer as device, driver and port, matching the devices entry above.
    WriteProfileString("windows", "device", "Kaveldor PDF Printer,KVPDF,FILE:");
  }
  std::string pdf() const { return folder_ + "/Address Book.pdf"; }
  static std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
  }
  // Records a page, from the printer's own metrics as the job measures them.
  static int recordsPerPage(double& record_points) {
    HDC ic = _GETPRINTERIC();
    const int dpi = GetDeviceCaps(ic, LOGPIXELSY);
    // The page height in twentieths of a point, 1440 to the inch: 3300 pixels at 300 dots an inch
    // give 15840.
    const int page = MulDiv(GetDeviceCaps(ic, VERTRES), 1440, dpi);
    // Maps 1440 logical units to one inch, so the text metrics come in the same unit as page. The
    // mode is set first, because extents have no effect in the fixed modes.
    SetMapMode(ic, MM_ANISOTROPIC);
    SetWindowExt(ic, 1440, 1440);
    SetViewportExt(ic, GetDeviceCaps(ic, LOGPIXELSX), dpi);
    TEXTMETRIC tm{};
    GetTextMetrics(ic, &tm);
    DeleteDC(ic);
    const int record = 15 * (tm.tmHeight + tm.tmExternalLeading);
    record_points = record / 20.0;
    // Takes off a one-inch margin at top and bottom. With lines of 240 units a record of 15 lines
    // is 3600, and 12960 / 3600 gives 3 a page. A record taller than the page still counts as one.
    return std::max(1, (page - 2880) / record);
  }
};

TEST_F(BookPrinting, AllRecordsFillPagesOfWholeRecordsAtTheMargin) {
  if (!fs::exists("/usr/bin/pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  std::vector<Row> rows;
  // Two-digit numbers keep name order equal to number order, so the first page starts with F10.
  for (int i = 0; i < 12; ++i) rows.push_back(person("F" + std::to_string(10 + i), "L" + std::to_string(10 + i)));
  writeTable("Address.DBF", currentFields(), rows);
  ASSERT_NE(open(), 0);
  g_print_range = 3;
  command(ACC_PRINT);
  ASSERT_TRUE(fs::exists(pdf())) << (g_boxes.empty() ? "" : g_boxes.back());
  double record_points = 0;
  const int per_page = recordsPerPage(record_points);
  const std::string info = run("pdfinfo '" + pdf() + "'");
  const int pages = std::atoi(info.substr(info.find("Pages:") + 6).c_str());
  // Rounds up: 12 records at 5 a page need 3 pages, the last one partly filled.
  EXPECT_EQ(pages, (12 + per_page - 1) / per_page) << per_page << " a page";
  EXPECT_NE(info.find("Address Book"), std::string::npos);
  // The name lines: at the one-inch margin from the paper's edge (the printing library puts
  // the origin at the paper's corner, not the printable area's), one record height apart.
  const std::string words = run("pdftotext -f 1 -l 1 -bbox '" + pdf() + "' -");
  std::vector<double> tops;
  for (int i = 0; i < std::min(per_page, 12); ++i) {
    // The brackets of the surrounding tags are part of the search, so only the whole word matches.
    // Its position is read from the tag just before it.
    const std::string word = ">F" + std::to_string(10 + i) + "<";
    const size_t at = words.find(word);
    ASSERT_NE(at, std::string::npos) << word;
    const size_t line = words.rfind("<word", at);
    const std::string tag = words.substr(line, at - line);
    const double x = std::atof(tag.substr(tag.find("xMin=\"") + 6).c_str());
    // The coordinates are in points, 72 to the inch.
    EXPECT_NEAR(x, 72.0, 1.5) << word;
    tops.push_back(std::atof(tag.substr(tag.find("yMin=\"") + 6).c_str()));
  }
  for (size_t k = 1; k < tops.size(); ++k) EXPECT_NEAR(tops[k] - tops[0], k * record_points, 1.5) << k;
  EXPECT_TRUE(g_boxes.size() == 1) << g_boxes.back();  // only the range dialog
}

TEST_F(BookPrinting, SelectedRecordsWithNoneSelectedPrintNothing) {
  writeTable("Address.DBF", currentFields(), {person("Al", "Adams"), person("Bo", "Brown")});
  ASSERT_NE(open(), 0);
  g_print_range = 2;
  command(ACC_PRINT);
  // The first box is the range dialog and the second the message that there is nothing to print.
  ASSERT_EQ(g_boxes.size(), 2u);
  EXPECT_EQ(g_boxes[1], "Address Book: No records to print.|OK");
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(BookPrinting, AfterTheSelectedRecordsTheFirstSelectedIsCurrent) {
  if (!fs::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "poppler-utils is not installed";
  writeTable("Address.DBF", currentFields(),
             {person("Zed", "Zorn", "+"), person("Al", "Adams"), person("Mo", "Moss", "+"), person("Bo", "Brown")});
  ASSERT_NE(open(), 0);
  g_print_range = 2;
  command(ACC_PRINT);
  ASSERT_TRUE(fs::exists(pdf()));
  const std::string text = run("pdftotext -layout '" + pdf() + "' -");
  EXPECT_NE(text.find("Mo Moss"), std::string::npos);
  EXPECT_NE(text.find("Zed Zorn"), std::string::npos);
  EXPECT_EQ(text.find("Al Adams"), std::string::npos);
  EXPECT_EQ(text.find("Bo Brown"), std::string::npos);
  // Zorn is the first selected record in the table, but Moss comes first by name. Printing leaves
  // the book on that card.
  EXPECT_STREQ(book().record.lname, "Moss");
  EXPECT_EQ(moduleState().print_range, 2);  // kept for the next print
}

}  // namespace
