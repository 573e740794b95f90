// The evaluator's typed value stack and the state of the evaluation that uses it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formula.h"

namespace kvdbmn {

// One typed value. A number or date is a double (a date its serial day); a logical value
// is a byte, 0 false, anything else true (a logical field can deliver any character
// code); a character value owns its text; a memo has no value of its own.
struct StackEntry {
  uint8_t type = kTypeNumber;
  double number = 0;
  uint8_t logical = 0;
  std::string text;

  bool isText() const { return type == kTypeCharacter; }
  // Numbers, dates and logical values, which the arithmetic takes.
  bool isNumeric() const { return type == kTypeNumber || type == kTypeDate || type == kTypeLogical; }
  // The value as a number: a logical value counts as its byte.
  double numeric() const { return type == kTypeLogical ? double(logical) : number; }
  void setNumber(double value, uint8_t asType = kTypeNumber) {
    type = asType;
    number = value;
    text.clear();
  }
  void setLogical(bool value) {
    type = kTypeLogical;
    logical = value ? 1 : 0;
    number = 0;
    text.clear();
  }
  void setText(std::string value) {
    type = kTypeCharacter;
    text = std::move(value);
  }
};

constexpr int kStackEntries = 20;

class ValueStack {
 public:
  void clear() { top_ = -1; }
  int count() const { return top_ + 1; }
  bool full() const { return top_ + 1 >= kStackEntries; }
  // The next free entry, made the top; the caller fills it. Check full() first.
  StackEntry& push() {
    StackEntry& e = entries_[size_t(++top_)];
    e.text.clear();
    return e;
  }
  // depth 0 is the top entry.
  StackEntry& fromTop(int depth) { return entries_[size_t(top_ - depth)]; }
  StackEntry& bottom() { return entries_[0]; }
  void drop(int n) { top_ -= n; }

 private:
  std::array<StackEntry, kStackEntries> entries_;
  int top_ = -1;
};

// One evaluation: the stack, the failure code (0 while all is well), whether a memo
// field was read, and where the result goes.
struct Evaluation {
  ValueStack stack;
  int failure = kFailNone;
  bool memoRead = false;
  DBCONTEXT* context = nullptr;
  std::span<char> result;

  bool fail(int reason) {
    if (!failure) failure = reason;
    return false;
  }
  // Whether the stack holds the operands an operation takes.
  bool has(int operands) { return stack.count() >= operands || fail(kFailBadCode); }
  // Room for one more entry.
  bool room() { return !stack.full() || fail(kFailStackFull); }
};

// The module's one evaluation.
Evaluation& evaluation();

// The functions (codes 0x81 to 0xA1) and the operators (0xA2 to 0xB1) on the stack's top
// entries; false when the evaluation failed.
bool applyFunction(Evaluation& e, uint8_t code);
bool applyOperator(Evaluation& e, uint8_t code);

}  // namespace kvdbmn
