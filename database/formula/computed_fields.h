// The compiled rules of the form's fields: each field's test qualifier or computed
// formula, compiled, and for a computed field the form positions of the fields its
// formula names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formula.h"

namespace kvdbmn {

struct FieldRule {
  int16_t fieldNumber = 0;
  uint8_t kind = 0;  // 0 none, 1 test qualifier, 2 computed field
  uint8_t code[kFormulaBytes] = {};  // empty when the text does not compile
  std::vector<int> dependencies;     // form positions of the fields a computed field names
  bool done = false;
};

// One rule per field object in form order, up to the first object without a field.
std::vector<FieldRule> buildFieldRules();

// The text a computed value gives a field: a stored date ("yyyymmdd") for a date field, the
// number in fixed notation to the field's width and decimals, "T" or "F", or the text; false
// when the field keeps what it holds (a memo field, or a value that is no date).
bool computedValueText(const DBFIELDDEF* field, int type, const char* result, std::string* text);

}  // namespace kvdbmn
