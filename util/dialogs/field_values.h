// What the dialog-field helpers show and how they read what the user typed, apart from
// the dialog itself. Lengths are twips; units 0 none (twips), 1 in, 2 cm, 3 pt, 4 pi,
// 5 in, 6 li (twips), 7 %.
#pragma once

#include "core/library_internal.h"

#include <string>
#include <string_view>

namespace kvutil {

constexpr int kUnitCount = 8;

// The unit suffixes, from the string table; loaded at start-up.
KVUTIL_INTERNAL void load_unit_suffixes();
const char* unit_suffix(int unit);

enum class FieldRead {
  Stored,          // the value is stored, the field is accepted
  InvalidNumber,   // "Invalid Number"
  InvalidInteger,  // "Invalid Integer"
  OutOfRange,      // the range complaint
};

struct FieldOutcome {
  FieldRead read = FieldRead::Stored;
  bool store = false;    // whether `value` goes to the caller's result
  int value = 0;
  std::string complaint;  // the range complaint's text
};

KVUTIL_INTERNAL std::string length_text(int twips, int decimals, int unit);
KVUTIL_INTERNAL std::string whole_number_text(int value, int unit);
KVUTIL_INTERNAL std::string percentage_text(int value, int base, int decimals);

KVUTIL_INTERNAL FieldOutcome read_length(std::string_view text, int decimals, int default_unit,
                                         int default_value, int minimum, int maximum);
KVUTIL_INTERNAL FieldOutcome read_whole_number(std::string_view text, int unit, int default_value,
                                               int minimum, int maximum);
KVUTIL_INTERNAL FieldOutcome read_percentage(std::string_view text, int base, int decimals,
                                             int default_value, int minimum, int maximum);

}  // namespace kvutil
