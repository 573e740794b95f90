// The evaluator: runs FORMULACODE against the current record and delivers one typed
// value.
#include <bit>
#include <cstring>
#include <new>
#include <string_view>

#include "formula_strings.h"
#include "record_access.h"
#include "value_stack.h"

namespace kvdbmn {

namespace {

// What a numeric field holding "ERR" counts as.
constexpr double kErrorValue = 1000000000000001.0;
// A memo field is checked against the record with this length in place of its defined width.
constexpr size_t kMemoReferenceBytes = 10;

// Everything that can refuse the field is settled before an entry is pushed, except a missing memo
// buffer; from there on the type code decides how the stored bytes become a value.
bool pushField(Evaluation& e, uint8_t byte) {
  if (!e.room()) return false;
  const FIELDOBJ* field = byte ? findFieldByNumber(byte - 1) : nullptr;
  const DBFIELDDEF* def = field ? fieldDef(field->fieldNumber) : nullptr;
  DBCONTEXT* c = e.context;
  const char* record = c && def ? recordBuffer(c) : nullptr;
  const char* letter = def && def->type ? std::strchr(kTypeLetters, def->type) : nullptr;
  if (!record || !letter) return e.fail(kFailNoField);
  uint8_t type = uint8_t(letter - kTypeLetters);
  size_t width = type == kTypeMemo ? kMemoReferenceBytes : def->width;
  // Must precede the view below, so that a field reaching past the end of the record is never
  // read.
  if (size_t(field->recordOffset) + width > c->recordLength) return e.fail(kFailNoField);
  std::string_view bytes(record + field->recordOffset, width);
  StackEntry& v = e.stack.push();
  switch (type) {
    case kTypeCharacter: {
      // Padding blanks are cut off: "Ann   " becomes "Ann", and a field of blanks only becomes the
      // empty text.
      size_t end = bytes.find_last_not_of(' ');
      v.setText(std::string(bytes.substr(0, end == std::string_view::npos ? 0 : end + 1)));
      // A text ends at its first NUL.
      v.text.resize(strnlen(v.text.c_str(), v.text.size()));
      return true;
    }
    case kTypeNumber: {
      if (bytes.empty() || bytes[0] == '\0') {
        v.setNumber(0);
        return true;
      }
      // Only the leading characters are compared, in either case, and in a field narrower than the
      // marker only as many as it has.
      size_t n = std::min(bytes.size(), kErrorNumber.size());
      bool error = true;
      for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(bytes[i])) != kErrorNumber[i]) error = false;
      double value = kErrorValue;
      if (!error) textToNumber(std::string(bytes).c_str(), &value);
      v.setNumber(value);
      return true;
    }
    case kTypeDate: {
      // Serial day 0 stands for no date, as real dates count from 1 on 1900-01-01.
      double serial = 0;
      DateRecord d{};
      // Blank and "19000000" are the empty date; a stored text that is not a date counts
      // as one too.
      if (!bytes.empty() && bytes[0] != ' ' && bytes.substr(0, 8) != "19000000" &&
          splitDateDigits(std::string(bytes).c_str(), &d) == 0)
        serial = double(_DATETOJULIAN(&d) - kSerialDayBase);
      v.setNumber(serial, kTypeDate);
      return true;
    }
    case kTypeLogical: {
      char ch = bytes.empty() ? '\0' : bytes[0];
      v.setLogical(false);
      // A character in neither list counts as true and keeps its own code as the value; a NUL
      // counts as false.
      if (ch && kFalseLetters.find(ch) == std::string_view::npos)
        v.logical = kTrueLetters.find(ch) != std::string_view::npos ? 1 : uint8_t(ch);
      return true;
    }
    default: {
      // The memo's text goes straight to the caller's result area.
      const char* memo = memoBuffer(c);
      if (!memo) return e.fail(kFailNoField);
      readMemo(c, field);
      size_t n = strnlen(memo, kMemoBufferBytes);
      if (!e.result.empty()) {
        // One byte is held back for the NUL, so a longer memo is cut.
        n = std::min(n, e.result.size() - 1);
        std::memcpy(e.result.data(), memo, n);
        e.result[n] = '\0';
      }
      // The entry is only a marker for deliver(), since the text is already with the caller.
      v.setNumber(0, kTypeMemo);
      e.memoRead = true;
      return true;
    }
  }
}

bool pushNumber(Evaluation& e, std::span<const uint8_t> bytes) {
  if (!e.room()) return false;
  uint64_t bits = 0;
  // Undoes emitNumber() by going from the highest byte down.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[size_t(i)];
  // Date constants come this way too and are pushed as numbers.
  e.stack.push().setNumber(std::bit_cast<double>(bits));
  return true;
}

bool pushText(Evaluation& e, std::span<const uint8_t> characters) {
  if (!e.room()) return false;
  std::string text(reinterpret_cast<const char*>(characters.data()), characters.size());
  // Cut at the first NUL, the same rule that character fields follow.
  text.resize(strnlen(text.c_str(), text.size()));
  e.stack.push().setText(std::move(text));
  return true;
}

