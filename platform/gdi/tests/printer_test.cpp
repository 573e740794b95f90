// The printer: its device contexts, the band loop of a job, and the files it leaves (read
// back with poppler's pdfinfo and pdftotext).
#include "gdi/gdi_internal.h"

#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// SetUp points this at out/job.pdf; answer_file hands it to the printer, and the tests read the
// same path back once the job is over.
std::string g_out;  // the file the next job writes
int g_file_asks = 0;
// False unless a test opts in, so a job that finds its file already there is refused.
bool g_allow_replace = false;

bool answer_file(const char*, std::string& path) {
  ++g_file_asks;
  path = g_out;
  return true;
}
bool answer_replace(const char*) { return g_allow_replace; }

// Answers everything the shell command writes to standard output. A command that cannot start
// gives an empty string and the exit status is dropped, so a failing tool shows up as a failed
// expectation on the text. Callers quote their own paths.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Splits each pdfinfo line at its first colon, so a value with colons of its own, such as a time,
// stays whole. The line "Pages:   3" becomes info["Pages"] = "3". A key that pdfinfo did not print
// reads as "" through operator[].
std::map<std::string, std::string> pdf_info(const std::string& path) {
  std::map<std::string, std::string> info;
  std::string text = run("pdfinfo '" + path + "' 2>/dev/null");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline ends with the text; at then moves past the size and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      size_t v = line.find_first_not_of(' ', colon + 1);
      info[line.substr(0, colon)] = v == std::string::npos ? "" : line.substr(v);
    }
    at = end + 1;
  }
  return info;
}

// Searches again one character after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
int occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// Names in a folder, hidden ones included.
std::vector<std::string> folder(const std::string& dir) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives the same empty list as a folder with nothing in it; SetUp
  // therefore insists that mkdir succeeds.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

int g_abort_calls = 0;
int g_abort_at = -1;  // the call that answers 0
// Counts before it compares, so the calls are numbered from 1: with g_abort_at at 3 the third call
// answers 0. The value -1 matches no call, and the job runs on.
BOOL abort_proc(HDC, int) { return ++g_abort_calls != g_abort_at; }

// Puts the shared globals back to their defaults and installs the two prompt callbacks before each
// test, so a test changes only what it is about.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // W16_HOME has to be set, because a null pointer cannot become a std::string. mkdir -p keeps
    // what the folder already holds, so the tests that compare the whole listing need it to start
    // empty.
    dir_ = std::string(std::getenv("W16_HOME")) + "/out";
    ASSERT_EQ(0, system(("mkdir -p '" + dir_ + "'").c_str()));
    g_out = dir_ + "/job.pdf";
    g_file_asks = 0;
    g_allow_replace = false;
    g_abort_calls = 0;
    g_abort_at = -1;
    w16::gdi::set_print_prompts({answer_file, answer_replace});
  }
  // Takes the callbacks out again, so that a later job does not call into this fixture's answers.
  void TearDown() override { w16::gdi::set_print_prompts({}); }

  // Prints the pages through the band loop; answers the last escape result.
  int print(HDC dc, const std::vector<std::string>& pages) {
    // The escape receives the procedure through its string argument, hence the cast. It goes in
    // before STARTDOC, so it is in place for the whole job.
    Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&abort_proc), nullptr);
    // The 8 is the length of the title. The title matters beyond this call: the headless test
    // finds it as the file name and the LPT1 test as an argument of lp.
    int r = Escape(dc, STARTDOC, 8, "Test job", nullptr);
    if (r <= 0) return r;
    for (const std::string& text : pages) {
      RECT band;
      // The first NEXTBAND of a page answers the area to draw. The one at the foot of the loop
      // answers an empty rectangle when the page is done, and the next page begins with a NEXTBAND
      // of its own.
      r = Escape(dc, NEXTBAND, 0, nullptr, &band);
      if (r <= 0) return r;
      int bands = 0;
      while (!IsRectEmpty(&band)) {
        ++bands;
        TextOut(dc, 300, 300, text.c_str(), int(text.size()));
        Rectangle(dc, 100, 500, 1200, 900);
        Ellipse(dc, 100, 1000, 600, 1400);
        r = Escape(dc, NEXTBAND, 0, nullptr, &band);
        if (r <= 0) return r;
      }
      // The page comes as one band, so each text is drawn once. EXPECT is needed here: the ASSERT
      // macros return without a value and do not compile in a function that answers an int.
      EXPECT_EQ(1, bands);
    }
    return Escape(dc, ENDDOC, 0, nullptr, nullptr);
  }

  std::string dir_;
};

