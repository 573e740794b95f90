// Tokenised text shown again with the fields' current names.
#include "bounded_text.h"
#include "formula.h"
#include "formula_strings.h"

namespace kvdbmn {

void detokenizeFormula(std::span<char> output, const char* tokenised) {
  BoundedText out{output};
  out.finish();
  if (!tokenised) return;
  for (size_t at = 0; tokenised[at] && !out.overflow;) {
    char ch = tokenised[at];
    if (ch == '"' || ch == '\'') {
      // Quoted text is never tokenised: a 0xA7 in it is an ordinary character.
      out.put(tokenised[at++]);
      while (tokenised[at] && tokenised[at] != ch) out.put(tokenised[at++]);
      if (tokenised[at]) out.put(tokenised[at++]);
    } else if (uint8_t(ch) == kFieldMarker) {
      uint8_t byte = uint8_t(tokenised[at + 1]);
      const FIELDOBJ* field = tokenField(byte);
      if (!field) {
        out.put(kTokenError);
        if (!byte) break;
      } else {
        out.put(fieldName(fieldDef(field->fieldNumber)));
      }
      at += 2;
    } else {
      out.put(ch);
      ++at;
    }
  }
  out.finish();
}

}  // namespace kvdbmn
