// A message text with its "%s" places filled in order.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kvdbmn {

inline std::string fillPlaces(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  auto next = values.begin();
  for (size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == '%' && at + 1 < pattern.size() && pattern[at + 1] == 's' && next != values.end()) {
      out += *next++;
      ++at;
    } else {
      out += pattern[at];
    }
  }
  return out;
}

}  // namespace kvdbmn
