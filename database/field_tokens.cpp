/*
 * Replaces the field names in a formula by two-byte tokens, and corrects those tokens when fields
 * change their numbers. Tokenizing looks words up in the open definition, which must therefore be
 * loaded; renumbering needs only the stored text and a map of numbers.
 */
#include "field_tokens.h"

#include <cctype>
#include <cstring>

#include "db_context.h"

namespace kvdbmn {

namespace {
bool isNameChar(unsigned char ch) {
  return std::isalnum(ch) || ch == '_' || ch == '\\';
}
}  // namespace

int tokenizeFormula(std::string_view text, std::string& out) {
  out.clear();
  size_t at = 0;
  bool closing = false;
  if (!text.empty() && text[0] == '=') {
    out += '(';
    closing = true;
    at = 1;
  }
  while (at < text.size()) {
    unsigned char ch = static_cast<unsigned char>(text[at]);
    // Quoted text is copied whole, so a field name inside it stays text. Without a closing quote
    // it runs to the end.
    if (ch == '"' || ch == '\'') {
      size_t end = text.find(char(ch), at + 1);
      end = end == std::string_view::npos ? text.size() : end + 1;
      out.append(text.substr(at, end - at));
      at = end;
    } else if (ch == kFieldToken) {
      // An existing token is copied with its number byte, which could otherwise be taken for a
      // letter or a quote.
      out.append(text.substr(at, 2));
      at += 2;
    } else if (std::isalpha(std::toupper(ch))) {
      size_t start = at;
      while (at < text.size() && isNameChar(static_cast<unsigned char>(text[at]))) ++at;
      std::string_view word = text.substr(start, at - start);
      if (word.size() >= 11) return -1;
      FIELDOBJ* field = findFieldByName(word);
      if (!field) {
        out.append(word);
        continue;
      }
      if (field->typeCode == kMemo) {
        if (start == (closing ? 1u : 0u)) {
          out += char(kFieldToken);
          out += char(field->fieldNumber + 1);
          return 0;
        }
        out.clear();
        return 1;
      }
      out += char(kFieldToken);
      out += char(field->fieldNumber + 1);
    } else {
      out += char(ch);
      ++at;
    }
  }
  if (closing) out += ')';
  return 0;
}

bool renumberFieldTokens(char* formula, size_t capacity, const uint8_t* fieldMap, int oldFields) {
  for (size_t at = 0; at < capacity && formula[at]; ++at) {
    if (static_cast<uint8_t>(formula[at]) != kFieldToken) continue;
    uint8_t number = at + 1 < capacity ? static_cast<uint8_t>(formula[at + 1]) : 0;
    if (number == 0 || number > oldFields || number > kFieldMapEntries) {
      formula[at] = '\0';
      return false;
    }
    // With field 4 now 2, the byte 5 becomes 3. For a dropped field 0xFF + 1 wraps to 0, the
    // string's end.
    formula[at + 1] = char(uint8_t(fieldMap[number - 1] + 1));
    ++at;
  }
  return true;
}

}  // namespace kvdbmn
