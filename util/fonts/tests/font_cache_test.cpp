// The screen and printer font caches, printer metrics and text extents in twips.
#include "fonts/font_cache.h"

#include <kvutil.h>
#include <w16/windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A printer information context mapped to twips, a face table and empty caches.
class FontCache : public testing::Test {
 protected:
  // Without the PDF printer the display stands in, so the tests also run where that driver is
  // absent. The map mode is set first because the extents have no effect in the fixed modes; 1440
  // units to the inch then make one unit a twip.
  void SetUp() override {
    printer_ = CreateIC("KVPDF", "Kaveldor PDF Printer", "FILE:", nullptr);
    if (!printer_) printer_ = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(printer_, 0);
    SetMapMode(printer_, MM_ANISOTROPIC);
    SetWindowExt(printer_, 1440, 1440);
    SetViewportExt(printer_, GetDeviceCaps(printer_, LOGPIXELSX), GetDeviceCaps(printer_, LOGPIXELSY));
    table_ = _CREATEFACES(0, &count_);
    arial_ = _ADDFACE(&table_, &count_, "Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET);
    times_ = _ADDFACE(&table_, &count_, "Times New Roman", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET);
  }
  void TearDown() override {
    // The cache is cleared while the context still exists, since the call takes that context and a
    // cached font may still be selected into it.
    _CLEARPRINTERFONTCACHE(printer_);
    _CLEARSCREENFONTCACHE();
    _DESTROYFACES(table_);
    DeleteDC(printer_);
  }
  // The font selected into the printer context.
  HFONT selected_font() {
    // GDI tells the current font only by replacing it, so a stock font goes in for a moment and
    // the old one is put back.
    const HGDIOBJ font = SelectObject(printer_, GetStockObject(SYSTEM_FONT));
    SelectObject(printer_, font);
    return static_cast<HFONT>(font);
  }
  // _MAKEPRINTERFONT leaves its font selected in the context, which is how the handle is obtained
  // here. A result of 0 means the font could not be made.
  HFONT printer_font(int face, int size, BYTE style) {
    const FontSpec spec{static_cast<BYTE>(face), static_cast<BYTE>(size), style};
    PrinterFontMetrics metrics{};
    if (!_MAKEPRINTERFONT(table_, count_, printer_, &spec, &metrics)) return 0;
    return selected_font();
  }
  // GetObject gives 0 for a handle whose font was deleted, which makes it a test of life.
  static bool alive(HFONT font) {
    LOGFONT logical;
    return GetObject(font, sizeof logical, &logical) != 0;
  }

  HDC printer_ = 0;
  HLOCAL table_ = 0;
  int16_t count_ = 0;
  int arial_ = 0, times_ = 0;
};

TEST_F(FontCache, TwelvePointBoldIsMinus240Twips) {
  const FontSpec spec{static_cast<BYTE>(arial_), 12, KV_STYLE_BOLD | KV_STYLE_ITALIC | KV_STYLE_WORD_UNDERLINE};
  PrinterFontMetrics metrics{};
  const DWORD result = _MAKEPRINTERFONT(table_, count_, printer_, &spec, &metrics);
  ASSERT_NE(result, 0u);
  LOGFONT logical{};
  ASSERT_NE(GetObject(selected_font(), sizeof logical, &logical), 0);
  // 12 points at 20 twips each are 240, negative to mean character height.
  EXPECT_EQ(logical.lfHeight, -240);
  EXPECT_EQ(logical.lfWeight, 700);
  EXPECT_EQ(logical.lfItalic, 1);
  // A logical font has only one kind of underline, so word underline sets it too.
  EXPECT_EQ(logical.lfUnderline, 1);
  EXPECT_EQ(logical.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  EXPECT_STREQ(logical.lfFaceName, "Arial");
  // The metrics written out are those of the context in twips.
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(printer_, &tm));
  EXPECT_EQ(metrics.height, tm.tmHeight);
  EXPECT_EQ(metrics.ascent, tm.tmAscent);
  // The result packs the height in the low word and the ascent in the high word.
  EXPECT_EQ(LOWORD(result), static_cast<WORD>(tm.tmHeight));
  EXPECT_EQ(HIWORD(result), static_cast<WORD>(tm.tmAscent));
  // The driver may round to a real size, so a tenth either way is allowed.
  EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 240, 24);
}

