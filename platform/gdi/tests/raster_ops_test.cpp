// Raster operations on known pixels: one destination pixel, one source pixel, one brush.
#include "canvas.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The three colours differ in every channel, so an operation that mixes up its operands is likely
// to show. In red the bytes are F0, AA and 0F.
constexpr COLORREF kP = RGB(0xF0, 0xCC, 0x0F);  // pattern (brush)
constexpr COLORREF kS = RGB(0xAA, 0x55, 0x3C);  // source
constexpr COLORREF kD = RGB(0x0F, 0x99, 0xF0);  // destination

// Per colour channel: the operation on bytes p, s, d.
struct RopCase {
  const char* name;
  DWORD rop;
  // The operators widen the bytes to int, and the uint8_t return type cuts the result back: ~0xAA
  // ends as 0x55.
  uint8_t (*f)(uint8_t p, uint8_t s, uint8_t d);
};

// Each row pairs a raster operation code with the same operation written out in C++. The
// operations that have no name in the headers appear by their number.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY, [](uint8_t, uint8_t s, uint8_t) -> uint8_t { return s; }},
    {"SRCPAINT", SRCPAINT, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return s | d; }},
    {"SRCAND", SRCAND, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return s & d; }},
    {"SRCINVERT", SRCINVERT, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return s ^ d; }},
    {"SRCERASE", SRCERASE, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return s & ~d; }},
    {"NOTSRCCOPY", NOTSRCCOPY, [](uint8_t, uint8_t s, uint8_t) -> uint8_t { return ~s; }},
    {"NOTSRCERASE", NOTSRCERASE, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return ~(s | d); }},
    {"MERGECOPY", MERGECOPY, [](uint8_t p, uint8_t s, uint8_t) -> uint8_t { return p & s; }},
    {"MERGEPAINT", MERGEPAINT, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return ~s | d; }},
    {"PATCOPY", PATCOPY, [](uint8_t p, uint8_t, uint8_t) -> uint8_t { return p; }},
    {"PATPAINT", PATPAINT, [](uint8_t p, uint8_t s, uint8_t d) -> uint8_t { return p | ~s | d; }},
    {"PATINVERT", PATINVERT, [](uint8_t p, uint8_t, uint8_t d) -> uint8_t { return p ^ d; }},
    {"DSTINVERT", DSTINVERT, [](uint8_t, uint8_t, uint8_t d) -> uint8_t { return ~d; }},
    {"BLACKNESS", BLACKNESS, [](uint8_t, uint8_t, uint8_t) -> uint8_t { return 0; }},
    {"WHITENESS", WHITENESS, [](uint8_t, uint8_t, uint8_t) -> uint8_t { return 0xFF; }},
    // DSxn: not (source xor destination).
    {"DSxn_990066", 0x00990066, [](uint8_t, uint8_t s, uint8_t d) -> uint8_t { return ~(s ^ d); }},
    // PSDPxax: the destination where the source is set, else the pattern.
    {"PSDPxax_B8074A", 0x00B8074A, [](uint8_t p, uint8_t s, uint8_t d) -> uint8_t {
       // For red: AA & 0F = 0A, ~AA & F0 = 50, together 5A.
       return uint8_t((s & d) | (~s & p));
     }},
    // DPSao: destination or (pattern and source).
    {"DPSao_EA02E9", 0x00EA02E9, [](uint8_t p, uint8_t s, uint8_t d) -> uint8_t { return d | (p & s); }},
};

// Lets gtest show a case by its name in a failure instead of dumping the bytes of the struct.
void PrintTo(const RopCase& c, std::ostream* os) { *os << c.name; }

// Works out the wanted colour one channel at a time. A COLORREF keeps red in the low byte, so the
// shifts 0, 8 and 16 pick red, green and blue. For SRCINVERT: AA ^ 0F = A5, 55 ^ 99 = CC and 3C ^
// F0 = CC.
COLORREF expected(const RopCase& c) {
  auto ch = [&](int shift) {
    return uint8_t(c.f(uint8_t(kP >> shift), uint8_t(kS >> shift), uint8_t(kD >> shift)));
  };
  return RGB(ch(0), ch(8), ch(16));
}