TEST_F(PrinterTest, ThreePagesReachThePdfEachTextOnce) {
  HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  ASSERT_NE(0, dc);
  ASSERT_GT(print(dc, {"Alpha page", "Bravo page", "Charlie page"}), 0);
  DeleteDC(dc);
  EXPECT_EQ(1, g_file_asks);
  // The abort procedure has to be asked at least once for each of the three pages.
  EXPECT_GE(g_abort_calls, 3);
  auto info = pdf_info(g_out);
  EXPECT_EQ("3", info["Pages"]);
  // Without a DEVMODE the paper is Letter: 8.5 by 11 inches at 72 points per inch is 612 by 792.
  // Comparing the position with 0 tests for a prefix, since pdfinfo may add the paper's name after
  // the size.
  EXPECT_EQ(0u, info["Page size"].find("612 x 792 pts")) << info["Page size"];
  std::string text = run("pdftotext '" + g_out + "' - 2>/dev/null");
  for (const char* word : {"Alpha page", "Bravo page", "Charlie page"}) EXPECT_EQ(1, occurrences(text, word)) << text;
  // Only the finished file is left in the folder.
  EXPECT_EQ(std::vector<std::string>{"job.pdf"}, folder(dir_));
}

TEST_F(PrinterTest, PaperAndOrientationFromTheDevmode) {
  struct Case {
    int paper, orientation;
    // The start of pdfinfo's page size in points, cut short where the decimals may vary. Legal is
    // 2550 dots wide, and 2550 / 300 * 72 = 612.
    const char* size;
    // The full page in dots at 300 per inch, less 75 dots at each edge. A4 is 210 mm wide, which
    // is 2480 dots, so 2330 can be printed on.
    int horzres, vertres;
  } cases[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, "595.2", 2480 - 150, 3508 - 150},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, "841.8", 3508 - 150, 2480 - 150},
      {DMPAPER_LEGAL, DMORIENT_PORTRAIT, "612 x 1008", 2550 - 150, 4200 - 150},
      {DMPAPER_ENV_DL, DMORIENT_PORTRAIT, "311.8", 1299 - 150, 2598 - 150},
      {999, DMORIENT_PORTRAIT, "612 x 792", 2550 - 150, 3300 - 150},  // unknown: the default
  };
  for (const Case& c : cases) {
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | 0x80000000;  // a field this driver does not know
    dm.dmPaperSize = int16_t(c.paper);
    dm.dmOrientation = int16_t(c.orientation);
    // The information context must report the paper from the DEVMODE just as a printing context
    // would, but STARTDOC on it has to fail.
    HDC ic = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", &dm);
    ASSERT_NE(0, ic);
    EXPECT_EQ(c.horzres, GetDeviceCaps(ic, HORZRES)) << c.paper;
    EXPECT_EQ(c.vertres, GetDeviceCaps(ic, VERTRES)) << c.paper;
    EXPECT_LT(Escape(ic, STARTDOC, 4, "Test", nullptr), 0) << "an information context prints nothing";
    DeleteDC(ic);
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", &dm);
    ASSERT_GT(print(dc, {"Size"}), 0);
    DeleteDC(dc);
    EXPECT_EQ(0u, pdf_info(g_out)["Page size"].find(c.size)) << c.paper << " " << pdf_info(g_out)["Page size"];
    // The next case writes to the same path, and answer_replace says no by default, so a file left
    // here would make that job fail.
    unlink(g_out.c_str());
  }
}

