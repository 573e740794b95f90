// The list view: its lines for the selected records, the heading lines alone when none is
// selected, the list box's limit and six-digit record numbers on a table written by a script
// of its own; and the Define List View dialog by its buttons, as a user presses them.
#include "list_view.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../tests/fixture_files.h"
#include "db_lifecycle.h"
#include "form_order.h"
#include "index_table.h"
#include "kdf_file.h"
#include "list_lines.h"
#include "list_view_file.h"
#include "module_ids.h"
#include "module_messages.h"
#include "module_state.h"
#include "record_access.h"
#include "record_selection_ids.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// Each modal window takes the next action; a message box (no list, no formula) is recorded
// and closed.
std::deque<std::function<void(HWND)>> g_actions;
std::vector<std::string> g_boxes;

// Joins the texts of all child windows without a separator, so a message can be searched for
// without knowing which control holds it.
std::string texts(HWND dialog) {
  std::string out;
  for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    char text[400] = {};
    GetWindowText(item, text, sizeof text);
    out += text;
  }
  return out;
}

int answerModal(HWND window, void*) {
  // The dialogs under test are recognised by a control: 100 is the field list of Define List View,
  // the other the formula of the record selection. A window with neither is taken for a message
  // box.
  const bool dialog = GetDlgItem(window, 100) || GetDlgItem(window, IDC_SELECT_FORMULA);
  if (!dialog || g_actions.empty()) {
    g_boxes.push_back(texts(window));
    // A dialog for which no action is left is cancelled, so the test goes on instead of waiting.
    // Its texts are in g_boxes by then, where the checks on that list find them.
    if (dialog) SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    else SendMessage(window, WM_COMMAND, IDOK, 0);
    return 1;
  }
  // Taken off the queue before it runs, because an action can open a further dialog. This function
  // is then entered again and must find the next action in front, not the one still running.
  auto action = g_actions.front();
  g_actions.pop_front();
  action(window);
  return 1;
}

// Sends what a clicked button would send to its dialog. SendMessage returns only after the dialog
// has dealt with it, so the effect can be checked in the next statement.
void press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, WPARAM(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED)); }
void pick(HWND dialog, const char* name) {
  // The search starts at the top because of -1 and matches whole names only. LB_ERR is negative,
  // so a missing name fails below.
  const auto at = SendDlgItemMessage(dialog, 100, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name));
  ASSERT_GE(at, 0) << name;
  SendDlgItemMessage(dialog, 100, LB_SETCURSEL, WPARAM(at), 0);
}
std::string preview(HWND dialog) {
  char text[2000] = {};
  GetDlgItemText(dialog, 101, text, sizeof text);
  return text;
}