class TernaryRops : public testing::TestWithParam<RopCase> {};

TEST_P(TernaryRops, CombinePatternSourceAndDestination) {
  const RopCase& c = GetParam();
  Canvas src(2, 2), dst(2, 2);
  // The source pixel lies at (1, 1) and the destination at (0, 0), so a blit that ignores the
  // source offset reads the wrong pixel.
  SetPixel(src.dc, 1, 1, kS);
  SetPixel(dst.dc, 0, 0, kD);
  // The brush selected into the destination context is the pattern operand; operations without a p
  // in their function must give the same result whatever it is.
  HBRUSH brush = CreateSolidBrush(kP);
  HGDIOBJ old = SelectObject(dst.dc, brush);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 1, 1, c.rop));
  EXPECT_EQ(dst.at(0, 0), expected(c));
  EXPECT_EQ(dst.at(1, 1), RGB(255, 255, 255)) << "outside the block";
  SelectObject(dst.dc, old);
  DeleteObject(brush);
}

// The case name becomes part of the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, TernaryRops, testing::ValuesIn(kRops),
                         [](const auto& info) { return std::string(info.param.name); });

struct Rop2Case {
  const char* name;
  int mode;
  uint8_t (*f)(uint8_t pen, uint8_t d);
};

// All sixteen functions of two bits, one for each drawing mode. The function takes the pen byte
// first, then the destination.
const Rop2Case kRop2s[] = {
    {"R2_BLACK", R2_BLACK, [](uint8_t, uint8_t) -> uint8_t { return 0; }},
    {"R2_NOTMERGEPEN", R2_NOTMERGEPEN, [](uint8_t p, uint8_t d) -> uint8_t { return ~(p | d); }},
    {"R2_MASKNOTPEN", R2_MASKNOTPEN, [](uint8_t p, uint8_t d) -> uint8_t { return ~p & d; }},
    {"R2_NOTCOPYPEN", R2_NOTCOPYPEN, [](uint8_t p, uint8_t) -> uint8_t { return ~p; }},
    {"R2_MASKPENNOT", R2_MASKPENNOT, [](uint8_t p, uint8_t d) -> uint8_t { return p & ~d; }},
    {"R2_NOT", R2_NOT, [](uint8_t, uint8_t d) -> uint8_t { return ~d; }},
    {"R2_XORPEN", R2_XORPEN, [](uint8_t p, uint8_t d) -> uint8_t { return p ^ d; }},
    {"R2_NOTMASKPEN", R2_NOTMASKPEN, [](uint8_t p, uint8_t d) -> uint8_t { return ~(p & d); }},
    {"R2_MASKPEN", R2_MASKPEN, [](uint8_t p, uint8_t d) -> uint8_t { return p & d; }},
    {"R2_NOTXORPEN", R2_NOTXORPEN, [](uint8_t p, uint8_t d) -> uint8_t { return ~(p ^ d); }},
    {"R2_NOP", R2_NOP, [](uint8_t, uint8_t d) -> uint8_t { return d; }},
    {"R2_MERGENOTPEN", R2_MERGENOTPEN, [](uint8_t p, uint8_t d) -> uint8_t { return ~p | d; }},
    {"R2_COPYPEN", R2_COPYPEN, [](uint8_t p, uint8_t) -> uint8_t { return p; }},
    {"R2_MERGEPENNOT", R2_MERGEPENNOT, [](uint8_t p, uint8_t d) -> uint8_t { return p | ~d; }},
    {"R2_MERGEPEN", R2_MERGEPEN, [](uint8_t p, uint8_t d) -> uint8_t { return p | d; }},
    {"R2_WHITE", R2_WHITE, [](uint8_t, uint8_t) -> uint8_t { return 0xFF; }},
};

