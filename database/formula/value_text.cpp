// Formula values as text and text as formula values.
#include <cstring>

#include "formula.h"

namespace kvdbmn {

void formatValue(double value, long formatTag, std::span<char> output, int width) {
  if (output.empty()) return;
  const char* text = _NFPARSENUMBERTYPE(formatTag, 0, &value, width, 0, 0);
  size_t n = text ? std::min(std::strlen(text), output.size() - 1) : 0;
  if (n) std::memcpy(output.data(), text, n);
  output[n] = '\0';
}

void textToNumber(const char* text, double* value) { _LATOF(text, value); }

}  // namespace kvdbmn