TEST_F(PrinterTest, AnswersAsALaserPrinter) {
  HDC ic = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  ASSERT_NE(0, ic);
  EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(ic, TECHNOLOGY));
  EXPECT_EQ(300, GetDeviceCaps(ic, LOGPIXELSX));
  EXPECT_EQ(300, GetDeviceCaps(ic, LOGPIXELSY));
  EXPECT_TRUE(GetDeviceCaps(ic, RASTERCAPS) & RC_BANDING);
  EXPECT_FALSE(GetDeviceCaps(ic, TEXTCAPS) & TC_RA_ABLE);
  // QUERYESCSUPPORT reads a 16-bit escape number through the pointer, hence the int16_t and the
  // length of 2.
  for (int16_t esc : {QUERYESCSUPPORT, STARTDOC, ENDDOC, ABORTDOC, NEWFRAME, NEXTBAND, BANDINFO,
                      SETABORTPROC, GETPHYSPAGESIZE, GETPRINTINGOFFSET, GETTECHNOLOGY})
    EXPECT_EQ(1, Escape(ic, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&esc), nullptr)) << esc;
  int16_t unknown = 4242;
  EXPECT_EQ(0, Escape(ic, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&unknown), nullptr));
  POINT size, offset;
  ASSERT_GT(Escape(ic, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
  ASSERT_GT(Escape(ic, GETPRINTINGOFFSET, 0, nullptr, &offset), 0);
  EXPECT_EQ(2550, size.x);
  EXPECT_EQ(3300, size.y);
  // The offset is the margin at one edge and counts twice: 2550 - 2 * 75 = 2400 dots.
  EXPECT_EQ(size.x - 2 * offset.x, GetDeviceCaps(ic, HORZRES));
  char tech[32] = {};
  ASSERT_GT(Escape(ic, GETTECHNOLOGY, 0, nullptr, tech), 0);
  EXPECT_STREQ("PDF", tech);
  // A 12 point face at 300 dots per inch is 50 dots high, as the PDF draws it.
  HFONT font = CreateFont(-50, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(ic, font);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(ic, &tm));
  // A negative height asks for the character height, which is the cell height without the internal
  // leading. 12 points are 12 / 72 of an inch, and 300 * 12 / 72 = 50.
  EXPECT_EQ(50, tm.tmHeight - tm.tmInternalLeading);
  // The font has to leave the context before it is deleted.
  SelectObject(ic, old);
  DeleteObject(font);
  // The display has no escapes.
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  int16_t q = STARTDOC;
  EXPECT_EQ(0, Escape(screen, QUERYESCSUPPORT, 2, reinterpret_cast<LPCSTR>(&q), nullptr));
  DeleteDC(screen);
  DeleteDC(ic);
}

TEST_F(PrinterTest, AJobThatDoesNotEndWellLeavesNoFile) {
  enum class End { AbortProcZero, AbortDoc, DeleteDcOnly };
  for (End how : {End::AbortProcZero, End::AbortDoc, End::DeleteDcOnly}) {
    g_abort_calls = 0;
    // Only the first way of ending lets the abort procedure answer 0, at its third call; the other
    // two never see a zero.
    g_abort_at = how == End::AbortProcZero ? 3 : -1;
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    Escape(dc, SETABORTPROC, 0, reinterpret_cast<LPCSTR>(&abort_proc), nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 8, "Test job", nullptr), 0);
    RECT band;
    for (int page = 0; page < 2; ++page) {
      int r = Escape(dc, NEXTBAND, 0, nullptr, &band);
      // The count is read right after the NEXTBAND that opens a page. If each NEXTBAND makes one
      // call, the first page uses calls 1 and 2, and the zero arrives as the second page opens.
      if (how == End::AbortProcZero && g_abort_calls == 3) {
        EXPECT_EQ(SP_APPABORT, r);
        EXPECT_LT(Escape(dc, NEXTBAND, 0, nullptr, &band), 0) << "the job stays failed";
        break;
      }
      TextOut(dc, 10, 10, "Cancelled", 9);
      Escape(dc, NEXTBAND, 0, nullptr, &band);
    }
    if (how == End::AbortDoc) {
      EXPECT_GT(Escape(dc, ABORTDOC, 0, nullptr, nullptr), 0);
    }
    // For DeleteDcOnly this is the only end the job gets: neither ENDDOC nor ABORTDOC came before
    // it, and the unfinished file must still go.
    DeleteDC(dc);
    // The listing includes hidden names, so a temporary file left behind fails the test as well.
    EXPECT_TRUE(folder(dir_).empty()) << int(how) << " " << (folder(dir_).empty() ? "" : folder(dir_)[0]);
  }
}