void PrintTo(const Rop2Case& c, std::ostream* os) { *os << c.name; }

class BinaryRops : public testing::TestWithParam<Rop2Case> {};

// The mode applies to pen lines and to brush fills of shapes alike.
TEST_P(BinaryRops, LinesAndFillsCombinePenAndDestination) {
  const Rop2Case& c = GetParam();
  Canvas canvas(8, 8);
  HBRUSH dbrush = CreateSolidBrush(kD);
  RECT all{0, 0, 8, 8};
  // Gives every pixel a known destination colour before the mode is changed; the fill is done
  // while the context still copies.
  FillRect(canvas.dc, &all, dbrush);
  HPEN pen = CreatePen(PS_SOLID, 1, kP);
  // Pen and brush share one colour, so a single wanted value serves the line, the outline and the
  // interior.
  HBRUSH brush = CreateSolidBrush(kP);
  HGDIOBJ old_pen = SelectObject(canvas.dc, pen);
  HGDIOBJ old_brush = SelectObject(canvas.dc, brush);
  // SetROP2 answers the mode it replaces, which in a new context is R2_COPYPEN.
  EXPECT_EQ(SetROP2(canvas.dc, c.mode), R2_COPYPEN);
  MoveTo(canvas.dc, 0, 0);
  LineTo(canvas.dc, 3, 0);
  // Covers the pixels 2 to 6 both ways, since the right and bottom edges are left out; (7, 7)
  // therefore keeps kD. The outline must be combined once only: under R2_XORPEN a fill that also
  // ran beneath it would turn (2, 2) back to kD.
  Rectangle(canvas.dc, 2, 2, 7, 7);
  // For R2_XORPEN this gives F0 ^ 0F = FF, CC ^ 99 = 55 and 0F ^ F0 = FF.
  auto ch = [&](int shift) { return c.f(uint8_t(kP >> shift), uint8_t(kD >> shift)); };
  COLORREF want = RGB(ch(0), ch(8), ch(16));
  EXPECT_EQ(canvas.at(1, 0), want) << "line";
  EXPECT_EQ(canvas.at(3, 0), kD) << "a line leaves out its end point";
  EXPECT_EQ(canvas.at(2, 2), want) << "outline";
  EXPECT_EQ(canvas.at(4, 4), want) << "interior";
  EXPECT_EQ(canvas.at(7, 7), kD);
  SelectObject(canvas.dc, old_pen);
  SelectObject(canvas.dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteObject(dbrush);
}

INSTANTIATE_TEST_SUITE_P(Table, BinaryRops, testing::ValuesIn(kRop2s),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rops, XorTwiceRestoresThePicture) {
  Canvas canvas(10, 10);
  // This pixel lies on the diagonal drawn below, so the line really passes over it.
  SetPixel(canvas.dc, 4, 4, RGB(10, 20, 30));
  SetROP2(canvas.dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0x55, 0xAA, 0xFF));
  HGDIOBJ old = SelectObject(canvas.dc, pen);
  for (int i = 0; i < 2; ++i) {
    MoveTo(canvas.dc, 1, 1);
    LineTo(canvas.dc, 8, 8);
  }
  // Of the 100 pixels all but the coloured one must be white again.
  EXPECT_EQ(canvas.count(RGB(255, 255, 255)), 99);
  EXPECT_EQ(canvas.at(4, 4), RGB(10, 20, 30));
  SelectObject(canvas.dc, old);
  DeleteObject(pen);
}

// A one-pixel monochrome source, the two colours set on the destination, and the colour that must
// arrive there.
struct MonoCase {
  const char* name;
  bool source_white;
  COLORREF text, bk;
  COLORREF result;
};

const MonoCase kMono[] = {
    {"black_takes_text_colour", false, RGB(200, 0, 0), RGB(0, 0, 200), RGB(200, 0, 0)},
    {"white_takes_background", true, RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 0, 200)},
};

