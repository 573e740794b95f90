// The pixels of a realised font's glyphs, rendered once by cairo and kept as row spans, so
// that a run on an image surface is drawn by filling those spans in the text colour instead
// of going through cairo's glyph machinery on every call.
//
// The fonts are unantialiased and runs are drawn at whole-pixel pens, so a glyph covers the
// same pixels wherever it is drawn: the spans taken from one rendering are exactly what
// cairo would draw at any pen. A glyph whose rendering shows anything else (grey pixels,
// ink reaching the edge of the box it was rendered in) is left to cairo.
#pragma once

#include <cstdint>
#include <vector>

namespace w16::gdi {

struct RealFont;

// One row piece of a glyph, relative to the pen on the baseline: pixels [left, right) of row y.
struct GlyphSpan {
  int16_t y, left, right;
};

struct GlyphMask {
  enum class State : uint8_t { Unmade, Spans, NeedsCairo };
  State state = State::Unmade;
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // the spans' bounds, pen-relative
  std::vector<GlyphSpan> spans;                      // top to bottom, left to right
};

// The mask of character `c` of the font, rendered on first use.
const GlyphMask& glyph_mask(const RealFont& f, uint8_t c);

}  // namespace w16::gdi
