// The formula functions. Arguments are the top entries of the stack; the result replaces
// the first argument's entry and the other argument entries are removed.
#include <cmath>
#include <cstring>

#include <w16/kernel.h>

#include "database_state.h"
#include "formula_strings.h"
#include "value_stack.h"
#include "wildcard.h"

namespace kvdbmn {

namespace {

// pi as the formulas know it: this decimal value, not the full-precision one.
constexpr double kFormulaPi = 3.141592654;

// The pseudo-random generator: the same sequence from every start of the module.

double nextRandom() {
  uint32_t& state = databaseState().randomState;
  // Unsigned arithmetic wraps at 32 bits, as the sequence needs. Bits 16 to 30 are scaled to a
  // value from 0 up to but not including 1: a state of 0 becomes 2531011, whose upper part 38
  // gives about 0.00116.
  state = state * 214013u + 2531011u;
  return double((state >> 16) & 0x7FFF) * (1.0 / 32768.0);
}

// The serial days that name a date of the calendar's years 1 to 9999.
constexpr double kFirstSerialDay = 1721426.0 - double(kSerialDayBase);
constexpr double kLastSerialDay = 5373484.0 - double(kSerialDayBase);

bool dateOfSerial(Evaluation& e, double serial, DateRecord* d) {
  // Truncating the Julian number, which is positive for any date in range, moves a fraction to the
  // earlier day even below serial day 0: -0.5 belongs to day -1.
  double day = std::trunc(serial + double(kSerialDayBase)) - double(kSerialDayBase);
  // Written as a negated range so that a NaN is refused too, before the cast to LONG.
  if (!(day >= kFirstSerialDay && day <= kLastSerialDay)) return e.fail(kFailRange);
  _JULIANTODATE(d, LONG(day) + kSerialDayBase);
  return true;
}

// round(x, n): n taken to a whole number (its fraction of 0.5 or more counts one up),
// then x scaled, moved by the rounding addend and truncated toward zero.
double roundTo(double x, double n) {
  // The tiny excess over one half makes up for binary fractions that fall just short: 2.345 times
  // 100 comes out slightly below 234.5, yet with the addend it passes 235 and gives 2.35.
  constexpr double kRoundingAddend = 0.5000000001;
  double whole = 0;
  double fraction = std::modf(n, &whole);
  if (fraction >= 0.5) whole += 1;
  double scale = std::pow(10.0, whole);
  return std::trunc(x * scale + kRoundingAddend) / scale;
}

// The result goes back into the argument's own entry, so the depth of the stack does not change.
bool oneNumber(Evaluation& e, StackEntry& x, double (*f)(double)) {
  if (!x.isNumeric()) return e.fail(kFailTypes);
  x.setNumber(f(x.numeric()));
  return true;
}

bool textArgument(Evaluation& e, StackEntry& x) { return x.isText() || e.fail(kFailTypes); }

// Pushes a constant number.
bool pushNumber(Evaluation& e, double value) {
  // Functions with arguments reuse an entry, but a constant needs a new one, so room is checked
  // first.
  if (!e.room()) return false;
  e.stack.push().setNumber(value);
  return true;
}

bool ifFunction(Evaluation& e) {
  // The last argument written is on top, hence the descending positions.
  StackEntry& condition = e.stack.fromTop(2);
  StackEntry& a = e.stack.fromTop(1);
  StackEntry& b = e.stack.fromTop(0);
  if (!condition.isNumeric()) return e.fail(kFailTypes);
  bool chooseA = condition.numeric() != 0;
  StackEntry& chosen = chooseA ? a : b;
  // The first value's type decides what kind of result is due, and the chosen value must fit it,
  // even when the second one is chosen.
  if (a.isText()) {
    if (!chosen.isText()) return e.fail(kFailTypes);
    // The text is moved out of its entry before the drop removes that entry; the result stays in
    // the condition's place.
    std::string text = std::move(chosen.text);
    condition.setText(std::move(text));
  } else {
    if (!chosen.isNumeric()) return e.fail(kFailTypes);
    condition.setNumber(chosen.numeric());
  }
  e.stack.drop(2);
  return true;
}

bool atFunction(Evaluation& e) {
  StackEntry& a = e.stack.fromTop(1);
  StackEntry& b = e.stack.fromTop(0);
  if (!a.isText() || !b.isText()) return e.fail(kFailTypes);
  // The stars let the first text match anywhere in the second, and wildcards within the first text
  // work as such. An answer that is not positive becomes 0.
  std::string pattern = "*" + a.text + "*";
  int answer = matchWildcard(b.text.c_str(), pattern.c_str());
  a.setNumber(answer > 0 ? double(answer) : 0.0);
  e.stack.drop(1);
  return true;
}

// The second argument is on top, so f receives the two in the order they were written.
bool twoNumbers(Evaluation& e, double (*f)(double, double)) {
  StackEntry& x = e.stack.fromTop(1);
  StackEntry& y = e.stack.fromTop(0);
  if (!x.isNumeric() || !y.isNumeric()) return e.fail(kFailTypes);
  x.setNumber(f(x.numeric(), y.numeric()));
  e.stack.drop(1);
  return true;
}

// Truncation gives the remainder the sign of x: mod(-7, 3) is -7 + 6, or -1. A zero divisor
// returns x and is never divided by.
double modulo(double x, double y) { return y == 0 ? x : x - y * std::trunc(x / y); }

double sign(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

double absolute(double v) {
  double result = 0;
  _LFABS(v, &result);
  return result;
}

// sin( of the formulas' pi is exactly 0.
double sine(double v) { return v == kFormulaPi ? 0.0 : std::sin(v); }

// A text of count characters (count truncated toward zero) after a range check.
bool makeText(Evaluation& e, StackEntry& x, double limit, char fill, bool single) {
  if (!x.isNumeric()) return e.fail(kFailTypes);
  double v = x.numeric();
  // The check comes before the truncation: 65.9 passes and makes character 65, while 255.5 is
  // refused for chr(. The negated form also refuses a NaN.
  if (!(v >= 0 && v <= limit)) return e.fail(kFailRange);
  int n = int(std::trunc(v));
  // A text ends at its first NUL: chr(0) is the empty text.
  if (single) x.setText(n ? std::string(1, char(n)) : std::string());
  else x.setText(std::string(size_t(n), fill));
  return true;
}

}  // namespace

bool applyFunction(Evaluation& e, uint8_t code) {
  if (code == kFnPi) return pushNumber(e, kFormulaPi);
  if (code == kFnRand) return pushNumber(e, nextRandom());
  // Must match the counts in the compiler's signature(), with if( as the one function of three.
  int arguments = code == kFnIf ? 3 : (code == kFnRound || code == kFnAt || code == kFnMod) ? 2 : 1;
  // Makes sure the entries exist before fromTop() reaches for them; pi and rand are dealt with
  // above because they need none.
  if (!e.has(arguments)) return false;
  if (code == kFnIf) return ifFunction(e);
  if (code == kFnAt) return atFunction(e);
  if (code == kFnRound) return twoNumbers(e, roundTo);
  if (code == kFnMod) return twoNumbers(e, modulo);
  StackEntry& x = e.stack.fromTop(0);
  switch (code) {
    case kFnDate:
      if (!x.isNumeric()) return e.fail(kFailTypes);
      // The value stays the same serial day, but a date entry becomes a plain number.
      x.setNumber(x.numeric());
      return true;
    case kFnDay:
    case kFnMonth:
    case kFnYear: {
      if (!x.isNumeric()) return e.fail(kFailTypes);
      DateRecord d{};
      if (!dateOfSerial(e, x.numeric(), &d)) return false;
      // Years are counted from 1900: a date in 2024 gives 124, one in 1899 gives -1.
      x.setNumber(code == kFnDay ? d.day : code == kFnMonth ? d.month : double(d.year) - 1900.0);
      return true;
    }
    case kFnInt: return oneNumber(e, x, [](double v) { return std::trunc(v); });
    case kFnAbs: return oneNumber(e, x, absolute);
    case kFnPct: return oneNumber(e, x, [](double v) { return v * 0.01; });
    case kFnSgn: return oneNumber(e, x, sign);
    case kFnSqrt: return oneNumber(e, x, [](double v) { return std::sqrt(v); });
    case kFnLog: return oneNumber(e, x, [](double v) { return std::log10(v); });
    case kFnLn: return oneNumber(e, x, [](double v) { return std::log(v); });
    case kFnCos: return oneNumber(e, x, [](double v) { return std::cos(v); });
    case kFnSin: return oneNumber(e, x, sine);
    case kFnTan: return oneNumber(e, x, [](double v) { return std::tan(v); });
    case kFnAsin: return oneNumber(e, x, [](double v) { return std::asin(v); });
    case kFnAcos: return oneNumber(e, x, [](double v) { return std::acos(v); });
    case kFnAtan: return oneNumber(e, x, [](double v) { return std::atan(v); });
    case kFnExp: return oneNumber(e, x, [](double v) { return std::exp(v); });
    case kFnAsc:
      if (!textArgument(e, x)) return false;
      // The cast keeps characters above 127 positive, so 0xE9 gives 233; the empty text gives 0.
      x.setNumber(x.text.empty() ? 0.0 : double(uint8_t(x.text[0])));
      return true;
    case kFnChr: return makeText(e, x, 255, 0, true);
    case kFnSpace: return makeText(e, x, 254, ' ', false);
    case kFnLen:
      if (!textArgument(e, x)) return false;
      x.setNumber(double(x.text.size()));
      return true;
    case kFnLower:
      if (!textArgument(e, x)) return false;
      // Takes a pointer and a length and changes the characters in place, so the text keeps its
      // size.
      AnsiLowerBuff(x.text.data(), UINT(x.text.size()));
      return true;
    case kFnUpper:
      if (!textArgument(e, x)) return false;
      AnsiUpperBuff(x.text.data(), UINT(x.text.size()));
      return true;
    // Only blanks at the end are removed; leading ones stay.
    case kFnTrim:
      if (!textArgument(e, x)) return false;
      while (!x.text.empty() && x.text.back() == ' ') x.text.pop_back();
      return true;
    case kFnVal: {
      if (!textArgument(e, x)) return false;
      double v = 0;
      textToNumber(x.text.c_str(), &v);
      x.setNumber(v);
      return true;
    }
    default:
      // Reached by a code in the function range that has no case above, which ends the evaluation.
      return e.fail(kFailBadCode);
  }
}

}  // namespace kvdbmn
