// The style byte of a FontSpec and its parts.
#include <kvutil.h>
#include <w16/windows.h>

extern "C" {

// Where two bits exclude each other the first tested wins: raised over lowered, and underline over
// word underline. For example 0x86 gives position 2, bold 1 and capitals 1.
W16EXPORT void _EXTRACTSTYLEBITS(BYTE style, CharStyle* parts) {
  if (!parts) return;
  parts->position = (style & KV_STYLE_RAISED) ? 1 : (style & KV_STYLE_LOWERED) ? 2 : 0;
  parts->bold = (style & KV_STYLE_BOLD) ? 1 : 0;
  parts->italic = (style & KV_STYLE_ITALIC) ? 1 : 0;
  parts->reserved = 0;
  parts->underline = (style & KV_STYLE_UNDERLINE) ? 1 : (style & KV_STYLE_WORD_UNDERLINE) ? 2 : 0;
  parts->capitals = (style & KV_STYLE_CAPITALS) ? 1 : 0;
}

// Each part must match its exact value to set a bit, so a bold or italic of 2 adds nothing.
W16EXPORT BYTE _COMBINESTYLEBITS(const CharStyle* parts) {
  if (!parts) return 0;
  BYTE style = 0;
  if (parts->position == 1) style |= KV_STYLE_RAISED;
  if (parts->position == 2) style |= KV_STYLE_LOWERED;
  if (parts->bold == 1) style |= KV_STYLE_BOLD;
  if (parts->italic == 1) style |= KV_STYLE_ITALIC;
  if (parts->underline == 1) style |= KV_STYLE_UNDERLINE;
  if (parts->underline == 2) style |= KV_STYLE_WORD_UNDERLINE;
  if (parts->capitals == 1) style |= KV_STYLE_CAPITALS;
  return style;
}

// The split fills every field of parts before one is picked. An attribute outside 2 to 6 gives 0.
W16EXPORT int _EXTRACTSTYLE(BYTE style, int attribute) {
  CharStyle parts;
  _EXTRACTSTYLEBITS(style, &parts);
  switch (attribute) {
    case 2: return parts.bold;
    case 3: return parts.italic;
    case 4: return parts.underline;
    case 5: return parts.capitals;
    case 6: return parts.position;
    default: return 0;
  }
}

}  // extern "C"
