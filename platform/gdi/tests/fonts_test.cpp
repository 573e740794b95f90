/*
 * Pins down font selection, metrics and text output. Two tables drive parameterised tests: one
 * lists the stock fonts' exact metrics, the other what a requested face and height turn into.
 * Further tests relate measurements to each other, such as extents to character widths and twips
 * to pixels, and list faces through a callback. The last group draws on a Canvas and checks cell
 * edges, alignment and clipping by pixel colour.
 */
#include "canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// One stock font and the metrics it must report, in pixels under the default mapping mode. The low
// two bits of pitch_and_family also choose a check: 0x30 has them clear and is tested as fixed
// pitch, 0x21 does not.
struct StockCase {
  const char* name;
  int index;
  const char* face;
  int height, ascent, descent, internal, ave, max, weight;
  BYTE pitch_and_family, charset;
};

// googletest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.name; }

// These are fixed so that every dialog and form lays out the same on every machine.
const StockCase kStock[] = {
    {"system", SYSTEM_FONT, "System", 16, 13, 3, 3, 7, 14, 700, 0x21, ANSI_CHARSET},
    {"device_default", DEVICE_DEFAULT_FONT, "System", 16, 13, 3, 3, 7, 14, 700, 0x21, ANSI_CHARSET},
    {"system_fixed", SYSTEM_FIXED_FONT, "Fixedsys", 16, 13, 3, 3, 8, 8, 400, 0x30, ANSI_CHARSET},
    {"oem_fixed", OEM_FIXED_FONT, "Terminal", 16, 13, 3, 3, 8, 8, 400, 0x30, OEM_CHARSET},
    {"ansi_fixed", ANSI_FIXED_FONT, "Courier", 13, 11, 2, 2, 7, 7, 400, 0x30, ANSI_CHARSET},
    {"ansi_var", ANSI_VAR_FONT, "MS Sans Serif", 13, 11, 2, 2, 6, 11, 400, 0x21, ANSI_CHARSET},
};

class StockFonts : public testing::TestWithParam<StockCase> {};

