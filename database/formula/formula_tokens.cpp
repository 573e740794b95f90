// Tokenising: field names become field tokens, so that a formula survives the renaming of
// its fields and the compiler need not look names up.
#include <cstring>
#include <string_view>

#include "formula.h"
#include "bounded_text.h"
#include "text_classes.h"

namespace kvdbmn {

// Copies the formula text, turning each field name into two bytes: the field marker and a byte
// that identifies the field. Tokens already in the text are checked against the fields and kept,
// while quoted parts and words that name no field pass through as written. A leading "=" becomes a
// pair of parentheses around the rest. The answer is 0, or 1 for a memo field after the first
// item, or -1 for a token without a field, an overlong word or a full output; a refusal clears the
// output.
int tokenizeFormula(std::span<char> output, const char* text) {
  BoundedText out{output};
  out.finish();
  if (!text) return 0;
  size_t at = 0;
  bool closing = false;
  if (text[0] == '=') {
    out.put('(');
    closing = true;
    at = 1;
  }
  const size_t firstItem = at;
  auto refuse = [&](int answer) {
    out.clear();
    return answer;
  };
  // A memo field stands alone or not at all.
  auto memoField = [&](size_t start, uint8_t byte) {
    if (start != firstItem) return refuse(1);
    out.put(char(kFieldMarker));
    out.put(char(byte));
    out.finish();
    return out.overflow ? refuse(-1) : 0;
  };
  while (text[at]) {
    char ch = text[at];
    if (ch == '"' || ch == '\'') {
      out.put(ch);
      ++at;
      while (text[at] && text[at] != ch) out.put(text[at++]);
      if (text[at]) out.put(text[at++]);
    } else if (uint8_t(ch) == kFieldMarker) {
      uint8_t byte = uint8_t(text[at + 1]);
      const FIELDOBJ* field = tokenField(byte);
      if (!field) return refuse(-1);
      if (field->typeCode == kMemo) return memoField(at, byte);
      out.put(ch);
      out.put(char(byte));
      at += 2;
    } else if (startsWord(ch)) {
      size_t start = at;
      while (isNameCharacter(text[at])) ++at;
      std::string_view word(text + start, at - start);
      if (word.size() > size_t(kNameLength)) return refuse(-1);
      const FIELDOBJ* field = findFieldByName(word);
      if (!field) {
        out.put(word);
        continue;
      }
      // Field number 0 becomes byte 1, since a zero byte would end the text for a reader like this
      // loop.
      uint8_t byte = uint8_t(field->fieldNumber + 1);
      if (field->typeCode == kMemo) return memoField(start, byte);
      out.put(char(kFieldMarker));
      out.put(char(byte));
    } else {
      out.put(ch);
      ++at;
    }
  }
  if (closing) out.put(')');
  out.finish();
  return out.overflow ? refuse(-1) : 0;
}

}  // namespace kvdbmn