TEST_F(PrinterTest, AnExistingFileIsReplacedOnlyAfterYes) {
  for (bool yes : {false, true}) {
    { std::ofstream(g_out) << "old contents"; }
    g_allow_replace = yes;
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    int r = print(dc, {"New"});
    DeleteDC(dc);
    std::ifstream in(g_out);
    std::string head(4, '\0');
    // Four bytes tell the two outcomes apart: a PDF starts with "%PDF", the untouched file with
    // "old ".
    in.read(head.data(), 4);
    if (yes) {
      EXPECT_GT(r, 0);
      EXPECT_EQ("%PDF", head);
    } else {
      EXPECT_LE(r, 0);
      EXPECT_EQ("old ", head);
    }
    // One file in both rounds: a refused job must not leave a partial file beside the old one.
    EXPECT_EQ(1u, folder(dir_).size());
  }
}

TEST_F(PrinterTest, NewframePagesWithoutBanding) {
  HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  ASSERT_GT(Escape(dc, STARTDOC, 3, "Doc", nullptr), 0);
  TextOut(dc, 100, 100, "First", 5);
  // NEWFRAME ends the page that was just drawn, so the drawing comes before it, and no NEXTBAND is
  // involved.
  ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  TextOut(dc, 100, 100, "Second", 6);
  ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
  ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
  DeleteDC(dc);
  // ENDDOC right after the second NEWFRAME must not add an empty third page.
  EXPECT_EQ("2", pdf_info(g_out)["Pages"]);
}

}  // namespace

namespace {

// Shapes and text stay vector on the page; only a blit puts a picture there.
TEST_F(PrinterTest, ShapesAreVectorAndBlitsArePictures) {
  for (bool blit : {false, true}) {
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    ASSERT_GT(Escape(dc, STARTDOC, 3, "Doc", nullptr), 0);
    // The hatch fills all four shapes, so the first round also shows that a patterned brush puts
    // no picture into the file.
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, hatch);
    Ellipse(dc, 0, 0, 600, 400);
    POINT pts[] = {{700, 0}, {900, 300}, {500, 300}};
    Polygon(dc, pts, 3);
    Pie(dc, 0, 500, 400, 900, 400, 700, 200, 500);
    RoundRect(dc, 500, 500, 900, 800, 60, 60);
    SelectObject(dc, old);
    DeleteObject(hatch);
    if (blit) {
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bm = CreateBitmap(16, 16, 1, 24, nullptr);
      HGDIOBJ was = SelectObject(mem, bm);
      // Whitens the left half only. The bitmap was created without bits, so the right half is
      // undefined; the test looks at the number and size of pictures, not at their pixels.
      PatBlt(mem, 0, 0, 8, 16, WHITENESS);
      StretchBlt(dc, 1000, 1000, 320, 320, mem, 0, 0, 16, 16, SRCCOPY);
      SelectObject(mem, was);
      DeleteDC(mem);
      DeleteObject(bm);
    }
    ASSERT_GT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);
    ASSERT_GT(Escape(dc, ENDDOC, 0, nullptr, nullptr), 0);
    DeleteDC(dc);
    std::string list = run("pdfimages -list '" + g_out + "' 2>/dev/null");
    // The listing has two heading lines, then one line per picture.
    int lines = 0;
    for (char c : list) lines += c == '\n';
    EXPECT_EQ(blit ? 3 : 2, lines) << list;
    if (blit) {
      // The blit enlarges 16 pixels to 320 dots, yet the picture in the file keeps its source size
      // of 16 by 16.
      EXPECT_NE(std::string::npos, list.find("   16    16 ")) << list;
    }
    unlink(g_out.c_str());
  }
}

}  // namespace

