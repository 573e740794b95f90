// The end-of-definition check: every word of every qualifier must name a field or be a
// word of the formula language.
#include <cstring>
#include <string>
#include <vector>

#include "database_state.h"
#include "formula.h"
#include "formula_strings.h"
#include "kdf_file.h"
#include "message_text.h"
#include "module_messages.h"
#include "text_classes.h"

namespace kvdbmn {

namespace {

// The answers of a Yes, No, Cancel question.
constexpr int kAnswerYes = 6;  // IDYES
constexpr int kAnswerNo = 7;   // IDNO


// The words of the formula language that stand without an opening parenthesis.
constexpr std::string_view kLanguageWords[] = {kAndWord, kOrWord, "not", "pi", "rand"};

bool languageWord(std::string_view word) {
  for (std::string_view w : kLanguageWords)
    if (sameName(w, word)) return true;
  return false;
}

// The words of a qualifier that name neither a field nor a word of the language. Quoted
// parts are skipped, and so are function names (a word directly followed by "(" or a
// double quote) and numbers.
std::vector<std::string> unknownWords(const char* text) {
  std::vector<std::string> unknown;
  for (size_t at = 0; text[at];) {
    char ch = text[at];
    if (ch == '"' || ch == '\'') {
      ++at;
      while (text[at] && text[at] != ch) ++at;
      if (text[at]) ++at;
    } else if (uint8_t(ch) == kFieldMarker) {
      at += text[at + 1] ? 2 : 1;
    } else if (isDigit(ch)) {
      while (isNameCharacter(text[at])) ++at;
    } else if (startsWord(ch)) {
      size_t start = at;
      while (isNameCharacter(text[at])) ++at;
      std::string_view word(text + start, at - start);
      bool function = text[at] == '(' || text[at] == '"';
      if (!function && !findFieldByName(word) && !languageWord(word)) unknown.emplace_back(word);
    } else {
      ++at;
    }
  }
  return unknown;
}

}  // namespace

SaveAnywayQuestion& saveAnywayQuestion() { return databaseState().saveAnywayQuestion; }

int checkQualifiers() {
  recomputeRecordOffsets();
  bool failed = false;
  for (const FIELDOBJ* f = firstFieldObject(); f; f = nextFieldObject(f)) {
    const char* qualifier = qualifierText(f);
    if (!qualifier) continue;
    char text[kQualifierBytes + 1] = {};
    std::memcpy(text, qualifier, kQualifierBytes);
    std::vector<std::string> unknown = unknownWords(text);
    if (unknown.empty()) continue;
    std::string words;
    for (const std::string& w : unknown) words += (words.empty() ? "" : ", ") + w;
    moduleMessage(kStringIllegalQualifier,
                  fillPlaces(kIllegalQualifier, {words, fieldName(fieldDef(f->fieldNumber))}));
    failed = true;
  }
  if (!failed) return 1;
  int answer = saveAnywayQuestion() ? saveAnywayQuestion()(std::string(kSaveAnyway).c_str()) : 0;
  return answer == kAnswerYes ? 1 : answer == kAnswerNo ? 0 : -1;
}

}  // namespace kvdbmn
