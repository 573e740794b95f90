// The Font dialog driven through the host's modal callback.
#include <w16/commdlg.h>
#include <w16/host.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The script a test runs against its dialog. It often captures the test's locals by reference, so
// it is valid only while that test runs, and on_modal calls it without checking that it is set.
std::function<void(HWND)> g_on_dialog;
std::vector<std::string> g_boxes;
HWND g_dialog = 0;

// Walks the children in sibling order and ends each text with a bar, so children reading "OK" and
// "Hello" give "OK|Hello|". Texts longer than 255 characters are cut.
std::string texts(HWND w) {
  std::string out;
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char buf[256] = {};
    GetWindowText(c, buf, sizeof buf);
    out += buf;
    out += '|';
  }
  return out;
}

// g_dialog is set before the script runs because an OK sent by the script can open a message box,
// which enters this function again. The nested call must find g_dialog set, or the box would be
// taken for the dialog.
int on_modal(HWND w, void*) {
  if (!g_dialog) {
    g_dialog = w;
    g_on_dialog(w);
    return 1;
  }
  g_boxes.push_back(texts(w));
  // Pressing OK here closes the box, so the script's own SendMessage can return and the script
  // goes on.
  SendMessage(w, WM_COMMAND, IDOK, 0);
  return 1;
}

std::string text_of(HWND dialog, int id) {
  char buf[64] = {};
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// CB_SELECTSTRING with -1 searches the list from its start and may match a mere prefix. The text
// is therefore set as well, which also lets a name that is not in the list reach the edit.
void choose(HWND d, const char* face, int style, const char* size) {
  SendDlgItemMessage(d, cmb1, CB_SELECTSTRING, WPARAM(-1), LPARAM(face));
  SetDlgItemText(d, cmb1, face);
  SendDlgItemMessage(d, cmb2, CB_SETCURSEL, WPARAM(style), 0);
  SetDlgItemText(d, cmb3, size);
}

class ChooseFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_dialog = 0;
    g_boxes.clear();
    w16_host_on_modal(on_modal, nullptr);
    printer_ = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    cf_.lStructSize = sizeof cf_;
    cf_.hDC = printer_;
    cf_.lpLogFont = &lf_;
  }
  void TearDown() override {
    // Unhooks the callback so that a modal window opened after this test does not run a script
    // whose captured locals are gone.
    w16_host_on_modal(nullptr, nullptr);
    DeleteDC(printer_);
  }
  HDC printer_ = 0;
  LOGFONT lf_{};
  CHOOSEFONT cf_{};
};

