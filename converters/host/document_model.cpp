/*
 * Flattens a document to plain text and compares two documents, reporting how they differ. The
 * comparison goes through fonts, styles, paragraphs and then the runs of each paragraph, and stops
 * at the first mismatch. Each list's length is compared before its elements, which is what lets
 * one index serve both documents.
 */
#include "document_model.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace kvhost {

std::string Paragraph::text() const {
  std::string out;
  for (const Run& r : runs) out += r.text;
  return out;
}

std::string Document::plain_text() const {
  std::string out;
  for (const Paragraph& p : paragraphs) out += p.text() + "\n";
  return out;
}

namespace {

// Only the space character counts as a blank. A string of nothing but spaces gives an empty
// string, because the search then returns npos.
std::string without_leading_blanks(const std::string& s) {
  size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}

// The name comparison is bounded by the field's size, so a name that fills its field without a
// terminating zero is not read past its end. Tab set, space before and after, and next style are
// left out: styles differing only there count as the same.
bool same_style(const StyleRecord& a, const StyleRecord& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0 && a.font == b.font &&
         a.point_size == b.point_size && a.attributes == b.attributes &&
         a.alignment == b.alignment && a.left_indent == b.left_indent &&
         a.right_indent == b.right_indent && a.first_indent == b.first_indent &&
         a.border_style == b.border_style && a.border_sides == b.border_sides &&
         a.line_spacing == b.line_spacing;
}

std::string describe(const StyleRecord& s) {
  char line[200];
  std::snprintf(line, sizeof line, "%.28s font %d size %d attributes %d align %d indents %d %d %d border %d/%d spacing %d",
                s.name, s.font, s.point_size, s.attributes, s.alignment, s.left_indent, s.right_indent,
                s.first_indent, s.border_style, s.border_sides, s.line_spacing);
  return line;
}

// Returns true on a difference, so calls can be chained with || and the first mismatch is the only
// one written. Comparing 2 with 3 under "fonts" gives "fonts: 2 / 3". A null out skips the message
// but not the comparison.
template <class T>
bool differ(std::string* out, const std::string& what, const T& a, const T& b) {
  if (a == b) return false;
  if (out) {
    std::ostringstream s;
    s << what << ": " << a << " / " << b;
    *out = s.str();
  }
  return true;
}

}  // namespace

// Tab sets, page size and margins take no part, nor do a paragraph's columns, border style and
// spacing. The difference string is left untouched when the documents match.
bool same_content(const Document& a, const Document& b, std::string* difference) {
  if (differ(difference, "fonts", a.fonts.size(), b.fonts.size())) return false;
  for (size_t i = 0; i < a.fonts.size(); ++i) {
    const std::string at = "font " + std::to_string(i);
    if (differ(difference, at + " face", without_leading_blanks(a.fonts[i].face),
               without_leading_blanks(b.fonts[i].face)) ||
        differ(difference, at + " family", a.fonts[i].family, b.fonts[i].family))
      return false;
  }
  if (differ(difference, "styles", a.styles.size(), b.styles.size())) return false;
  for (size_t i = 0; i < a.styles.size(); ++i)
    if (!same_style(a.styles[i], b.styles[i])) {
      if (difference) *difference = "style " + std::to_string(i) + ": " + describe(a.styles[i]) + " / " + describe(b.styles[i]);
      return false;
    }
  if (differ(difference, "paragraphs", a.paragraphs.size(), b.paragraphs.size())) return false;
  for (size_t i = 0; i < a.paragraphs.size(); ++i) {
    const Paragraph& p = a.paragraphs[i];
    const Paragraph& q = b.paragraphs[i];
    const std::string at = "paragraph " + std::to_string(i);
    // The run counts must be found equal here, since the loop below indexes both run lists with
    // one counter.
    if (differ(difference, at + " text", p.text(), q.text()) ||
        differ(difference, at + " style", p.style, q.style) ||
        differ(difference, at + " runs", p.runs.size(), q.runs.size()) ||
        differ(difference, at + " align", p.format.align, q.format.align) ||
        differ(difference, at + " left", p.format.left, q.format.left) ||
        differ(difference, at + " right", p.format.right, q.format.right) ||
        differ(difference, at + " first", p.format.first, q.format.first) ||
        differ(difference, at + " sides", p.format.border_sides, q.format.border_sides) ||
        differ(difference, at + " end", p.end, q.end))
      return false;
    for (size_t r = 0; r < p.runs.size(); ++r)
      if (!(p.runs[r].format == q.runs[r].format)) {
        if (difference) *difference = at + " run " + std::to_string(r) + " format";
        return false;
      }
  }
  return true;
}

}  // namespace kvhost