// These codes carry no operation and are passed over one byte at a time, without touching the
// stack.
bool skipped(uint8_t op) { return op < 0x80 || op == kFnParenthesis || op == 0xB3 || op > kOpText; }

void badCode(Evaluation& e) { e.fail(kFailBadCode); }

void run(Evaluation& e, std::span<const uint8_t> code) {
  size_t at = 0;
  // Stops at the end code, at the end of the span or after the first failure, so the later
  // operations never work on a stack left half done.
  while (at < code.size() && code[at] != kOpEnd && !e.failure) {
    uint8_t op = code[at++];
    size_t left = code.size() - at;
    if (skipped(op)) continue;
    if (op == kOpNumber) {
      if (left < 8) return badCode(e);
      pushNumber(e, code.subspan(at, 8));
      at += 8;
    } else if (op == kOpText) {
      // With no length byte left n is 0, and the next test then refuses the code without having
      // read past its end.
      size_t n = left ? code[at] : 0;
      if (left < 1 + n) return badCode(e);
      pushText(e, code.subspan(at + 1, n));
      at += 1 + n;
    } else if (op == kOpField) {
      if (left < 1) return badCode(e);
      pushField(e, code[at++]);
    } else if (op <= kFnRand) {
      applyFunction(e, op);
    } else {
      applyOperator(e, op);
    }
  }
}

int failed(Evaluation& e, int reason) {
  e.fail(reason);
  return -1;
}

// The value is taken from the bottom of the stack, where a complete formula leaves its single
// result.
int deliver(Evaluation& e) {
  if (e.stack.count() < 1) return failed(e, kFailBadCode);
  StackEntry& v = e.stack.bottom();
  std::span<char> out = e.result;
  switch (v.type) {
    case kTypeCharacter: {
      // Once a memo has been read the result area holds its text, which must not be overwritten.
      if (e.memoRead) return kTypeMemo;
      if (out.empty()) return failed(e, kFailResultArea);
      size_t n = std::min(v.text.size(), out.size() - 1);
      std::memcpy(out.data(), v.text.data(), n);
      out[n] = '\0';
      return kTypeCharacter;
    }
    case kTypeNumber:
    case kTypeDate:
      if (out.size() < sizeof(double)) return failed(e, kFailResultArea);
      // Copied as bytes because the caller's character area need not be aligned for a double.
      std::memcpy(out.data(), &v.number, sizeof(double));
      return v.type;
    case kTypeLogical:
      if (out.empty()) return failed(e, kFailResultArea);
      out[0] = char(v.logical);
      return kTypeLogical;
    default:
      return kTypeMemo;
  }
}

}  // namespace

// One state serves all evaluations, so they must not be nested: a second one would clear the stack
// of the first.
Evaluation& evaluation() {
  static Evaluation e;
  return e;
}

int lastEvaluationFailure() { return evaluation().failure; }

int evaluateFormula(DBCONTEXT* c, std::span<const uint8_t> code, std::span<char> result) {
  Evaluation& e = evaluation();
  e.stack.clear();
  e.failure = kFailNone;
  e.memoRead = false;
  e.context = c;
  e.result = result;
  // Empty code gives -1 with the failure still kFailNone, which tells it apart from an evaluation
  // that went wrong.
  if (code.empty() || code[0] == kOpEnd) return -1;
  try {
    run(e, code);
  } catch (const std::bad_alloc&) {
    e.fail(kFailNoMemory);
  }
  int type = e.failure ? -1 : deliver(e);
  // Lets go of the caller's area and context, but keeps the failure for lastEvaluationFailure().
  e.stack.clear();
  e.result = {};
  e.context = nullptr;
  return type;
}

int testFormula(DBCONTEXT* c, std::span<const uint8_t> code) {
  if (code.empty() || code[0] == kOpEnd) return 1;
  // Large enough for a memo, because a formula naming a memo field writes its text here before the
  // type is known.
  char result[kMemoBufferBytes];
  int type = evaluateFormula(c, code, result);
  if (type == kTypeLogical) return result[0] ? 1 : 0;
  if (type == kTypeNumber) {
    double value = 0;
    std::memcpy(&value, result, sizeof value);
    return value != 0 ? 1 : 0;
  }
  return -1;
}

int evaluateFormulaText(DBCONTEXT* c, const char* text, std::span<char> result) {
  // Both buffers are of the fixed formula size, so a text that outgrows either of them ends in -2,
  // while -1 is left to the evaluation itself.
  char tokenised[kFormulaBytes];
  uint8_t code[kFormulaBytes];
  if (tokenizeFormula(tokenised, text) != 0) return -2;
  if (compileFormula(tokenised, code) < 0) return -2;
  return evaluateFormula(c, code, result);
}

}  // namespace kvdbmn