namespace {

UINT g_button = IDOK;
// Runs while the printer's dialog is open: types the path into control 100, then presses the
// button chosen by g_button. The text has to be there before the button message, which makes the
// dialog take its answer.
int answer_name_dialog(HWND dialog, void*) {
  SetDlgItemText(dialog, 100, g_out.c_str());
  SendMessage(dialog, WM_COMMAND, g_button, 0);
  return 1;
}

// Without a caller's prompt the printer asks in a dialog of its own.
TEST_F(PrinterTest, TheOutputFileIsAskedForInADialog) {
  // A null file prompt together with true makes the printer put up its own dialog; with an empty
  // set, as in the headless test, it does not ask.
  w16::gdi::set_print_prompts({nullptr, answer_replace, true});
  w16_host_on_modal(answer_name_dialog, nullptr);
  // Cancel goes first, because its check needs a folder without any file and the OK round leaves
  // one.
  for (UINT button : {IDCANCEL, IDOK}) {
    g_button = button;
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    int r = print(dc, {"Asked"});
    DeleteDC(dc);
    if (button == IDOK) {
      EXPECT_GT(r, 0);
      EXPECT_EQ("1", pdf_info(g_out)["Pages"]);
    } else {
      EXPECT_EQ(SP_USERABORT, r);
      EXPECT_TRUE(folder(dir_).empty());
    }
  }
  w16_host_on_modal(nullptr, nullptr);
}

RECT g_prompt_rect;
BOOL g_owner_enabled_during_prompt;
// Measures the dialog and the owner's state before it cancels, since both change once the dialog
// closes.
int answer_and_measure(HWND dialog, void* owner) {
  GetWindowRect(dialog, &g_prompt_rect);
  g_owner_enabled_during_prompt = IsWindowEnabled(*static_cast<HWND*>(owner));
  SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  return 1;
}

// The prompt stands centred on the active window, which waits for it, wherever that stands.
TEST_F(PrinterTest, TheOutputFileDialogIsCentredOnTheActiveWindow) {
  w16::gdi::set_print_prompts({nullptr, answer_replace, true});
  // The second place is small and in the screen's corner, so a dialog larger than it would centre
  // at a negative position and is held at 0. For a dialog 300 wide the first place gives (300 +
  // 700 - 300) / 2 = 350, the second (0 + 240 - 300) / 2 = -30, so 0.
  const RECT places[] = {{300, 200, 700, 500}, {0, 0, 240, 160}};
  for (const RECT& place : places) {
    HWND owner = CreateWindow("STATIC", "Owner", WS_POPUP | WS_CAPTION | WS_VISIBLE, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, 0, 0, 0, nullptr);
    ASSERT_TRUE(owner);
    SetActiveWindow(owner);
    // Cleared for each round, so a dialog that never opened leaves a width of 0 and fails below
    // instead of passing on old numbers.
    g_prompt_rect = {};
    w16_host_on_modal(answer_and_measure, &owner);
    HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    EXPECT_EQ(SP_USERABORT, print(dc, {"Centred"}));
    DeleteDC(dc);
    // The hook holds a pointer to this round's owner variable, so it has to go before the round
    // ends.
    w16_host_on_modal(nullptr, nullptr);
    const int w = g_prompt_rect.right - g_prompt_rect.left, h = g_prompt_rect.bottom - g_prompt_rect.top;
    ASSERT_GT(w, 0);
    const int want_x = std::max(0, (place.left + place.right - w) / 2);
    const int want_y = std::max(0, (place.top + place.bottom - h) / 2);
    EXPECT_EQ(want_x, g_prompt_rect.left);
    EXPECT_EQ(want_y, g_prompt_rect.top);
    EXPECT_FALSE(g_owner_enabled_during_prompt);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
  }
}

}  // namespace

