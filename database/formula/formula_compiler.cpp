// The compiler: recursive descent over tokenised formula text, writing postfix code.
//
// Levels, lowest precedence first, all binary operators left-associative:
//   logical        comparison { ("and" | "or") comparison }
//   comparison     additive { ("<=" | ">=" | "<>" | "=" | "<" | ">") additive }
//   additive       multiplicative { ("+" | "-") multiplicative }
//   multiplicative power { ("*" | "/") power }
//   power          primary { "^" primary }
//   primary        "-" primary | "not" primary | field | number | text | date | keyword
// Each level answers the type code of what it parsed, or -1.
#include <bit>
#include <cstring>
#include <string>

#include "database_state.h"
#include "date_display.h"
#include "formula.h"
#include "formula_strings.h"
#include "text_classes.h"

namespace kvdbmn {

namespace {

// Lies below every type code, and character is type 0, so a result must be compared with this
// value and not tested for zero.
constexpr int kFailed = -1;
constexpr size_t kMaxNumberLength = 19;
// Far deeper nesting than real formulas use; it bounds the recursion for any text.
constexpr int kMaxDepth = 200;


// The NUL test keeps the comparison inside a text that is shorter than the word.
bool startsWithNoCase(const char* text, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (!text[i]) return false;
    if (upperAnsi(text[i]) != upperAnsi(word[i])) return false;
  }
  return true;
}

// Numbers and logical values stand in for each other in comparisons, in if( and in numeric
// arguments, but not in arithmetic, which asks for the exact type.
bool numberOrLogical(int type) { return type == kTypeNumber || type == kTypeLogical; }

// A function's argument count, the rule its arguments follow (named by the reason of its
// failure) and its result type.
struct Signature {
  int count;
  int reason;
  int result;
};

// Works in a single pass: each level has its operands emitted before it emits its own operator,
// and that alone makes the code postfix. For 2+3*4 the output is 2, 3, 4, multiply, add: three
// constants of 9 bytes and two operators, 29 bytes, and the end code as the 30th. The levels share
// the read position, the write position and the nesting depth.
class Compiler {
 public:
  Compiler(const char* text, std::span<uint8_t> code) : in_(text), code_(code) {}

  // The end code is written after a failure too, so whatever was emitted before the failure is
  // still a closed sequence.
  int run() {
    int type = logical();
    // Every other write leaves room for this one.
    code_[out_] = kOpEnd;
    return type;
  }

 private:
  const char* in_;
  std::span<uint8_t> code_;
  size_t out_ = 0;
  int depth_ = 0;

  // Callers pass kFailed straight up without calling this again, so the reason that stays is that
  // of the place where parsing stopped.
  int fail(int reason) {
    databaseState().compileReason = reason;
    return kFailed;
  }

  // Room is always kept for the end code.
  bool emit(const void* bytes, size_t n) {
    // The comparison is >= because one byte stays reserved: a 100-byte area takes 99 bytes of
    // code, which is eleven number constants.
    if (out_ + n >= code_.size()) {
      databaseState().compileReason = kReasonTooLong;
      return false;
    }
    std::memcpy(code_.data() + out_, bytes, n);
    out_ += n;
    return true;
  }
  bool emit(uint8_t op) { return emit(&op, 1); }
  bool emitNumber(double value) {
    uint8_t bytes[9];
    bytes[0] = kOpNumber;
    // The bytes are taken out by shifting, lowest first, so the stored order does not depend on
    // the machine; the evaluator puts them together the same way. 1.0 is stored as six zero bytes,
    // F0 and 3F.
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes[1 + i] = uint8_t(bits >> (8 * i));
    return emit(bytes, sizeof bytes);
  }

  void skipBlanks() {
    while (isBlank(*in_)) ++in_;
  }

  // Guards the recursion of the levels that parse nested expressions.
  struct Nesting {
    // The destructor lowers the depth again on every return path, failures included. Both
    // logical() and primary() count, so a pair of parentheses costs two levels: a number inside 99
    // pairs reaches exactly 200 and compiles, one more pair is refused.
    Compiler& compiler;
    explicit Nesting(Compiler& c) : compiler(c) { ++compiler.depth_; }
    ~Nesting() { --compiler.depth_; }
    bool tooDeep() const { return compiler.depth_ > kMaxDepth; }
  };

