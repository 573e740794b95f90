// KVUTIL's one way to the printer escapes. Escape is bound weakly: on a layer whose GDI
// has no escapes yet every escape answers 0 ("not supported"), so the library still loads.
#pragma once

#include <w16/windows.h>
#include <w16/print.h>

#pragma weak Escape

namespace kvutil {

inline int printer_escape(HDC dc, int escape, int count, const void* in, void* out) {
  if (!&Escape) return 0;
  return Escape(dc, escape, count, static_cast<LPCSTR>(in), out);
}

// Whether the device supports an escape (QUERYESCSUPPORT).
inline bool escape_supported(HDC dc, int escape) {
  const int16_t asked = static_cast<int16_t>(escape);
  return printer_escape(dc, QUERYESCSUPPORT, sizeof asked, &asked, nullptr) > 0;
}

}  // namespace kvutil
