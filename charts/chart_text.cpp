/*
 * Measures text for layout on the module's reference context. measureText leaves the attribute's
 * font selected there and extent measures in whatever font is selected, so measureText must come
 * before the extents that depend on it.
 */
#include "chart_text.h"

#include "chart_module.h"

#include <kvutil.h>

namespace kvchrt {

TextMeasurer::TextMeasurer(std::span<uint8_t> block) : block_(block), printer_(chart_module().printer) {}

FontMeasure TextMeasurer::measureText(size_t attr_offset) {
  TextAttr attr = get_attr(block_, attr_offset);
  FontMeasure m;
  if (!printer_) return m;
  const FontSpec spec{attr.face, attr.size, attr.style};
  PrinterFontMetrics metrics{};
  const HLOCAL faces = static_cast<HLOCAL>(get_u16(block_, CB_FACE_TABLE));
  // When no font can be made, the answer is all zeros and the attribute keeps the height it had.
  if (!_MAKEPRINTERFONT(faces, get_u16(block_, CB_FACE_COUNT), printer_, &spec, &metrics)) return m;
  TEXTMETRIC tm{};
  if (GetTextMetrics(printer_, &tm)) m.max_width = tm.tmMaxCharWidth;
  m.height = metrics.height;
  m.ascent = metrics.ascent;
  attr.height = static_cast<int16_t>(m.height);
  put_attr(block_, attr_offset, attr);
  return m;
}

int TextMeasurer::extent(std::string_view text) const {
  if (!printer_ || text.empty()) return 0;
  return LOWORD(GetTextExtent(printer_, text.data(), static_cast<int>(text.size())));
}

}  // namespace kvchrt