// The list box leaves the drawing of its lines to its parent window, so this one has to pass
// WM_DRAWITEM on to drawListItem.
LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && wParam == kListBoxId) {
    drawListItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Measured on a screen context with the fixed font, to work out line widths in pixels
// independently of the list view.
int fixedCharWidth() {
  HDC dc = GetDC(0);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(0, dc);
  return tm.tmAveCharWidth;
}

// A database of its own in a host folder: NAME (C 10, indexed), AGE (N 3), MEMBER (L),
// WIDE (C 250) and NOTES (memo).
struct ListViewTest : testing::Test {
  fs::path dir;
  std::string path;
  DBCONTEXT& c = dbContext();
  HINSTANCE module = 0;
  HWND host = 0;

  void SetUp() override {
    // A writable array, since mkdtemp replaces the six X in place with the name it has chosen.
    char folder[] = "/tmp/kvlvXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir = folder;
    path = "Z:" + dir.string() + "/PEOPLE.KDF";
    for (char& ch : path) ch = ch == '/' ? '\\' : ch;
    module = LoadLibrary("KVDBMN");
    ASSERT_GE(module, 32);
    ModuleState& m = moduleState();
    m.module_instance = module;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    setNoticeSource(testNotice);
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(addField(kCharacter, "NAME", "", 10, rectOf(100, 100, 1500, 300), 0), 0);
    ASSERT_EQ(addField(kNumeric, "AGE", "", 3, rectOf(100, 400, 600, 600), 0), 0);
    ASSERT_EQ(addField(kLogical, "MEMBER", "", 1, rectOf(100, 700, 600, 900), 0), 0);
    ASSERT_EQ(addField(kCharacter, "WIDE", "", 250, rectOf(100, 1000, 3000, 1200), 0), 0);
    ASSERT_EQ(addField(kMemo, "NOTES", "", 10, rectOf(100, 1300, 3000, 2000), 0), 0);
    recomputeRecordOffsets();
    ASSERT_EQ(addIndex(findFieldByName("NAME"), "PEOPLE"), 0);
    ASSERT_EQ(createDatabase(&c, path), CreateResult::created);
    // Closed and opened again so that each test works on a database read back from its files, not
    // on the definition just built in memory.
    closeDatabase(&c);
    reopen();
    WNDCLASS wc{};
    wc.lpfnWndProc = hostProc;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "listViewHost";
    RegisterClass(&wc);
    host = CreateWindow("listViewHost", "Database", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 400, 0, 0, 0, nullptr);
    ASSERT_NE(host, 0);
    // The View button of the dialog addresses its command to this window; the test of the buttons
    // takes it from there.
    m.database_window = host;
    g_actions.clear();
    g_boxes.clear();
    w16_host_on_modal(answerModal, nullptr);
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    // An action still waiting means that an expected dialog never opened. EXPECT only records
    // this, and the cleanup below goes on.
    EXPECT_TRUE(g_actions.empty()) << "actions left for dialogs that never opened";
    destroyListView();
    if (host) DestroyWindow(host);
    closeDatabase(&c);
    discardContext();
    takeModuleMessages();
    resetModuleState();
    if (module >= 32) FreeLibrary(module);
    // With an error code, remove_all reports trouble without throwing, so cleanup cannot end the
    // test run.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void reopen() {
    ASSERT_EQ(initContext(), 1);
    ASSERT_EQ(openDatabase(&c, path), OpenResult::opened);
    buildFormOrder(&c);
  }
  void append(const char* name, int age, char member) {
    // The whole record is blanked first, so WIDE, NOTES and the byte before the first field hold
    // nothing of the record last read. The values below are written without padding and rely on
    // this.
    std::memset(recordBuffer(&c), ' ', c.recordLength);
    auto set = [&](const char* field, const std::string& value) {
      FIELDOBJ* f = findFieldByName(field);
      std::memcpy(recordBuffer(&c) + f->recordOffset, value.data(), value.size());
    };
    set("NAME", name);
    char text[8];
    // Three places, right-justified, fill the AGE field exactly: 5 becomes two blanks and a 5.
    std::snprintf(text, sizeof text, "%3d", age);
    set("AGE", text);
    set("MEMBER", std::string(1, member));
    ASSERT_EQ(writeRecord(&c, 1), 0) << name;
  }
  HWND shown() {
    HWND box = createListBox(host, 0);
    EXPECT_NE(box, 0);
    return box;
  }
  std::vector<std::string> items(HWND box) {
    std::vector<std::string> out;
    const int n = int(SendMessage(box, LB_GETCOUNT, 0, 0));
    // Each item's data is a pointer to the text of its line; the text is copied, so the result
    // outlives the list box's contents.
    for (int i = 0; i < n; ++i) out.push_back(reinterpret_cast<const char*>(SendMessage(box, LB_GETITEMDATA, WPARAM(i), 0)));
    return out;
  }
  void setFormula(const char* formula) {
    // The criteria are addressed by byte: start text from 1, end text from 42, formula from 83
    // with 123 bytes, sort fields from 206 and directions at 209. Copying at most 122 characters
    // into cleared bytes keeps the closing zero.
    uint8_t* criteria = listViewCriteria();
    std::memset(criteria + 83, 0, 123);
    std::strncpy(reinterpret_cast<char*>(criteria + 83), formula, 122);
  }
};

TEST_F(ListViewTest, EveryActiveRecordUnderTheHeadingsInTheListsOrder) {
  append("Smith", 40, 'T');
  append("Adams", 5, ' ');
  append("Brown", 7, 'N');
  uint8_t removed = 0;
  ASSERT_EQ(gotoRecord(&c, 2, &removed), 0);
  // The removed record keeps its place in the table, so Brown is still number 3 in the list below.
  ASSERT_EQ(removeRecord(&c), 0);
  ASSERT_EQ(gotoRecord(&c, 3, &removed), 0);
  resetListOrder();
  resetListViewCriteria();
  // Sorted by NAME descending.
  listViewCriteria()[206] = uint8_t(findFieldByName("NAME")->fieldNumber);
  // This direction value makes the first key descend, so Smith, record 1, has to stand above
  // Brown, record 3.
  listViewCriteria()[209] = 6;
  HWND box = shown();
  ASSERT_TRUE(showListView(box, &c));
  const std::vector<std::string> lines = items(box);
  // Heading, separator and the two records that are still active.
  ASSERT_EQ(lines.size(), 4u);
  const std::string header = listHeaderLine();
  EXPECT_EQ(lines[0], header);
  EXPECT_EQ(header.substr(0, 40), " rec# | NAME       | AGE | MEMBER | WIDE");
  EXPECT_EQ(header.find("NOTES"), std::string::npos);  // memos are no default column
  EXPECT_EQ(lines[1], listSeparatorLine(header));
  EXPECT_EQ(lines[2].substr(0, 32), "   1)   Smith         40   T    ");
  EXPECT_EQ(lines[3].substr(0, 32), "   3)   Brown          7   N    ");
  for (const std::string& line : lines) EXPECT_EQ(line.size(), header.size());
  // The record current before stays current, its line selected.
  EXPECT_EQ(c.currentRecord, 3u);
  // Items count from 0 and the first two are headings, so the second record in the list is item 3.
  EXPECT_EQ(SendMessage(box, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(listItemOfRecord(1), 2);
  // A record that is not in the list gives 1, the item of the separator, just above the first
  // record.
  EXPECT_EQ(listItemOfRecord(2), 1);
  // Setting the selection by message sends no notification to the parent, so selectListItem is
  // called by hand to make that line's record current.
  SendMessage(box, LB_SETCURSEL, 2, 0);
  selectListItem();
  EXPECT_EQ(c.currentRecord, 1u);
  // The position counts the records alone, from 0: item 2 less the two heading lines.
  EXPECT_EQ(listView().position, 0);
  // The extent covers the line in the fixed font.
  EXPECT_EQ(SendMessage(box, LB_GETHORIZONTALEXTENT, 0, 0), LRESULT(header.size() * size_t(fixedCharWidth())));
}

TEST_F(ListViewTest, NoRecordSelectedLeavesTheHeadingsAndSaysSo) {
  append("Smith", 40, 'T');
  resetListViewCriteria();
  setFormula("AGE > 100");
  HWND box = shown();
  // An empty selection is no failure: the result is still true, with one message and the two
  // heading lines.
  EXPECT_TRUE(showListView(box, &c));
  EXPECT_EQ(SendMessage(box, LB_GETCOUNT, 0, 0), 2);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("No Records Meet Current Selection Criteria."), std::string::npos) << g_boxes[0];
}

TEST_F(ListViewTest, DefineListViewByItsButtons) {
  append("Smith", 40, 'T');
  resetListOrder();
  buildListOrder();
  // Each entry is the place of a field counted from 0, and -1 ends the list. NOTES, the fifth
  // field, is left out because it is a memo.
  const std::vector<int16_t> defaults(listOrder(), listOrder() + 5);
  EXPECT_EQ(defaults, (std::vector<int16_t>{0, 1, 2, 3, -1}));

  // Remove All, then two fields (one by a double click), Remove Last, a third: OK.
  g_actions.push_back([](HWND d) {
    EXPECT_EQ(preview(d), "rec#) NAME AGE MEMBER WIDE ");
    EXPECT_EQ(SendDlgItemMessage(d, 100, LB_GETCOUNT, 0, 0), 4);  // no memo
    press(d, 104);
    EXPECT_EQ(preview(d), "rec#) ");
    pick(d, "AGE");
    press(d, 102);
    pick(d, "WIDE");
    SendMessage(d, WM_COMMAND, 100, MAKELPARAM(GetDlgItem(d, 100), LBN_DBLCLK));
    // Takes off WIDE, which the double click had just added, so only AGE stands before NAME.
    press(d, 103);
    pick(d, "NAME");
    press(d, 102);
    EXPECT_EQ(preview(d), "rec#) AGE NAME ");
    press(d, IDOK);
  });
  EXPECT_EQ(runListOrderDialog(host), 1);
  EXPECT_EQ(std::vector<int16_t>(listOrder(), listOrder() + 3), (std::vector<int16_t>{1, 0, -1}));

  // Remove All with Cancel keeps them; with OK the default columns come back.
  g_actions.push_back([](HWND d) {
    press(d, 104);
    press(d, IDCANCEL);
  });
  EXPECT_EQ(runListOrderDialog(host), 0);
  EXPECT_EQ(std::vector<int16_t>(listOrder(), listOrder() + 3), (std::vector<int16_t>{1, 0, -1}));
  // OK with no column chosen does not leave an empty list: the default columns are built again.
  g_actions.push_back([](HWND d) {
    press(d, 104);
    press(d, IDOK);
  });
  EXPECT_EQ(runListOrderDialog(host), 1);
  EXPECT_EQ(listHeaderLine().substr(0, 40), " rec# | NAME       | AGE | MEMBER | WIDE");

  // The 127th column can be added, the 128th cannot.
  g_actions.push_back([](HWND d) {
    press(d, 104);
    pick(d, "AGE");
    // One press more than there is room for. The last one has no effect and opens no message box,
    // as the check of g_boxes below shows.
    for (int i = 0; i < 128; ++i) press(d, 102);
    press(d, IDOK);
  });
  EXPECT_EQ(runListOrderDialog(host), 1);
  int columns = 0;
  while (columns < kListOrderEntries && listOrder()[columns] >= 0) ++columns;
  EXPECT_EQ(columns, 127);
  EXPECT_TRUE(g_boxes.empty());

  // Criteria: the selection dialog under its title, its formula kept on OK; View asks the
  // window for the list view.
  std::string title;
  // Button 105 opens the selection dialog inside this action, and the next action in the queue
  // answers it. Only when that dialog has closed does 107 follow, which asks for the view and ends
  // this dialog with 1.
  g_actions.push_back([&](HWND d) {
    press(d, 104);
    press(d, 105);
    press(d, 107);
  });
  g_actions.push_back([&](HWND d) {
    char text[80] = {};
    GetWindowText(d, text, sizeof text);
    title = text;
    SetDlgItemText(d, IDC_SELECT_FORMULA, "AGE > 30");
    press(d, IDOK);
  });
  EXPECT_EQ(runListOrderDialog(host), 1);
  EXPECT_EQ(title, "Select Records for List View");
  EXPECT_STREQ(reinterpret_cast<const char*>(listViewCriteria() + 83), "AGE > 30");
  MSG msg{};
  // The command was posted, not sent, so it is still waiting in the window's queue and can be
  // taken out without the window acting on it.
  ASSERT_TRUE(PeekMessage(&msg, host, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(CMD_LIST_VIEW));
}

TEST_F(ListViewTest, AColumnTooWideToScrollIsRefused) {
  // Each WIDE column takes 253 characters of the line, which scrolls up to 32,767 pixels.
  const int width = fixedCharWidth();
  int fit = 0;
  while ((8 + (fit + 1) * 253 - 1) * width <= 32767) ++fit;
  // Makes sure that the width is what stops the adding, not the limit of 127 columns.
  ASSERT_LT(fit, 127);
  g_actions.push_back([&](HWND d) {
    press(d, 104);
    pick(d, "WIDE");
    // Runs fit + 1 times, so just the last press is refused. Its message box is recorded while
    // this action is still running.
    for (int i = 0; i <= fit; ++i) press(d, 102);
    press(d, IDOK);
  });
  EXPECT_EQ(runListOrderDialog(host), 1);
  int columns = 0;
  while (listOrder()[columns] >= 0) ++columns;
  EXPECT_EQ(columns, fit);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("Adding WIDE would make the lines of the List View too wide to scroll."), std::string::npos)
      << g_boxes[0];
  EXPECT_TRUE(listLineFits(listOrder(), width));
}

// A table of 100,001 records written by a script: the list box's limit (32,765 records
// under the two heading lines) and record numbers of six digits.
const char kAppend[] = R"(
import struct, sys
path, count = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, 'rb').read())
header, length = struct.unpack_from('<HH', data, 8)
offset, at = 1, 32
fields = {}
while data[at] != 0x0D:
    name = data[at:at + 11].split(b'\0')[0].decode()
    fields[name] = (offset, data[at + 16])
    offset += data[at + 16]
    at += 32