TEST_F(FontCache, TheEleventhFontReplacesTheOldest) {
  std::vector<HFONT> fonts;
  // Sizes 8 to 18 make eleven fonts for a ring of ten, so size 8 must go.
  for (int size = 8; size <= 18; ++size) fonts.push_back(printer_font(arial_, size, 0));
  ASSERT_EQ(fonts.size(), 11u);
  for (HFONT f : fonts) ASSERT_NE(f, 0);
  EXPECT_EQ(kvutil::printer_fonts_cached(), 10);
  EXPECT_FALSE(alive(fonts[0]));  // the oldest went with its entry
  for (size_t i = 1; i < fonts.size(); ++i) EXPECT_TRUE(alive(fonts[i])) << i;
  // Asking again for the second gives the cached font and evicts nothing.
  EXPECT_EQ(printer_font(arial_, 9, 0), fonts[1]);
  EXPECT_TRUE(alive(fonts[2]));
  // Style and face are part of the key.
  EXPECT_NE(printer_font(arial_, 9, KV_STYLE_BOLD), fonts[1]);
  EXPECT_NE(printer_font(times_, 9, 0), fonts[1]);
  _CLEARPRINTERFONTCACHE(printer_);
  EXPECT_EQ(kvutil::printer_fonts_cached(), 0);
  // The bold and the Times fonts above had already pushed out two entries; clearing removes the
  // rest, so none of the handles may live on.
  for (size_t i = 1; i < fonts.size(); ++i) EXPECT_FALSE(alive(fonts[i])) << i;
}

