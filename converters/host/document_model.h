// The stand-in word processor's document: what a converter's host messages build, and
// what the RTF export enumerates back.
#pragma once

#include <kvconverter.h>

#include <string>
#include <vector>

namespace kvhost {

struct CharFormat {
  int font = 0;  // the host's font id
  int size = 12;
  bool bold = false, italic = false, caps = false;
  int underline = 0;  // 0 none, 1 underline, 2 word underline
  int position = 0;   // 0 normal, 1 raised, 2 lowered
  bool operator==(const CharFormat&) const = default;
};

struct Run {
  CharFormat format;
  std::string text;
  bool operator==(const Run&) const = default;
};

struct ParagraphFormat {
  int tab_set = 1;
  int left = 0, right = 0, first = 0;
  int align = 0;
  int columns = 1, column_gap = 720;
  int border_style = 2, border_sides = 0;
  int line_spacing = 120;
  int space_before = 0, space_after = 0;  // percent of the point size
  bool operator==(const ParagraphFormat&) const = default;
};

struct Paragraph {
  int style = -1;  // the host's style id, -1 none applied
  ParagraphFormat format;
  std::vector<Run> runs;
  int end = 0;  // 0 paragraph, 4 page break
  std::string text() const;
  bool operator==(const Paragraph&) const = default;
};

struct Font {
  int family = 0;
  std::string face;
};

struct Document {
  std::vector<Font> fonts;               // by host font id
  std::vector<StyleRecord> styles;       // by host style id
  std::vector<std::vector<TabStop>> tab_sets;  // host tab-set id - 2 (ids 0 and 1 are no set)
  std::vector<Paragraph> paragraphs;
  PageSizeRecord page{15840, 12240, 0};
  MarginRecord margins{0, 0, 0, 0};
  bool has_margins = false;

  // The text, one line per paragraph.
  std::string plain_text() const;
};

constexpr int kFirstTabSet = 2;

// Face names compared without leading blanks, styles by their fields: the test of a round
// trip through RTF.
bool same_content(const Document& a, const Document& b, std::string* difference);

}  // namespace kvhost