TEST_P(StockFonts, HaveFixedMetrics) {
  const StockCase& c = GetParam();
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, GetStockObject(c.index));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, c.height);
  EXPECT_EQ(tm.tmAscent, c.ascent);
  EXPECT_EQ(tm.tmDescent, c.descent);
  EXPECT_EQ(tm.tmInternalLeading, c.internal);
  EXPECT_EQ(tm.tmExternalLeading, 0);
  EXPECT_EQ(tm.tmAveCharWidth, c.ave);
  EXPECT_EQ(tm.tmMaxCharWidth, c.max);
  EXPECT_EQ(tm.tmWeight, c.weight);
  EXPECT_EQ(tm.tmPitchAndFamily, c.pitch_and_family);
  EXPECT_EQ(tm.tmCharSet, c.charset);
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFace(dc, sizeof face, face), int(std::strlen(c.face)));
  EXPECT_STREQ(face, c.face);
  // The text mixes wide and narrow letters so that unequal widths would show; with 8-pixel cells
  // the sum is 32.
  if ((c.pitch_and_family & 3) == 0) {
    // Fixed pitch: every character is one cell wide.
    EXPECT_EQ(LOWORD(GetTextExtent(dc, "Wil.", 4)), 4 * c.ave);
  }
  EXPECT_EQ(HIWORD(GetTextExtent(dc, "x", 1)), c.height);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Table, StockFonts, testing::ValuesIn(kStock),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fonts, LogfontIsTheFiftyByteRecord) {
  // Five 16-bit fields fill bytes 0..9, eight single-byte fields follow from 10, and the 32-byte
  // face name starts at 18, giving 50.
  EXPECT_EQ(sizeof(LOGFONT), 50u);
  EXPECT_EQ(offsetof(LOGFONT, lfItalic), 10u);
  EXPECT_EQ(offsetof(LOGFONT, lfFaceName), 18u);
  HFONT f = CreateFont(-12, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
  LOGFONT lf;
  // GetObject returns the request as it was made, so the height is still -12 and not a realised
  // size.
  EXPECT_EQ(GetObject(f, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  DeleteObject(f);
}

struct HeightCase {
  const char* name;
  const char* face;
  // Positive asks for the whole cell, negative for the character height without internal leading.
  // A row checks just the one it asked for, as the leading depends on the face.
  int height;
  int cell;        // tmHeight expected, 0 to skip
  int character;   // tmHeight - tmInternalLeading expected, 0 to skip
  const char* reported_face;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

// Every row is requested with FF_SWISS, so "Tarvex" becoming Times New Roman and "Gresk" becoming
// Courier New show a match by name, while the unknown name gets Arial. A raster face has fixed
// sizes: 18 lies between 16 and 20 and takes the smaller.
const HeightCase kHeights[] = {
    {"arial_character_height", "Arial", -12, 0, 12, "Arial"},
    {"arial_cell_height", "Arial", 20, 20, 0, "Arial"},
    {"times_cell_height", "Times New Roman", 33, 33, 0, "Times New Roman"},
    {"courier_new_character", "Courier New", -16, 0, 16, "Courier New"},
    {"helv_is_ms_sans_serif", "Helv", 16, 16, 0, "MS Sans Serif"},
    {"tms_rmn_is_ms_serif", "Tms Rmn", 13, 13, 0, "MS Serif"},
    {"raster_face_snaps_down", "MS Sans Serif", 18, 16, 0, "MS Sans Serif"},
    {"printer_face_on_screen", "Tarvex", -20, 0, 20, "Times New Roman"},
    {"pollum_on_screen", "Pollum", 20, 20, 0, "Arial"},
    {"gresk_on_screen", "Gresk", 20, 20, 0, "Courier New"},
    {"script", "Script", 30, 30, 0, "Script"},
    {"symbol", "Symbol", 20, 20, 0, "Symbol"},
    {"unknown_swiss_is_arial", "No Such Face", 20, 20, 0, "Arial"},
};

class FontHeights : public testing::TestWithParam<HeightCase> {};

TEST_P(FontHeights, FollowTheSignOfTheHeight) {
  const HeightCase& c = GetParam();
  HDC dc = CreateCompatibleDC(0);
  HFONT f = CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                       VARIABLE_PITCH | FF_SWISS, c.face);
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  if (c.cell) {
    EXPECT_EQ(tm.tmHeight, c.cell);
  }
  if (c.character) {
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.character);
  }
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  char face[LF_FACESIZE];
  GetTextFace(dc, sizeof face, face);
  EXPECT_STREQ(face, c.reported_face);
  // A font must not be deleted while a DC has it selected, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Table, FontHeights, testing::ValuesIn(kHeights),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fonts, ThePlainSystemFaceIsTheSystemFont) {
  HDC dc = CreateCompatibleDC(0);
  HFONT f = CreateFont(0, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "System");
  HGDIOBJ old = SelectObject(dc, f);
  TEXTMETRIC made, stock;
  GetTextMetrics(dc, &made);
  // old still holds the DC's first font, since this call's result is dropped.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  GetTextMetrics(dc, &stock);
  EXPECT_EQ(made.tmHeight, stock.tmHeight);
  EXPECT_EQ(made.tmAveCharWidth, stock.tmAveCharWidth);
  // Weight 0 was requested; the face's own bold comes back.
  EXPECT_EQ(made.tmWeight, FW_BOLD);
  SelectObject(dc, old);
  DeleteObject(f);
  DeleteDC(dc);
}

TEST(Fonts, MetricsAreInLogicalUnits) {
  HDC dc = CreateCompatibleDC(0);
  SetMapMode(dc, MM_TWIPS);
  // 240 twips = 16 pixels at 96 dpi.
  HFONT f = CreateFont(-240, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(dc, f);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 240);
  HDC px = CreateCompatibleDC(0);
  HFONT f16 = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(px, f16);
  // One pixel is 1440 / 96 = 15 twips, and the two fonts have the same 16-pixel character height,
  // so the widths differ by exactly that factor.
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "Hello", 5)), LOWORD(GetTextExtent(px, "Hello", 5)) * 15);
  int w_twips, w_px;
  GetCharWidth(dc, 'W', 'W', &w_twips);
  GetCharWidth(px, 'W', 'W', &w_px);
  EXPECT_EQ(w_twips, w_px * 15);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SelectObject(px, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteObject(f16);
  DeleteDC(px);
  DeleteDC(dc);
}

