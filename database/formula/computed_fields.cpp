// Computed fields: their dependency order within a record, and their recalculation over
// every record after a definition has been altered.
#include "computed_fields.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "date_display.h"
#include "formula_strings.h"
#include "message_text.h"
#include "module_messages.h"
#include "record_access.h"

namespace kvdbmn {

namespace {

// The field numbers named by the field tokens of tokenised text (quoted parts hold none).
std::vector<int> namedFields(const char* tokenised) {
  std::vector<int> numbers;
  for (size_t at = 0; tokenised[at];) {
    char ch = tokenised[at];
    if (ch == '"' || ch == '\'') {
      ++at;
      while (tokenised[at] && tokenised[at] != ch) ++at;
      if (tokenised[at]) ++at;
    } else if (uint8_t(ch) == kFieldMarker && tokenised[at + 1]) {
      numbers.push_back(uint8_t(tokenised[at + 1]) - 1);
      at += 2;
    } else {
      ++at;
    }
  }
  return numbers;
}

char decimalSign() {
  char sign = _ITGETSYSINTL()->sDecimal[0];
  return sign ? sign : '.';
}

// The text a field receives for a value; false when the field keeps what it holds.
bool fieldText(const DBFIELDDEF* d, int type, const char* result, std::string* text) {
  const int width = d->width;
  double value = 0;
  if (type == kTypeNumber || type == kTypeDate) std::memcpy(&value, result, sizeof value);
  if (d->type == 'M') return false;  // the memo's block reference is not a value's place
  if (d->type == 'D') {
    // A date field holds only stored dates.
    DateRecord date{};
    if (type == kTypeNumber || type == kTypeDate) {
      if (!(value > -1e7 && value < 1e7)) return false;
      _JULIANTODATE(&date, LONG(value) + kSerialDayBase);
      char stored[16];
      std::snprintf(stored, sizeof stored, "%04u%02u%02u", unsigned(date.year), unsigned(date.month),
                    unsigned(date.day));
      if (!checkDateDigits(stored)) return false;
      *text = stored;
      return true;
    }
    if (type == kTypeCharacter && checkDateDigits(result)) {
      text->assign(result, 8);
      return true;
    }
    return false;
  }
  char buffer[KV_FORMAT_RESULT] = {};
  switch (type) {
    case kTypeNumber:
      _FPCVT(value, buffer, width, d->decimals, KV_FPCVT_FIXED);
      *text = buffer;
      break;
    case kTypeDate:
      formatValue(value, kComputedDateFormat, buffer, width);
      *text = buffer;
      break;
    case kTypeLogical:
      *text = std::string(1, result[0] ? kTrueLetters[0] : kFalseLetters[0]);
      break;
    default:
      *text = result;
      break;
  }
  if (text->size() > size_t(width)) text->resize(size_t(width));
  return true;
}

void storeValue(DBCONTEXT* c, const FIELDOBJ* field, int type, const char* result) {
  const DBFIELDDEF* d = fieldDef(field->fieldNumber);
  if (!d || size_t(field->recordOffset) + d->width > c->recordLength) return;
  std::string text;
  if (!fieldText(d, type, result, &text)) return;
  char* bytes = recordBuffer(c) + field->recordOffset;
  if (d->type == 'N') {
    std::string cleaned = cleanNumberText(text, decimalSign());
    std::vector<char> justified(size_t(d->width) + 1);
    if (_DBATOFLD(cleaned.data(), d->width, d->decimals, justified.data()) != DB_OK) return;
    std::memcpy(bytes, justified.data(), d->width);
    return;
  }
  // Character and logical fields are blank-padded, as typed values are.
  std::memset(bytes, ' ', d->width);
  std::memcpy(bytes, text.data(), std::min(text.size(), size_t(d->width)));
}

// Computes the record's computed fields in dependency order; false after a circular
// reference that ends the recalculation.
bool computeRecord(DBCONTEXT* c, std::vector<FieldRule>& rules, std::vector<bool>& warned) {
  size_t remaining = 0;
  for (FieldRule& r : rules) {
    r.done = false;
    if (r.kind == 2) ++remaining;
  }
  size_t passes = 0;
  char result[kMemoBufferBytes];
  while (remaining) {
    if (++passes > rules.size()) {
      moduleMessage(kStringCircular, std::string(kCircular));
      return false;
    }
    for (size_t i = 0; i < rules.size(); ++i) {
      FieldRule& r = rules[i];
      if (r.kind != 2 || r.done) continue;
      int blocker = -1;
      for (int j : r.dependencies) {
        if (rules[size_t(j)].kind == 2 && !rules[size_t(j)].done) {
          blocker = j;
          break;
        }
      }
      if (blocker == int(i)) {
        // A field that names itself is computed from its own old value, after one warning.
        if (!warned[i])
          moduleMessage(kStringSelfReference,
                        fillPlaces(kSelfReference, {fieldName(fieldDef(r.fieldNumber))}));
        warned[i] = true;
        blocker = -1;
      }
      if (blocker >= 0) continue;
      int type = evaluateFormula(c, r.code, result);
      const FIELDOBJ* field = findFieldByNumber(r.fieldNumber);
      if (type >= 0 && field) storeValue(c, field, type, result);
      r.done = true;
      --remaining;
      passes = 0;
    }
  }
  return true;
}

}  // namespace

bool computedValueText(const DBFIELDDEF* field, int type, const char* result, std::string* text) {
  return fieldText(field, type, result, text);
}

std::vector<FieldRule> buildFieldRules() {
  std::vector<FieldRule> rules;
  std::vector<std::vector<int>> named;
  for (const FIELDOBJ* f = firstFieldObject(); f && fieldDef(f->fieldNumber); f = nextFieldObject(f)) {
    FieldRule& r = rules.emplace_back();
    std::vector<int>& names = named.emplace_back();
    r.fieldNumber = f->fieldNumber;
    const char* qualifier = qualifierText(f);
    if (!qualifier || !qualifier[0]) continue;
    r.kind = f->qualifierKind;
    char text[kQualifierBytes + 1] = {};
    std::memcpy(text, qualifier, kQualifierBytes);
    char tokenised[kFormulaBytes];
    if (tokenizeFormula(tokenised, text) != 0) continue;
    if (compileFormula(tokenised, r.code) < 0) r.code[0] = kOpEnd;
    if (r.kind == 2) names = namedFields(tokenised);
  }
  for (size_t i = 0; i < rules.size(); ++i) {
    for (int number : named[i]) {
      for (size_t k = 0; k < rules.size(); ++k)
        if (rules[k].fieldNumber == number) rules[i].dependencies.push_back(int(k));
    }
  }
  return rules;
}

void recalculateComputedFields(DBCONTEXT* c) {
  std::vector<FieldRule> rules = buildFieldRules();
  bool anyComputed = false;
  for (const FieldRule& r : rules) anyComputed |= r.kind == 2;
  if (!anyComputed || !c->table) return;
  // The records in the current order, taken before any is written: a computed field may
  // be the key of the current index, and writing moves its keys.
  std::vector<uint32_t> order;
  if (firstRecord(c) != 0) return;
  order.push_back(c->currentRecord);
  while (order.size() < c->active && stepRecord(c, 1) == 0) order.push_back(c->currentRecord);
  std::vector<bool> warned(rules.size());
  for (uint32_t n : order) {
    uint8_t removed = 0;
    if (gotoRecord(c, n, &removed) != 0 || removed) continue;
    if (!computeRecord(c, rules, warned)) return;
    writeRecord(c, 0);
  }
}

}  // namespace kvdbmn
