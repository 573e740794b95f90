// The formula operators on the stack's top entries: the result replaces the left
// operand's entry.
#include <cmath>

#include <w16/kernel.h>

#include "formula_strings.h"
#include "value_stack.h"
#include "wildcard.h"

namespace kvdbmn {

namespace {

bool isComparison(uint8_t code) {
  return code == kOpLessEqual || code == kOpGreaterEqual || code == kOpNotEqual || code == kOpEqual ||
         code == kOpLess || code == kOpGreater;
}

bool compareOrder(uint8_t code, int order) {
  switch (code) {
    case kOpLessEqual: return order <= 0;
    case kOpGreaterEqual: return order >= 0;
    case kOpLess: return order < 0;
    default: return order > 0;
  }
}

bool compare(Evaluation& e, uint8_t code) {
  StackEntry& left = e.stack.fromTop(1);
  StackEntry& right = e.stack.fromTop(0);
  // A logical operand counts as the number of its byte; a date beside a number counts as
  // a number.
  auto kind = [](const StackEntry& v) { return v.isNumeric() ? int(kTypeNumber) : int(v.type); };
  if (kind(left) != kind(right)) return e.fail(kFailTypes);
  bool result;
  if (left.isText()) {
    if (code == kOpEqual || code == kOpNotEqual) {
      // The right operand is the pattern.
      int answer = matchPattern(left.text.c_str(), right.text.c_str(), 0);
      result = code == kOpEqual ? answer > 0 : answer <= 0;
    } else {
      result = compareOrder(code, lstrcmp(left.text.c_str(), right.text.c_str()));
    }
  } else if (left.isNumeric()) {
    double a = left.numeric();
    double b = right.numeric();
    if (code == kOpEqual) result = a == b;
    else if (code == kOpNotEqual) result = a != b;
    else result = compareOrder(code, a < b ? -1 : a > b ? 1 : 0);
    // NaN is neither smaller nor greater, and equal to nothing.
    if (std::isnan(a) || std::isnan(b)) result = code == kOpNotEqual;
  } else {
    return e.fail(kFailTypes);  // memos have no value to compare
  }
  left.setLogical(result);
  e.stack.drop(1);
  return true;
}

// Numbers and dates, which "+" and "-" take; the result is a date when the left operand
// is one, or when a number meets a date on the right.
bool addOrSubtract(Evaluation& e, bool add) {
  StackEntry& left = e.stack.fromTop(1);
  StackEntry& right = e.stack.fromTop(0);
  if (add && right.isText()) {
    if (!left.isText()) return e.fail(kFailTypes);
    left.text += right.text;
    e.stack.drop(1);
    return true;
  }
  auto dateOrNumber = [](const StackEntry& v) { return v.type == kTypeNumber || v.type == kTypeDate; };
  if (!dateOrNumber(left) || !dateOrNumber(right)) return e.fail(kFailTypes);
  uint8_t type = left.type == kTypeNumber && right.type == kTypeDate ? kTypeDate : left.type;
  left.setNumber(add ? left.number + right.number : left.number - right.number, type);
  e.stack.drop(1);
  return true;
}

bool arithmetic(Evaluation& e, uint8_t code) {
  StackEntry& left = e.stack.fromTop(1);
  StackEntry& right = e.stack.fromTop(0);
  if (code == kOpPower) {
    // Numbers only: a text, a logical value or a date is refused.
    if (left.type != kTypeNumber || right.type != kTypeNumber) return e.fail(kFailTypes);
    left.setNumber(std::pow(left.number, right.number));
  } else {
    auto dateOrNumber = [](const StackEntry& v) { return v.type == kTypeNumber || v.type == kTypeDate; };
    if (!dateOrNumber(left) || !dateOrNumber(right)) return e.fail(kFailTypes);
    if (code == kOpMultiply) {
      left.setNumber(left.number * right.number);
    } else {
      if (right.number == 0) return e.fail(kFailDivideByZero);
      left.setNumber(left.number / right.number);
    }
  }
  e.stack.drop(1);
  return true;
}

bool logicalPair(Evaluation& e, bool both) {
  StackEntry& left = e.stack.fromTop(1);
  StackEntry& right = e.stack.fromTop(0);
  if (!left.isNumeric() || !right.isNumeric()) return e.fail(kFailTypes);
  bool a = left.numeric() != 0;
  bool b = right.numeric() != 0;
  left.setLogical(both ? a && b : a || b);
  e.stack.drop(1);
  return true;
}

}  // namespace

bool applyOperator(Evaluation& e, uint8_t code) {
  bool binary = code != kOpNegate && code != kFnNot;
  if (!e.has(binary ? 2 : 1)) return false;
  if (isComparison(code)) return compare(e, code);
  StackEntry& top = e.stack.fromTop(0);
  switch (code) {
    case kOpNegate:
      // A logical value keeps its byte: only the sign of the cell changes.
      if (top.type == kTypeNumber || top.type == kTypeDate) top.number = -top.number;
      else if (top.type != kTypeLogical) return e.fail(kFailTypes);
      return true;
    case kFnNot:
      if (top.type == kTypeNumber || top.type == kTypeDate) top.setNumber(top.number == 0 ? 1.0 : 0.0);
      else if (top.type == kTypeLogical) top.logical = top.logical == 0 ? 1 : 0;
      else return e.fail(kFailTypes);
      return true;
    case kOpAnd: return logicalPair(e, true);
    case kOpOr: return logicalPair(e, false);
    case kOpAdd: return addOrSubtract(e, true);
    case kOpSubtract: return addOrSubtract(e, false);
    case kOpMultiply:
    case kOpDivide:
    case kOpPower: return arithmetic(e, code);
    default: return e.fail(kFailBadCode);
  }
}

}  // namespace kvdbmn