  // "and" and "or" share one level and group from the left, so a or b and c means (a or b) and c.
  int logical() {
    Nesting nesting(*this);
    if (nesting.tooDeep()) return fail(kReasonTooLong);
    int left = comparison();
    for (;;) {
      if (left == kFailed) return kFailed;
      skipBlanks();
      uint8_t op;
      if (startsWithNoCase(in_, kAndWord)) {
        op = kOpAnd;
        in_ += kAndWord.size();
      } else if (startsWithNoCase(in_, kOrWord)) {
        op = kOpOr;
        in_ += kOrWord.size();
      } else {
        return left;
      }
      int right = comparison();
      if (right == kFailed) return kFailed;
      // The types are looked at only after the right operand has been parsed, so an error inside
      // that operand is reported before a wrong type on the left.
      if (left != kTypeLogical) return fail(kReasonLogicalLeft);
      if (right != kTypeLogical) return fail(kReasonLogicalRight);
      if (!emit(op)) return kFailed;
      left = kTypeLogical;
    }
  }

  int comparison() {
    int left = additive();
    for (;;) {
      if (left == kFailed) return kFailed;
      skipBlanks();
      uint8_t op;
      // The two-character operators are tried first; otherwise "<=" would be taken as "<" and the
      // "=" left over would be refused as an operand.
      size_t length = 2;
      if (in_[0] == '<' && in_[1] == '=') op = kOpLessEqual;
      else if (in_[0] == '>' && in_[1] == '=') op = kOpGreaterEqual;
      else if (in_[0] == '<' && in_[1] == '>') op = kOpNotEqual;
      else {
        length = 1;
        if (*in_ == '=') op = kOpEqual;
        else if (*in_ == '<') op = kOpLess;
        else if (*in_ == '>') op = kOpGreater;
        else return left;
      }
      in_ += length;
      int right = additive();
      if (right == kFailed) return kFailed;
      // A date compares only with a date, and a text only with a text. Since a comparison yields a
      // logical value, 1 < 2 < 3 compiles: the outcome of 1 < 2 is then compared with the number
      // 3.
      bool comparable = left == right || (numberOrLogical(left) && numberOrLogical(right));
      if (!comparable) return fail(kReasonCompareTypes);
      if (!emit(op)) return kFailed;
      left = kTypeLogical;
    }
  }

  // A date with a number in either order stays a date, so adding 7 to a date gives the date a week
  // later. Two dates, or a logical right operand, are refused.
  static int additiveResult(int left, int right) {
    if (left == kTypeCharacter && right == kTypeCharacter) return kTypeCharacter;
    if (left == kTypeNumber && right == kTypeNumber) return kTypeNumber;
    if (left == kTypeNumber && right == kTypeDate) return kTypeDate;
    if (left == kTypeDate && right == kTypeNumber) return kTypeDate;
    return kFailed;
  }

  int additive() {
    int left = multiplicative();
    for (;;) {
      if (left == kFailed) return kFailed;
      skipBlanks();
      if (*in_ != '+' && *in_ != '-') return left;
      bool add = *in_ == '+';
      ++in_;
      // Tested before the right operand is parsed, so this reason wins over any error further
      // right.
      if (left == kTypeLogical) return fail(kReasonAddLogical);
      int right = multiplicative();
      if (right == kFailed) return kFailed;
      int result = additiveResult(left, right);
      // "+" joins two texts, but "-" has no meaning for them and is refused.
      if (result == kFailed || (!add && result == kTypeCharacter)) return fail(kReasonAddTypes);
      if (!emit(add ? kOpAdd : kOpSubtract)) return kFailed;
      left = result;
    }
  }

  int multiplicative() {
    int left = power();
    for (;;) {
      if (left == kFailed) return kFailed;
      skipBlanks();
      if (*in_ != '*' && *in_ != '/') return left;
      uint8_t op = *in_ == '*' ? kOpMultiply : kOpDivide;
      ++in_;
      // Only a plain number is taken: a date or a logical value is refused here, before the right
      // operand is parsed.
      if (left != kTypeNumber) return fail(kReasonMultiplyLeft);
      int right = power();
      if (right == kFailed) return kFailed;
      if (right != kTypeNumber) return fail(kReasonMultiplyRight);
      if (!emit(op)) return kFailed;
      left = kTypeNumber;
    }
  }

  // The operands' types are not checked here: the evaluator takes numbers only.
  int power() {
    // Grouping from the left makes 2^3^2 the square of 8, that is 64, and not 2 to the 9th.
    int left = primary();
    for (;;) {
      if (left == kFailed) return kFailed;
      skipBlanks();
      if (*in_ != '^') return left;
      ++in_;
      int right = primary();
      if (right == kFailed) return kFailed;
      if (!emit(kOpPower)) return kFailed;
      left = right;
    }
  }