TEST_F(FontCache, ExtentsInTwipsAgreeWithTheContext) {
  // _XGETTEXTEXTENT takes no context, so the printer font made last is the one it measures with.
  ASSERT_NE(printer_font(times_, 10, 0), 0);
  struct Case {
    std::string text;
  };
  const Case cases[] = {{"Hello, world"}, {"W"}, {""}, {std::string("A\tB\x1f", 4)}, {"\xe9t\xe9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string visible;
    for (char ch : c.text) {
      // Control characters are expected to add no width, so "A\tB\x1f" is compared with "AB". The
      // cast keeps bytes such as 0xE9 from counting as negative and being dropped.
      if (static_cast<unsigned char>(ch) >= 32) visible += ch;
    }
    const DWORD ours = _XGETTEXTEXTENT(c.text.data(), static_cast<int>(c.text.size()));
    const DWORD theirs = GetTextExtent(printer_, visible.data(), static_cast<int>(visible.size()));
    TEXTMETRIC tm{};
    GetTextMetrics(printer_, &tm);
    // One twip of rounding is allowed for each visible character, and one more for the whole.
    EXPECT_NEAR(LOWORD(ours), LOWORD(theirs), 1 + visible.size());
    EXPECT_EQ(HIWORD(ours), static_cast<WORD>(tm.tmHeight));
  }
  // A very long text saturates.
  ASSERT_NE(printer_font(arial_, 36, KV_STYLE_BOLD), 0);
  const std::string long_text(3000, 'W');
  // 22 twips a letter would already pass 65535 over 3000 letters, and at 36 points the em is 720,
  // so the width must stop at the largest word.
  EXPECT_EQ(LOWORD(_XGETTEXTEXTENT(long_text.data(), 3000)), 0xFFFF);
}

TEST_F(FontCache, UncachedMetricsAreTheCallersToDelete) {
  const FontSpec spec{static_cast<BYTE>(arial_), 10, 0};
  PrinterFontRecord record{};
  const DWORD result = _GETFONTMETRICS(printer_, table_, count_, &spec, &record);
  ASSERT_NE(result, 0u);
  // The count of 0 shows that the font did not enter the ring, so clearing the cache would not
  // delete it.
  EXPECT_EQ(kvutil::printer_fonts_cached(), 0);
  EXPECT_STREQ(record.face, "Arial");
  EXPECT_EQ(record.point_size, 10);
  EXPECT_EQ(LOWORD(result), static_cast<WORD>(record.height));
  const HFONT font = static_cast<HFONT>(record.font);
  EXPECT_EQ(selected_font(), font);
  // The width table starts at the space, character 32, so 'W' is entry 55 and 'i' entry 73.
  const int w = record.widths['W' - 32];
  const int i = record.widths['i' - 32];
  EXPECT_GT(w, i);
  // The font is still selected into the printer context and has to be replaced there before it is
  // deleted.
  SelectObject(printer_, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(FontCache, ScreenFontsAreReusedAndAnEvictedFontWaitsForItsContext) {
  const HFONT first = _MAKESCREENFONT(table_, count_, arial_, -13, 0);
  ASSERT_NE(first, 0);
  EXPECT_EQ(_MAKESCREENFONT(table_, count_, arial_, -13, 0), first);
  HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, first);
  // Heights -14 to -23 are ten more fonts. With the first that makes eleven, so the first is
  // evicted while dc still holds it.
  for (int height = -14; height > -24; --height) ASSERT_NE(_MAKESCREENFONT(table_, count_, arial_, height, 0), 0);
  EXPECT_EQ(kvutil::screen_fonts_cached(), 10);
  // Evicted while selected: still usable by its context, deleted once it is let go.
  EXPECT_TRUE(alive(first));
  EXPECT_EQ(kvutil::retired_fonts_waiting(), 1);
  SelectObject(dc, old);
  // Selecting the old font back is all that happens between the two counts, so letting go is
  // enough to end the wait.
  EXPECT_EQ(kvutil::retired_fonts_waiting(), 0);
  EXPECT_FALSE(alive(first));
  DeleteDC(dc);
}

TEST(StyleBits, SplitAndCombine) {
  struct Case {
    BYTE style;
    CharStyle parts;
  };
  const Case cases[] = {
      {0x00, {0, 0, 0, 0, 0, 0}},
      {0x01, {1, 0, 0, 0, 0, 0}},
      {0x02, {2, 0, 0, 0, 0, 0}},
      {0x04 | 0x08, {0, 1, 1, 0, 0, 0}},
      {0x20, {0, 0, 0, 0, 1, 0}},
      {0x40, {0, 0, 0, 0, 2, 0}},
      {0x80 | 0x04 | 0x02, {2, 1, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    // The nines ensure that a field the split fails to write shows up as a mismatch; reserved is
    // not compared.
    CharStyle parts{9, 9, 9, 9, 9, 9};
    _EXTRACTSTYLEBITS(c.style, &parts);
    EXPECT_EQ(parts.position, c.parts.position);
    EXPECT_EQ(parts.bold, c.parts.bold);
    EXPECT_EQ(parts.italic, c.parts.italic);
    EXPECT_EQ(parts.underline, c.parts.underline);
    EXPECT_EQ(parts.capitals, c.parts.capitals);
    // The way back must give the same byte, so each case checks both directions.
    EXPECT_EQ(_COMBINESTYLEBITS(&c.parts), c.style);
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 2), c.parts.bold);
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 3), c.parts.italic);
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 4), c.parts.underline);
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 5), c.parts.capitals);
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 6), c.parts.position);
    // Attribute 1 names no part and gives 0 whatever the style.
    EXPECT_EQ(_EXTRACTSTYLE(c.style, 1), 0);
  }
  // Mixed (2) in bold or italic combines as not set.
  const CharStyle mixed{0, 2, 2, 0, 0, 0};
  EXPECT_EQ(_COMBINESTYLEBITS(&mixed), 0);
}

}  // namespace