namespace {

// A headless session cannot answer a dialog: the job goes to the home folder under its title.
TEST_F(PrinterTest, HeadlessJobsGoHomeUnderTheirTitle) {
  w16::gdi::set_print_prompts({});
  // Points the home folder at the test's own folder, where the listing below finds the file.
  setenv("HOME", dir_.c_str(), 1);
  HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
  ASSERT_GT(print(dc, {"Home"}), 0);
  DeleteDC(dc);
  EXPECT_EQ(std::vector<std::string>{"Test job.pdf"}, folder(dir_));
}

}  // namespace

namespace {

std::vector<std::string> g_messages;
// Joins the texts of all the box's children, so the test need not know which control carries the
// message, and then presses OK.
int answer_message(HWND box, void*) {
  std::string all;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char buf[512] = {};
    GetWindowText(c, buf, sizeof buf);
    all += buf;
  }
  g_messages.push_back(all);
  SendMessage(box, WM_COMMAND, IDOK, 0);
  return 1;
}

// LPT1: hands the finished file to the host's lp; without lp the job fails at once, saying why.
TEST_F(PrinterTest, Lpt1GoesToLpOrFailsClearly) {
  std::string bin = dir_ + "/bin", log = dir_ + "/lp.log";
  ASSERT_EQ(0, system(("mkdir -p '" + bin + "'").c_str()));
  {
    // The inner block closes the script before it is run. Its loop leaves the last argument, the
    // file to print, in f; head is called by its full path because PATH will hold only bin.
    std::ofstream lp(bin + "/lp");
    // Records its arguments and the file's first bytes.
    lp << "#!/bin/sh\necho \"$@\" > '" << log << "'\nfor a; do f=\"$a\"; done\n/usr/bin/head -c 4 \"$f\" >> '" << log
       << "'\n";
  }
  ASSERT_EQ(0, chmod((bin + "/lp").c_str(), 0755));
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  w16_host_on_modal(answer_message, nullptr);
  g_messages.clear();

  // With bin as the whole search path, the script is found and a real lp on the host is not.
  setenv("PATH", bin.c_str(), 1);
  HDC dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "LPT1:", nullptr);
  int r = print(dc, {"To lp"});
  DeleteDC(dc);
  EXPECT_GT(r, 0);
  std::ifstream in(log);
  std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One copy, the job's title, then "--", which ends the options so that the file name cannot be
  // taken for one. echo joins the arguments with spaces, so the title shows without quotes.
  EXPECT_NE(std::string::npos, logged.find("-n 1 -t Test job --")) << logged;
  EXPECT_NE(std::string::npos, logged.find("%PDF")) << logged;
  EXPECT_TRUE(g_messages.empty());

  // This folder does not exist, so no lp is found, and STARTDOC itself must fail before any page
  // is drawn.
  setenv("PATH", (dir_ + "/nothing").c_str(), 1);
  dc = CreateDC("KVPDF", "Kaveldor PDF Printer", "LPT1:", nullptr);
  EXPECT_EQ(SP_ERROR, Escape(dc, STARTDOC, 4, "Fail", nullptr));
  DeleteDC(dc);
  // Restored ahead of the assertion below, which would leave the test early if it failed.
  setenv("PATH", old_path.c_str(), 1);
  w16_host_on_modal(nullptr, nullptr);
  ASSERT_EQ(1u, g_messages.size());
  EXPECT_NE(std::string::npos, g_messages[0].find("no printing command (lp)")) << g_messages[0];
}

}  // namespace