TEST(Fonts, ExtentsAddCharacterWidthsExtraSpacingAndJustification) {
  HDC dc = CreateCompatibleDC(0);
  int w[3];
  ASSERT_TRUE(GetCharWidth(dc, 'a', 'c', w));
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "abc", 3)), w[0] + w[1] + w[2]);
  SetTextCharacterExtra(dc, 2);
  // The extra spacing counts after every character, the last included: 3 * 2 = 6.
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "abc", 3)), w[0] + w[1] + w[2] + 6);
  SetTextCharacterExtra(dc, 0);
  int space;
  GetCharWidth(dc, ' ', ' ', &space);
  // Spreads 7 units over 2 break characters. That can't divide evenly, so the test relies on the
  // total alone.
  SetTextJustification(dc, 7, 2);
  EXPECT_EQ(LOWORD(GetTextExtent(dc, "a b c", 5)), w[0] + w[1] + w[2] + 2 * space + 7);
  SetTextJustification(dc, 0, 0);
  EXPECT_EQ(GetTextExtent(dc, "", 0) & 0xFFFF, 0u);
  EXPECT_FALSE(GetCharWidth(dc, 'c', 'a', w));
  DeleteDC(dc);
}

TEST(Fonts, TabbedExtentJumpsToTheStops) {
  HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, GetStockObject(SYSTEM_FIXED_FONT));
  int stops[] = {40, 100};
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb", 3, 2, stops)), 48);
  // From 8 the tab goes to 40, "b" ends at 48, the next tab goes to 100 and "c" ends at 108.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb\tc", 5, 2, stops)), 108);
  int every = 30;
  // A single stop is a repeating interval: the tabs land on 30 and 60, so "c" ends at 68.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb\tc", 5, 1, &every)), 68);
  // No stops: every eight average characters.
  EXPECT_EQ(LOWORD(GetTabbedTextExtent(dc, "a\tb", 3, 0, nullptr)), 72);
  DeleteDC(dc);
}

// EnumFonts callback that appends "face:height:type" to the vector whose address travels in data.
// Returning nonzero keeps the enumeration going.
int collect(const LOGFONT* lf, const TEXTMETRIC* tm, int type, LPARAM data) {
  auto* out = reinterpret_cast<std::vector<std::string>*>(data);
  out->push_back(std::string(lf->lfFaceName) + ":" + std::to_string(tm->tmHeight) + ":" + std::to_string(type));
  return 1;
}

TEST(Fonts, EnumFontsListsAFixedSetOfScreenFaces) {
  HDC dc = CreateCompatibleDC(0);
  std::vector<std::string> faces;
  // The result is the callback's last return value, here 1.
  EXPECT_EQ(EnumFonts(dc, nullptr, collect, LPARAM(&faces)), 1);
  std::set<std::string> names;
  for (const std::string& f : faces) names.insert(f.substr(0, f.find(':')));
  for (const char* want : {"System", "Terminal", "MS Sans Serif", "MS Serif", "Courier", "Arial",
                           "Times New Roman", "Courier New", "Symbol", "Script", "Roman", "Modern"})
    EXPECT_TRUE(names.count(want)) << want;
  EXPECT_FALSE(names.count("Tarvex")) << "printer faces are not screen fonts";
  // The set drops duplicates, so equal sizes mean no face came twice.
  EXPECT_EQ(names.size(), faces.size()) << "one entry per face";
  std::vector<std::string> sizes;
  EnumFonts(dc, "MS Sans Serif", collect, LPARAM(&sizes));
  std::vector<std::string> want = {"MS Sans Serif:13:1", "MS Sans Serif:16:1", "MS Sans Serif:20:1",
                                   "MS Sans Serif:24:1", "MS Sans Serif:29:1", "MS Sans Serif:37:1"};
  EXPECT_EQ(sizes, want);
  std::vector<std::string> arial;
  EnumFonts(dc, "Arial", collect, LPARAM(&arial));
  // Ends the test on failure because the next check reads the first element.
  ASSERT_EQ(arial.size(), 1u);
  EXPECT_EQ(arial[0].substr(arial[0].rfind(':')), ":4") << "TrueType";
  DeleteDC(dc);
}