  int primary() {
    Nesting nesting(*this);
    if (nesting.tooDeep()) return fail(kReasonTooLong);
    skipBlanks();
    char ch = *in_;
    // The sign takes just the next primary, so it binds tighter than "^": -2^2 compiles to 2,
    // negate, 2, power, which is 4.
    if (ch == '-') {
      ++in_;
      return prefixOperator(kOpNegate);
    }
    // Must come before the keyword loop, because "not" takes the next primary, while keyword()
    // would go on to demand a closing parenthesis. In not a = b the "not" applies to a alone.
    if (startsWithNoCase(in_, kKeywordSpellings[int(kFnNot) - int(kOpFirstFunction)])) {
      in_ += 3;
      skipBlanks();
      return prefixOperator(kFnNot);
    }
    if (uint8_t(ch) == kFieldMarker) return field();
    if (isDigit(ch) || ch == decimalSign()) return number();
    if (ch == '"') return text();
    if (ch == '\'') return date();
    // The order of the spellings fixes the operation codes: entry 0 is 0x80, entry 1 is 0x81. The
    // first match is taken, and keyword() starts reading just behind the spelling.
    for (int i = 0; i < kKeywordCount; ++i) {
      if (startsWithNoCase(in_, kKeywordSpellings[i])) {
        in_ += kKeywordSpellings[i].size();
        return keyword(uint8_t(kOpFirstFunction + i));
      }
    }
    // Tells a formula that ends too early from one with a wrong character in it.
    return fail(ch ? kReasonUnexpected : kReasonOperand);
  }

  // Calling primary() again lets prefixes pile up, as in --5. The operator is emitted behind its
  // operand, and the type passes through unchanged.
  int prefixOperator(uint8_t op) {
    int type = primary();
    if (type == kFailed) return kFailed;
    if (!numberOrLogical(type)) return fail(kReasonOperand);
    if (!emit(op)) return kFailed;
    return type;
  }

  int field() {
    uint8_t byte = uint8_t(in_[1]);
    // The byte is the field's number plus one, so field 4 is written as 5. A zero byte is the end
    // of the text, which makes the token a cut-off one.
    const FIELDOBJ* object = byte ? findFieldByNumber(byte - 1) : nullptr;
    const DBFIELDDEF* def = object ? fieldDef(object->fieldNumber) : nullptr;
    if (!def) return fail(kReasonNoField);
    const char* letter = std::strchr(kTypeLetters, def->type);
    // The zero type needs its own test, because strchr finds the terminating NUL when asked for
    // character 0. The letter's position in the list is the type code.
    if (!def->type || !letter) return fail(kReasonFieldType);
    uint8_t bytes[2] = {kOpField, byte};
    if (!emit(bytes, 2)) return kFailed;
    in_ += 2;
    return int(letter - kTypeLetters);
  }

  static char decimalSign() {
    // An empty system setting falls back to the point, so number() always has a sign to compare
    // with.
    char sign = _ITGETSYSINTL()->sDecimal[0];
    return sign ? sign : '.';
  }

  // Collects the whole run first and judges it afterwards, so 1.2.3 is refused as one malformed
  // number and not split into two.
  int number() {
    const char decimal = decimalSign();
    std::string digits;
    int decimals = 0;
    int exponents = 0;
    for (;;) {
      char ch = *in_;
      if (ch == decimal) {
        ++decimals;
      } else if (ch == 'e' || ch == 'E') {
        ++exponents;
        // A sign belongs to the number only directly behind the exponent letter: 1e-3+2 is read as
        // 1e-3, and the "+" is left to additive().
        if (in_[1] == '+' || in_[1] == '-') {
          digits += ch;
          ch = *++in_;
        }
      } else if (!isDigit(ch)) {
        break;
      }
      digits += ch;
      ++in_;
    }
    if (decimals > 1 || exponents > 1 || digits.size() > kMaxNumberLength) return fail(kReasonNumber);
    double value = 0;
    _LATOF(digits.c_str(), &value);
    return emitNumber(value) ? kTypeNumber : kFailed;
  }

  int text() {
    // A quote behind a backslash does not end the text, and the backslash is kept among the
    // characters. A text without a closing quote runs to the end of the formula.
    const char* start = ++in_;
    while (*in_ && !(*in_ == '"' && in_[-1] != '\\')) ++in_;
    size_t length = size_t(in_ - start);
    if (*in_) ++in_;
    // The length is stored in a single byte.
    if (length > 255) return fail(kReasonTooLong);
    uint8_t head[2] = {kOpText, uint8_t(length)};
    if (!emit(head, 2)) return kFailed;
    if (!emit(start, length)) return kFailed;
    return kTypeCharacter;
  }

  // The constant is compiled to the same operation as a number, holding the serial day; 1900-01-01
  // becomes 1. That it is a date is known only from the type returned here.
  int date() {
    const char* start = ++in_;
    while (*in_ && *in_ != '\'') ++in_;
    std::string typed(start, size_t(in_ - start));
    if (*in_) ++in_;
    std::string stored = displayToDate(typed);
    DateRecord d{};
    if (splitDateDigits(stored.c_str(), &d) != 0) return fail(kReasonDate);
    return emitNumber(double(_DATETOJULIAN(&d) - kSerialDayBase)) ? kTypeDate : kFailed;
  }

