// Whether a qualifier typed in "Define Field" is a formula at all.
#include "formula.h"

namespace kvdbmn {

int checkQualifier(const char* text) {
  if (!text || !*text) return -1;
  char tokenised[kFormulaBytes] = {};
  if (tokenizeFormula(tokenised, text) != 0) return -2;
  uint8_t code[kFormulaBytes] = {};
  return compileFormula(tokenised, code) < 0 ? -2 : 0;
}

}  // namespace kvdbmn