void PrintTo(const MonoCase& c, std::ostream* os) { *os << c.name; }

class MonoToColour : public testing::TestWithParam<MonoCase> {};

TEST_P(MonoToColour, UsesTheDestinationColours) {
  const MonoCase& c = GetParam();
  Canvas mono(1, 1, true), colour(1, 1);
  PatBlt(mono.dc, 0, 0, 1, 1, c.source_white ? WHITENESS : BLACKNESS);
  // The colours come from the destination context: a black source pixel takes its text colour, a
  // white one its background colour.
  SetTextColor(colour.dc, c.text);
  SetBkColor(colour.dc, c.bk);
  BitBlt(colour.dc, 0, 0, 1, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.at(0, 0), c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, MonoToColour, testing::ValuesIn(kMono),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rops, ColourToMonoSetsTheSourceBackgroundWhite) {
  Canvas colour(2, 1), mono(2, 1, true);
  SetPixel(colour.dc, 0, 0, RGB(1, 2, 3));
  // A light grey still turns black in the copy: what decides is equality with the source's
  // background colour, not brightness.
  SetPixel(colour.dc, 1, 0, RGB(200, 200, 200));
  SetBkColor(colour.dc, RGB(1, 2, 3));
  BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mono.at(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mono.at(1, 0), RGB(0, 0, 0));
}

TEST(Rops, OverlappingBlitWithinOneBitmapReadsTheOldPixels) {
  Canvas c(6, 1);
  for (int x = 0; x < 6; ++x) SetPixel(c.dc, x, 0, RGB(x * 10, 0, 0));
  // Moves five pixels one to the right over themselves. Copying from left to right in place would
  // spread the first pixel along the row; pixel 3 must get the old value of pixel 2, which is 20.
  BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.at(x, 0), RGB((x - 1) * 10, 0, 0)) << x;
}

TEST(Rops, StretchBltScalesAndMirrors) {
  Canvas src(2, 1), dst(4, 2);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  // Each source column becomes two: red fills columns 0 and 1, blue 2 and 3, and the single row is
  // doubled as well.
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dst.at(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.at(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.at(2, 1), RGB(0, 0, 255));
  // A negative width draws leftwards from column 3, so source column 0 lands on the right and the
  // picture is mirrored.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dst.at(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(dst.at(3, 0), RGB(255, 0, 0));
}

TEST(Rops, PatBltRefusesSourceOperationsAndBlitsNeedASource) {
  Canvas c(2, 2);
  // SRCCOPY needs a source, and PatBlt has none to offer.
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_FALSE(BitBlt(c.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY));
  // BLACKNESS reads no source, so a null source context is accepted for it.
  EXPECT_TRUE(BitBlt(c.dc, 0, 0, 2, 2, 0, 0, 0, BLACKNESS));
  EXPECT_EQ(c.at(1, 1), RGB(0, 0, 0));
}

}  // namespace

namespace {

TEST(Rops, StretchModesDecideWhatAShrinkKeeps) {
  // Four source pixels, white but for a black one at column 2, shrink to one. BLACKONWHITE
  // combines them with AND, so the black one wins; WHITEONBLACK uses OR, so white wins;
  // COLORONCOLOR drops pixels without combining them, and the black one is not the one kept.
  struct Case {
    int mode;
    COLORREF result;
  } cases[] = {
      {BLACKONWHITE, RGB(0, 0, 0)},
      {WHITEONBLACK, RGB(255, 255, 255)},
      {COLORONCOLOR, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    Canvas src(4, 1), dst(1, 1);
    SetPixel(src.dc, 2, 0, RGB(0, 0, 0));
    // Also checks that a new context starts in BLACKONWHITE, since the call answers the mode it
    // replaces.
    EXPECT_EQ(SetStretchBltMode(dst.dc, c.mode), BLACKONWHITE);
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), c.result) << c.mode;
  }
}

}  // namespace