// Two OKs are sent in one run: the unknown face must bring up one box and leave the dialog open,
// and the second choice must then be accepted.
TEST_F(ChooseFontTest, PrinterFontsGiveALogfontThatMakesTheChosenFont) {
  cf_.Flags = CF_PRINTERFONTS | CF_EFFECTS | CF_FORCEFONTEXIST;
  std::vector<std::string> faces;
  g_on_dialog = [&](HWND d) {
    int n = int(SendDlgItemMessage(d, cmb1, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buf[64] = {};
      SendDlgItemMessage(d, cmb1, CB_GETLBTEXT, WPARAM(i), LPARAM(buf));
      faces.push_back(buf);
    }
    choose(d, "No Such Face", 0, "12");
    SendMessage(d, WM_COMMAND, IDOK, 0);  // refused: the face does not exist
    choose(d, "Tarvex", 2, "12");
    CheckDlgButton(d, chx2, 1);
    SendMessage(d, WM_COMMAND, IDOK, 0);
  };
  ASSERT_TRUE(ChooseFont(&cf_));
  EXPECT_NE(faces.end(), std::find(faces.begin(), faces.end(), "Tarvex")) << "the printer's own faces";
  EXPECT_EQ(faces.end(), std::find(faces.begin(), faces.end(), "MS Sans Serif")) << "no screen faces";
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_NE(std::string::npos, g_boxes[0].find("There is no font with that name.")) << g_boxes[0];
  EXPECT_STREQ("Tarvex", lf_.lfFaceName);
  // 12 points on a 96 dot display are 12 * 96 / 72 = 16 units; the minus sign asks for character
  // height without internal leading.
  EXPECT_EQ(-MulDiv(12, 96, 72), lf_.lfHeight) << "display units";
  EXPECT_EQ(FW_BOLD, lf_.lfWeight);
  EXPECT_EQ(1, lf_.lfUnderline);
  // iPointSize is in tenths of a point.
  EXPECT_EQ(120, cf_.iPointSize);
  EXPECT_TRUE(cf_.nFontType & PRINTER_FONTTYPE);
  EXPECT_TRUE(cf_.nFontType & BOLD_FONTTYPE);
  // The LOGFONT, scaled from the display to the printer as the suite does, makes the face.
  LOGFONT on_printer = lf_;
  // -16 * 300 / 96 gives -50, which is why the height less internal leading is expected to be 50
  // below.
  on_printer.lfHeight = int16_t(MulDiv(lf_.lfHeight, GetDeviceCaps(printer_, LOGPIXELSY), 96));
  HFONT font = CreateFontIndirect(&on_printer);
  HGDIOBJ old = SelectObject(printer_, font);
  char face[LF_FACESIZE] = {};
  GetTextFace(printer_, sizeof face, face);
  EXPECT_STREQ("Tarvex", face);
  TEXTMETRIC tm;
  GetTextMetrics(printer_, &tm);
  EXPECT_EQ(50, tm.tmHeight - tm.tmInternalLeading) << "12 points at 300 dots per inch";
  // The font has to be selected out of the context before it can be deleted.
  SelectObject(printer_, old);
  DeleteObject(font);
}

TEST_F(ChooseFontTest, StartsFromTheLogfontAndLimitsTheSize) {
  // 10 points become 13.33 units, rounded to -13. Going back, 13 * 72 / 96 is 9.75, so the dialog
  // has to round to show "10".
  lf_.lfHeight = -MulDiv(10, 96, 72);
  lf_.lfItalic = 1;
  std::strcpy(lf_.lfFaceName, "Arial");
  cf_.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE;
  cf_.nSizeMin = 8;
  cf_.nSizeMax = 24;
  std::string face, size;
  LRESULT style = -1;
  g_on_dialog = [&](HWND d) {
    face = text_of(d, cmb1);
    size = text_of(d, cmb3);
    style = SendDlgItemMessage(d, cmb2, CB_GETCURSEL, 0, 0);
    SetDlgItemText(d, cmb3, "30");
    SendMessage(d, WM_COMMAND, IDOK, 0);  // out of the limits
    // The refused size leaves the dialog open, so the script must end it itself. A cancel returns
    // false with error 0, which tells it apart from a failure.
    SendMessage(d, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_FALSE(ChooseFont(&cf_));
  EXPECT_EQ(0u, CommDlgExtendedError());
  EXPECT_EQ("Arial", face);
  EXPECT_EQ("10", size);
  EXPECT_EQ(1, style);
  ASSERT_EQ(1u, g_boxes.size());
  EXPECT_NE(std::string::npos, g_boxes[0].find("Size must be between 8 and 24 points.")) << g_boxes[0];
}

UINT g_hook_calls = 0;
// A nonzero result tells the dialog that the message is dealt with, so OK ends with the hook's
// IDCANCEL and ChooseFont returns false.
UINT font_hook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  ++g_hook_calls;
  if (msg == WM_COMMAND && wParam == IDOK) {
    EndDialog(dialog, IDCANCEL);  // the hook decides
    return 1;
  }
  return 0;
}

TEST_F(ChooseFontTest, HookAndErrors) {
  cf_.Flags = CF_SCREENFONTS | CF_ENABLEHOOK;
  cf_.lpfnHook = font_hook;
  g_hook_calls = 0;
  g_on_dialog = [](HWND d) {
    choose(d, "Arial", 0, "12");
    SendMessage(d, WM_COMMAND, IDOK, 0);
  };
  EXPECT_FALSE(ChooseFont(&cf_));
  EXPECT_GT(g_hook_calls, 1u);
  struct Case {
    DWORD size, flags;
    int16_t min, max;
    DWORD error;
  } cases[] = {
      {sizeof(CHOOSEFONT) + 2, CF_SCREENFONTS, 0, 0, CDERR_STRUCTSIZE},
      {sizeof(CHOOSEFONT), CF_SCREENFONTS | CF_ENABLEHOOK, 0, 0, CDERR_NOHOOK},
      {sizeof(CHOOSEFONT), CF_SCREENFONTS | CF_LIMITSIZE, 20, 10, CFERR_MAXLESSTHANMIN},
  };
  for (const Case& c : cases) {
    // Copying cf_ keeps the context and LOGFONT valid, so the listed fields are what makes the
    // call fail. The null hook is needed for the CDERR_NOHOOK case.
    CHOOSEFONT cf = cf_;
    cf.lStructSize = c.size;
    cf.Flags = c.flags;
    cf.lpfnHook = nullptr;
    cf.nSizeMin = c.min;
    cf.nSizeMax = c.max;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(c.error, CommDlgExtendedError());
  }
}

}  // namespace