TEST(Fonts, EnumFontsStopsWhenTheCallbackSaysSo) {
  HDC dc = CreateCompatibleDC(0);
  int calls = 0;
  // It captures nothing, so it converts to a plain function pointer; the counter travels in data.
  auto stop = [](const LOGFONT*, const TEXTMETRIC*, int, LPARAM data) -> int {
    ++*reinterpret_cast<int*>(data);
    return 0;
  };
  EXPECT_EQ(EnumFonts(dc, nullptr, stop, LPARAM(&calls)), 0);
  EXPECT_EQ(calls, 1);
  DeleteDC(dc);
}

TEST(Fonts, AddFontResourceAddsNoFace) {
  EXPECT_EQ(AddFontResource("C:\\FONTS\\EXTRA.FON"), 0);
  EXPECT_FALSE(RemoveFontResource("C:\\FONTS\\EXTRA.FON"));
}

TEST(Text, TextOutDrawsInsideTheCellWithTheBackground) {
  Canvas c(60, 20);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetTextColor(c.dc, RGB(255, 0, 0));
  ASSERT_TRUE(TextOut(c.dc, 2, 2, "Hi", 2));
  int w = LOWORD(GetTextExtent(c.dc, "Hi", 2));
  EXPECT_EQ(c.at(2, 2), RGB(0, 0, 255)) << "opaque background cell";
  EXPECT_EQ(c.at(2 + w - 1, 2 + 15), RGB(0, 0, 255));
  EXPECT_EQ(c.at(2 + w, 2), RGB(255, 255, 255));
  EXPECT_EQ(c.at(1, 2), RGB(255, 255, 255));
  EXPECT_GT(c.count(RGB(255, 0, 0)), 10) << "glyphs in the text colour, not smoothed";
  // Smoothing would leave blends of the text and background colours; this counts pixels that are
  // none of the three expected colours.
  int other = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      COLORREF p = c.at(x, y);
      other += p != RGB(255, 0, 0) && p != RGB(0, 0, 255) && p != RGB(255, 255, 255);
    }
  EXPECT_EQ(other, 0);
}

TEST(Text, AlignmentMovesTheReferencePoint) {
  Canvas c(100, 40);
  SetBkMode(c.dc, TRANSPARENT);
  SetBkColor(c.dc, RGB(0, 0, 255));
  SetBkMode(c.dc, OPAQUE);
  int w = LOWORD(GetTextExtent(c.dc, "MM", 2));
  // (80, 30) becomes the exclusive right and bottom corner: the cell covers columns 80 - w..79 and
  // rows 14..29.
  SetTextAlign(c.dc, TA_RIGHT | TA_BOTTOM);
  TextOut(c.dc, 80, 30, "MM", 2);
  EXPECT_EQ(c.at(80 - w, 29), RGB(0, 0, 255));
  EXPECT_EQ(c.at(79, 14), RGB(0, 0, 255));
  EXPECT_EQ(c.at(80, 29), RGB(255, 255, 255));
  EXPECT_EQ(c.at(79, 30), RGB(255, 255, 255));
  EXPECT_EQ(c.at(79, 13), RGB(255, 255, 255));
  // Updating the current position: each call starts where the last one ended.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveTo(c.dc, 5, 0);
  // The 0, 0 passed here is ignored in favour of the current position, which moves on by the text
  // width.
  TextOut(c.dc, 0, 0, "MM", 2);
  EXPECT_EQ(LOWORD(GetCurrentPosition(c.dc)), 5 + w);
}

TEST(Text, ExtTextOutClipsAndOpaquesItsRectangle) {
  Canvas c(60, 20);
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{0, 0, 10, 20};
  // Places the characters at 0, 20 and 40, so the last two start beyond the 10-pixel clip.
  int dx[] = {20, 20, 20};
  ASSERT_TRUE(ExtTextOut(c.dc, 0, 0, ETO_CLIPPED | ETO_OPAQUE, &r, "WWW", 3, dx));
  EXPECT_EQ(c.at(0, 19), RGB(0, 255, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 60; ++x) ASSERT_EQ(c.at(x, y), RGB(255, 255, 255)) << x << "," << y;
  Canvas d(80, 20);
  ExtTextOut(d.dc, 0, 0, 0, nullptr, "WWW", 3, dx);
  // The widths place each character: the third starts at 40.
  int ink_at_40 = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 40; x < 55; ++x) ink_at_40 += d.at(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink_at_40, 5);
}

}  // namespace