body = bytearray()
o, w = fields['NAME']
for n in range(1, count + 1):
    rec = bytearray(b' ' * length)
    rec[o:o + w] = ('R%06d' % n).ljust(w).encode()
    body += rec
data = data[:header] + body + b'\x1a'
struct.pack_into('<I', data, 4, count)
open(path, 'wb').write(data)
)";

TEST_F(ListViewTest, TheListBoxLimitAndSixDigitRecordNumbers) {
  // The script rewrites the table file, so the database set up by the fixture must not be open
  // meanwhile.
  closeDatabase(&c);
  fs::path table;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".DBF" || entry.path().extension() == ".dbf") table = entry.path();
  const fs::path script = dir / "append.py";
  FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(kAppend, f);
  std::fclose(f);
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + table.string() + " 100001").c_str()), 0);
  // The index was made for the table without these records, and the script does not touch it, so
  // it has to go.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".NX1" || entry.path().extension() == ".nx1") fs::remove(entry.path());
  reopen();  // the index is made again from the table
  takeModuleMessages();
  ASSERT_EQ(c.total, 100001u);
  resetListOrder();
  resetListViewCriteria();
  // Clears the 83 bytes before the formula, so no digits of a longer earlier number are left
  // behind a shorter one, then writes start and end at their places.
  auto range = [&](const char* start, const char* end) {
    std::memset(listViewCriteria(), 0, 83);
    std::strcpy(reinterpret_cast<char*>(listViewCriteria() + 1), start);
    std::strcpy(reinterpret_cast<char*>(listViewCriteria() + 42), end);
  };
  HWND box = shown();

  // These are 32,766 records, one more than allowed. The view is refused as a whole, and the box
  // stays empty, without even the headings.
  range("1", "32766");
  EXPECT_FALSE(showListView(box, &c));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].find("at most 32765 records"), std::string::npos) << g_boxes[0];
  EXPECT_EQ(SendMessage(box, LB_GETCOUNT, 0, 0), 0);

  // One record fewer: 32,765 and the two headings make 32,767 items, the largest signed 16-bit
  // number.
  range("2", "32766");
  EXPECT_TRUE(showListView(box, &c));
  EXPECT_EQ(SendMessage(box, LB_GETCOUNT, 0, 0), 32767);
  // Record 32,766 is the last of the list: place 32,764 counted from 0, plus the two headings.
  EXPECT_EQ(listItemOfRecord(32766), 32766);

  range("99999", "100001");
  EXPECT_TRUE(showListView(box, &c));
  const std::vector<std::string> lines = items(box);
  ASSERT_EQ(lines.size(), 5u);
  // The number column keeps its eight places: five digits leave two blanks after the bracket, six
  // leave one, and the names stay aligned.
  EXPECT_EQ(lines[2].substr(0, 15), "99999)  R099999");
  EXPECT_EQ(lines[3].substr(0, 15), "100000) R100000");
  EXPECT_EQ(lines[4].size(), lines[0].size());
  // Still the one message from the refused range; the two later lists opened none.
  EXPECT_EQ(g_boxes.size(), 1u);
}

}  // namespace