  // One argument, parsed as a full expression, after the separating comma when it is not
  // the first.
  int argument(bool first) {
    // Arguments are parsed from the lowest level up, so each may hold comparisons, "and", "or" and
    // further functions.
    if (!first) {
      skipBlanks();
      if (*in_ != ',') return fail(kReasonComma);
      ++in_;
    }
    return logical();
  }

  // Records the reason itself, so callers simply return kFailed.
  bool closingParenthesis() {
    skipBlanks();
    if (*in_ != ')') {
      fail(kReasonParenthesis);
      return false;
    }
    ++in_;
    return true;
  }

  // The result type of if( from its two values; -1 for a combination it refuses.
  static int ifResult(int a, int b) {
    if (numberOrLogical(a) && numberOrLogical(b)) return kTypeNumber;
    if (a == kTypeDate && numberOrLogical(b)) return kTypeNumber;
    if (a == kTypeDate && b == kTypeDate) return kTypeCharacter;
    if (a == kTypeCharacter && b == kTypeCharacter) return kTypeCharacter;
    return kFailed;
  }

  int keyword(uint8_t code) {
    switch (code) {
      case kFnChoose:
        return fail(kReasonUnexpected);
      // Grouping needs no code of its own: the order of the postfix operations already expresses
      // it.
      case kFnParenthesis: {
        int type = logical();
        if (type == kFailed || !closingParenthesis()) return kFailed;
        return type;
      }
      // These two take no arguments, and no closing parenthesis is looked for.
      case kFnPi:
      case kFnRand:
        return emit(code) ? kTypeNumber : kFailed;
      default:
        break;
    }
    int result = kTypeNumber;
    // The code of both values is emitted without any jump, so the evaluator computes both and
    // picks one afterwards.
    if (code == kFnIf) {
      int condition = argument(true);
      if (condition == kFailed) return kFailed;
      if (!numberOrLogical(condition)) return fail(kReasonNeedNumber);
      int a = argument(false);
      if (a == kFailed) return kFailed;
      int b = argument(false);
      if (b == kFailed) return kFailed;
      result = ifResult(a, b);
      if (result == kFailed) return fail(kReasonAddTypes);
    } else {
      // The reason does double duty: it selects the rule in accepts() and is reported when an
      // argument breaks that rule.
      Signature s = signature(code);
      for (int i = 0; i < s.count; ++i) {
        int type = argument(i == 0);
        if (type == kFailed) return kFailed;
        if (!accepts(s.reason, type)) return fail(s.reason);
      }
      result = s.result;
    }
    if (!emit(code) || !closingParenthesis()) return kFailed;
    return result;
  }

  static bool accepts(int reason, int type) {
    switch (reason) {
      case kReasonNeedDate: return type == kTypeNumber || type == kTypeDate;
      case kReasonNeedText: return type == kTypeCharacter;
      default: return numberOrLogical(type);
    }
  }

  // Every function but if(.
  static Signature signature(uint8_t code) {
    // The argument counts must agree with those in applyFunction(), which takes as many entries
    // from the stack. A function without a case here is compiled with one numeric argument and a
    // numeric result.
    switch (code) {
      case kFnDate: case kFnDay: case kFnMonth: case kFnYear:
        return {1, kReasonNeedDate, kTypeNumber};
      case kFnAsc: case kFnLen: case kFnVal:
        return {1, kReasonNeedText, kTypeNumber};
      case kFnLower: case kFnTrim: case kFnUpper:
        return {1, kReasonNeedText, kTypeCharacter};
      case kFnChr: case kFnSpace:
        return {1, kReasonNeedNumber, kTypeCharacter};
      case kFnRound: case kFnMod:
        return {2, kReasonNeedNumber, kTypeNumber};
      case kFnAt:
        return {2, kReasonNeedText, kTypeNumber};
      default:  // int( to exp(
        return {1, kReasonNeedNumber, kTypeNumber};
    }
  }
};

}  // namespace

int compileFormula(const char* tokenised, std::span<uint8_t> code) {
  databaseState().compileReason = 0;
  if (code.empty()) {
    databaseState().compileReason = kReasonTooLong;
    return -1;
  }
  // A missing text leaves empty code behind. A text refused midway can leave its first operations
  // in the buffer, so the code may be run only when the result is not negative.
  code[0] = kOpEnd;
  if (!tokenised) {
    databaseState().compileReason = kReasonOperand;
    return -1;
  }
  return Compiler(tokenised, code).run();
}

int lastCompileReason() { return databaseState().compileReason; }

}  // namespace kvdbmn
