// The report Layout dialog driven as a user drives it: the template comes from the module
// library, the clicks and typing go through the host, and the complaint boxes are answered
// by the modal callback.
#include <w16/host.h>
#include <w16/windows.h>

#include <kvutil.h>
#include <module_protocol.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "db_context.h"
#include "module_ids.h"
#include "module_state.h"
#include "report_layout.h"
#include "report_layout_ids.h"

using namespace kvdbmn;

namespace fs = std::filesystem;

namespace {

// Drives the Layout dialog from inside its own modal loop. A test fills a DialogRun with steps and
// a finishing button, and runDialog hands it to the host with answerModal as the callback. That
// callback reads the opening state, performs the steps, presses the finishing button and answers
// any complaint box, writing what it saw back into the same DialogRun. The tests then compare the
// shown texts, the result and the report's layout fields. The report, the measure setting and the
// help log are global, so the fixture sets or restores them around each test.
constexpr int kLengthFields[] = {IDC_LAYOUT_WIDTH,  IDC_LAYOUT_HEIGHT,   IDC_LAYOUT_LEFT,
                                 IDC_LAYOUT_TOP,    IDC_LAYOUT_RIGHT,    IDC_LAYOUT_BOTTOM,
                                 IDC_LAYOUT_HSPACING, IDC_LAYOUT_VSPACING};
// The two paper and orientation groups and the two check boxes are read together, so a test can
// also see that the buttons it does not expect are off.
constexpr int kButtons[] = {IDC_LAYOUT_LETTER,   IDC_LAYOUT_LEGAL,     IDC_LAYOUT_CUSTOM,
                            IDC_LAYOUT_PORTRAIT, IDC_LAYOUT_LANDSCAPE, IDC_LAYOUT_COLUMNS,
                            IDC_LAYOUT_PAGE_NUMBERS};

// One thing the user does in the dialog: type into an edit (its whole text replaced), or
// click a button (text null).
struct Step {
  int control;
  const char* text = nullptr;
};

// What a run of the dialog showed and did.
struct DialogRun {
  std::vector<Step> steps;
  int finish = IDCANCEL;  // the button clicked at the end
  std::map<int, std::string> shown;  // edit texts as the dialog opened
  std::map<int, bool> checked;       // button states as the dialog opened
  std::map<int, std::string> before_finish;  // edit texts after the steps
  std::vector<std::string> complaints;  // the texts of each complaint box
  int focus_after_complaint = 0;
  DWORD selection_after_complaint = 0;
  // Starts at a value that neither Cancel (0) nor OK (1) gives, so a dialog that never ran cannot
  // pass for either.
  int result = -1;
};

std::string itemText(HWND window) {
  char text[128] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

// Clicks the middle of the control in screen coordinates, as the mouse would, and pumps so that
// the dialog has handled the click before the next step.
void click(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  RECT r{};
  GetWindowRect(item, &r);
  w16_host_click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
  w16_host_pump();
}

// The click gives the edit the focus; selecting from 0 to 32767 then covers its whole text, so the
// typed characters replace it instead of being inserted. The keys go to the focused window, which
// is why the click must come first.
void type(HWND dialog, int control, const char* text) {
  click(dialog, control);
  SendMessage(GetDlgItem(dialog, control), EM_SETSEL, 0, MAKELPARAM(0, 32767));
  if (*text)
    w16_host_type(text);
  else
    w16_host_key(VK_DELETE, 0);  // the field emptied
  w16_host_pump();
}

// Called for each modal window, so it runs again for a complaint box while the outer call is still
// inside a click. The width field tells the two apart: only the Layout dialog has it. Both calls
// share one DialogRun.
int answerModal(HWND window, void* data) {
  DialogRun& run = *static_cast<DialogRun*>(data);
  if (!GetDlgItem(window, IDC_LAYOUT_WIDTH)) {  // a complaint box
    std::string texts;
    for (HWND item = GetWindow(window, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT))
      texts += itemText(item) + "|";
    // The texts of all child windows are joined, so a test can search for the message without
    // knowing which control holds it.
    run.complaints.push_back(texts);
    EndDialog(window, IDOK);
    return 1;
  }
  for (int id : kLengthFields) run.shown[id] = itemText(GetDlgItem(window, id));
  for (int id : kButtons) run.checked[id] = IsDlgButtonChecked(window, id) != 0;
  for (const Step& s : run.steps) {
    if (s.text)
      type(window, s.control, s.text);
    else
      click(window, s.control);
  }
  // Read before the finishing click, because that click may close the dialog and its edits with
  // it.
  for (int id : kLengthFields) run.before_finish[id] = itemText(GetDlgItem(window, id));
  click(window, run.finish);
  // The nested call has filled the complaints by the time the finishing click returns. A refused
  // value leaves the dialog open, so focus and selection are read now, and Cancel then ends the
  // modal loop; without it the run would not finish.
  if (!run.complaints.empty()) {
    HWND focus = GetFocus();
    run.focus_after_complaint = GetDlgCtrlID(focus);
    run.selection_after_complaint = DWORD(SendMessage(focus, EM_GETSEL, 0, 0));
    click(window, IDCANCEL);
  }
  return 1;
}

// The layout fields of a report, to compare whole.
auto layoutFields(const REPORTDEF& r) {
  return std::make_tuple(r.pageHeight, r.pageWidth, r.leftMargin, r.topMargin, r.rightMargin,
                         r.bottomMargin, r.layoutFlags, r.paper, r.hSpacing, r.vSpacing,
                         r.pageNumbers);
}

struct HelpRequest {
  WPARAM kind;
  LPARAM context;
};
std::vector<HelpRequest> g_help;

// Keeps the help requests that reach the frame instead of acting on them, so a test can check
// their number and topic.
LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == FM_HELP) {
    g_help.push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class ReportLayout : public testing::Test {
 protected:
  void SetUp() override {
    util_ = LoadLibrary("KVUTIL");
    // Win16 LoadLibrary returns an error code below 32 on failure, so only a handle of 32 or more
    // counts; TearDown applies the same bound before freeing.
    ASSERT_GE(util_, 32);
    char folder[] = "/tmp/kvlayXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    std::string dos = "Z:" + dir_.string() + "/";
    for (char& c : dos) c = c == '/' ? '\\' : c;
    ASSERT_TRUE(_INITUTILLIBRARY(0, dos.c_str(), 0x0A03, 0x0006));  // the unit suffixes
    module_ = LoadLibrary("KVDBMN");  // the dialog template
    ASSERT_GE(module_, 32);

    WNDCLASS wc{};
    wc.lpfnWndProc = frameProc;
    wc.lpszClassName = "LayoutFrame";
    RegisterClass(&wc);
    frame_ = CreateWindow("LayoutFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                          600, 0, 0, 0, nullptr);
    ASSERT_NE(frame_, 0);
    ModuleState& m = moduleState();
    m.module_instance = module_;
    m.frame_window = frame_;
    std::snprintf(m.caption, sizeof m.caption, "Database");
    // The log is global and would otherwise still hold the requests of an earlier test.
    g_help.clear();
    resetReport();
  }
  // Letter, portrait, page numbers, one column: the report each case starts from.
  static void resetReport() {
    REPORTDEF& r = dbContext().report;
    // Lengths are in twips, 1440 to the inch: the page is 11 by 8.5 inches, the margins are 0.5,
    // 0.75, 1 and 0.25 inch, and the horizontal spacing is 0.25 inch.
    r.pageHeight = 15840;
    r.pageWidth = 12240;
    r.leftMargin = 720;
    r.topMargin = 1080;
    r.rightMargin = 1440;
    r.bottomMargin = 360;
    r.layoutFlags = 0;
    r.paper = 0;
    r.hSpacing = 360;
    r.vSpacing = 0;
    r.pageNumbers = 1;
  }
  void TearDown() override {
    w16_host_on_modal(nullptr, nullptr);
    // The measure setting is global and some tests change it, so the value read when the fixture
    // was constructed is put back.
    _ITGETSYSINTL()->iMeasure = measure_;
    if (frame_) DestroyWindow(frame_);
    if (module_ >= 32) FreeLibrary(module_);
    _DESTROYUTILLIBRARY(0);
    if (util_ >= 32) FreeLibrary(util_);
    fs::remove_all(dir_);
  }
  // The callback holds a pointer to the caller's DialogRun, so it is removed as soon as the dialog
  // returns.
  void runDialog(DialogRun& run) {
    w16_host_on_modal(answerModal, &run);
    run.result = runLayoutDialog(frame_);
    w16_host_on_modal(nullptr, nullptr);
  }

  HINSTANCE util_ = 0, module_ = 0;
  HWND frame_ = 0;
  fs::path dir_;
  int16_t measure_ = _ITGETSYSINTL()->iMeasure;
};

// Letter and Legal show inches whatever iMeasure says; custom paper follows it, 0 for centimetres
// and 1 for inches. So 1080 twips read 0.75in or, from 1.905, 1.91cm. Flags 9 are landscape (1)
// plus columns (8). The Legal case still shows 11.00in because the dialog opens on the stored
// size, not on that of the paper.
TEST_F(ReportLayout, ShowsTheReportInTheUnitOfItsPaper) {
  struct Case {
    const char* name;
    uint16_t paper, flags;
    int16_t iMeasure;
    std::vector<std::string> texts;  // width, height, four margins, two spacings
    int paper_button, orientation_button;
    bool columns;
  };
  const Case cases[] = {
      {"letter in inches", 0, 0, 0,
       {"8.50in", "11.00in", "0.50in", "0.75in", "1.00in", "0.25in", "0.2500in", "0.0000in"},
       IDC_LAYOUT_LETTER, IDC_LAYOUT_PORTRAIT, false},
      {"legal landscape with columns", 1, 9, 0,
       {"8.50in", "11.00in", "0.50in", "0.75in", "1.00in", "0.25in", "0.2500in", "0.0000in"},
       IDC_LAYOUT_LEGAL, IDC_LAYOUT_LANDSCAPE, true},
      {"custom in centimetres", 2, 0, 0,
       {"21.59cm", "27.94cm", "1.27cm", "1.91cm", "2.54cm", "0.64cm", "0.64cm", "0.00cm"},
       IDC_LAYOUT_CUSTOM, IDC_LAYOUT_PORTRAIT, false},
      {"custom in inches", 2, 1, 1,
       {"8.50in", "11.00in", "0.50in", "0.75in", "1.00in", "0.25in", "0.2500in", "0.0000in"},
       IDC_LAYOUT_CUSTOM, IDC_LAYOUT_LANDSCAPE, false},
  };
  for (const Case& c : cases) {
    REPORTDEF& r = dbContext().report;
    r.paper = c.paper;
    r.layoutFlags = c.flags;
    _ITGETSYSINTL()->iMeasure = c.iMeasure;
    const auto before = layoutFields(r);
    DialogRun run;
    runDialog(run);
    EXPECT_EQ(run.result, 0) << c.name;
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(run.shown[kLengthFields[i]], c.texts[i]) << c.name << " field " << kLengthFields[i];
    for (int id : kButtons) {
      const bool expected = id == c.paper_button || id == c.orientation_button ||
                            (id == IDC_LAYOUT_COLUMNS && c.columns) ||
                            id == IDC_LAYOUT_PAGE_NUMBERS;
      EXPECT_EQ(run.checked[id], expected) << c.name << " button " << id;
    }
    // The run ends with Cancel, so opening the dialog and showing rounded texts must not alter the
    // report.
    EXPECT_EQ(layoutFields(r), before) << c.name;
  }
}

// Going from Letter to Custom turns the left margin of 720 twips from 0.50in into 1.27cm, while
// width and height keep their inch texts. Legal writes its own 14.00in height. Landscape on custom
// paper swaps 21.59cm and 27.94cm.
TEST_F(ReportLayout, APaperOfAnotherUnitShowsTheLengthsAgainInItsUnit) {
  struct Case {
    const char* name;
    uint16_t paper;
    std::vector<Step> steps;
    std::vector<std::string> texts;  // width, height, left margin, horizontal spacing
  };
  const Case cases[] = {
      {"letter to custom keeps the size text", 0, {{IDC_LAYOUT_CUSTOM}},
       {"8.50in", "11.00in", "1.27cm", "0.64cm"}},
      {"custom to legal shows the legal size", 2, {{IDC_LAYOUT_LEGAL}},
       {"8.50in", "14.00in", "0.50in", "0.2500in"}},
      {"a unit change shows the margins as the dialog opened", 0,
       {{IDC_LAYOUT_LEFT, "2in"}, {IDC_LAYOUT_CUSTOM}}, {"8.50in", "11.00in", "1.27cm", "0.64cm"}},
      {"letter to legal keeps typed margins", 0, {{IDC_LAYOUT_LEFT, "2in"}, {IDC_LAYOUT_LEGAL}},
       {"8.50in", "14.00in", "2in", "0.2500in"}},
      {"landscape exchanges the size texts", 2, {{IDC_LAYOUT_LANDSCAPE}},
       {"27.94cm", "21.59cm", "1.27cm", "0.64cm"}},
  };
  _ITGETSYSINTL()->iMeasure = 0;  // custom paper in centimetres
  for (const Case& c : cases) {
    resetReport();
    dbContext().report.paper = c.paper;
    DialogRun run;
    run.steps = c.steps;
    runDialog(run);
    // In the order of the texts in each case; only these four of the eight lengths are compared.
    const int shown[] = {IDC_LAYOUT_WIDTH, IDC_LAYOUT_HEIGHT, IDC_LAYOUT_LEFT, IDC_LAYOUT_HSPACING};
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(run.before_finish[shown[i]], c.texts[i]) << c.name << " field " << shown[i];
  }
}

// A typed unit wins over the shown one: 1in, 2.54cm and 72pt all store 1440 twips, and a bare 10
// on Letter paper counts as inches, 14400. An emptied margin stores 0. Landscape is stored as an
// exchanged size plus flag 1, so Legal gives height 12240 and width 20160.
TEST_F(ReportLayout, OkStoresWhatWasTypedAndChosen) {
  struct Expected {
    uint16_t height, width, left, top, right, bottom, flags, paper, hSpacing, vSpacing;
    uint8_t pageNumbers;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Expected expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, {15840, 12240, 720, 1080, 1440, 360, 0, 0, 360, 0, 1}},
      {"margins and spacings typed, units mixed",
       {{IDC_LAYOUT_LEFT, "1in"}, {IDC_LAYOUT_TOP, "2.54cm"}, {IDC_LAYOUT_RIGHT, "72pt"},
        {IDC_LAYOUT_BOTTOM, ""}, {IDC_LAYOUT_HSPACING, "5in"}, {IDC_LAYOUT_VSPACING, "11in"},
        {IDC_LAYOUT_COLUMNS}, {IDC_LAYOUT_PAGE_NUMBERS}},
       {15840, 12240, 1440, 1440, 1440, 0, 8, 0, 7200, 15840, 0}},
      {"legal paper turned to landscape",
       {{IDC_LAYOUT_LEGAL}, {IDC_LAYOUT_LANDSCAPE}},
       {12240, 20160, 720, 1080, 1440, 360, 1, 1, 360, 0, 1}},
      {"a typed width makes the paper custom",
       {{IDC_LAYOUT_WIDTH, "10"}, {IDC_LAYOUT_HEIGHT, "4in"}},
       {5760, 14400, 720, 1080, 1440, 360, 0, 2, 360, 0, 1}},
  };
  for (const Case& c : cases) {
    // OK stores into the shared report, so each case must start again from the Letter report.
    resetReport();
    DialogRun run;
    run.steps = c.steps;
    run.finish = IDOK;
    runDialog(run);
    EXPECT_EQ(run.result, 1) << c.name;
    EXPECT_TRUE(run.complaints.empty()) << c.name;
    const Expected& e = c.expected;
    EXPECT_EQ(layoutFields(dbContext().report),
              std::make_tuple(e.height, e.width, e.left, e.top, e.right, e.bottom, e.flags, e.paper,
                              e.hSpacing, e.vSpacing, e.pageNumbers))
        << c.name;
  }
}

// The limits are in inches: 23in is above 22.75in, and 12in is above 11in, a spacing that the OK
// test stores, so the limit itself is allowed. The earlier steps are valid, which shows that the
// dialog stores everything or nothing.
TEST_F(ReportLayout, ARefusedValueKeepsTheDialogOpenOnItAndStoresNothing) {
  struct Case {
    const char* name;
    int control;
    const char* text;
    std::string complaint;
  };
  const Case cases[] = {
      {"height above the page limit", IDC_LAYOUT_HEIGHT, "23in",
       "Value must be between 0.0000in and 22.7500in"},
      {"a margin that is no number", IDC_LAYOUT_RIGHT, "wide", ""},
      {"vertical spacing above its limit", IDC_LAYOUT_VSPACING, "12in",
       "Value must be between 0.0000in and 11.0000in"},
  };
  for (const Case& c : cases) {
    const auto before = layoutFields(dbContext().report);
    DialogRun run;
    // Values read before the refused one change too; none of them may reach the report.
    run.steps = {{IDC_LAYOUT_LANDSCAPE}, {IDC_LAYOUT_LEFT, "2in"}, {IDC_LAYOUT_COLUMNS},
                 {c.control, c.text}};
    run.finish = IDOK;
    runDialog(run);
    // Fatal on a wrong count, because the first complaint is read below.
    ASSERT_EQ(run.complaints.size(), 1u) << c.name;
    if (!c.complaint.empty()) {
      EXPECT_NE(run.complaints[0].find(c.complaint), std::string::npos)
          << c.name << ": " << run.complaints[0];
    }
    EXPECT_EQ(run.focus_after_complaint, c.control) << c.name;
    // EM_GETSEL returns the start in the low word and the end in the high word, so for "23in" the
    // whole text selected is 0 and 4.
    const DWORD whole = MAKELONG(0, WORD(std::string(c.text).size()));
    EXPECT_EQ(run.selection_after_complaint, whole) << c.name;
    EXPECT_EQ(run.result, 0) << c.name;  // closed with Cancel afterwards
    EXPECT_EQ(layoutFields(dbContext().report), before) << c.name;
  }
}

// The steps change paper, orientation, lengths and both check boxes, then the default finishing
// button, Cancel, must discard them all. The Help click goes in between and must not close the
// dialog.
TEST_F(ReportLayout, CancelLeavesTheReportAsItWas) {
  const auto before = layoutFields(dbContext().report);
  DialogRun run;
  run.steps = {{IDC_LAYOUT_LEGAL},           {IDC_LAYOUT_LANDSCAPE},   {IDC_LAYOUT_LEFT, "3in"},
               {IDC_LAYOUT_HSPACING, "1in"}, {IDC_LAYOUT_COLUMNS},     {IDC_LAYOUT_PAGE_NUMBERS},
               {IDC_LAYOUT_HELP}};
  runDialog(run);
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.complaints.empty());
  EXPECT_EQ(layoutFields(dbContext().report), before);
  // Help asked the frame for the dialog's topic while it ran; the module's is back after.
  ASSERT_EQ(g_help.size(), 1u);
  EXPECT_EQ(g_help[0].kind, 1u);
  EXPECT_EQ(g_help[0].context, HELP_REPORT_LAYOUT);
  EXPECT_EQ(moduleState().help_context, DWORD(HELP_MODULE));
}

}  // namespace

