// Formulas of the database: field qualifiers, computed fields, selection formulas and
// report columns. Formula text is first tokenised (field names become two-byte field
// tokens), then compiled into FORMULACODE, a postfix byte code that the evaluator runs
// against the current record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <kvutil.h>

#include "db_context.h"

namespace kvdbmn {

// Type codes of formula values (the numbers of the field type codes).
constexpr int kTypeCharacter = 0;
constexpr int kTypeNumber = 1;
constexpr int kTypeDate = 2;
constexpr int kTypeLogical = 3;
constexpr int kTypeMemo = 4;

// Buffer sizes of the callers: qualifiers, computed fields and report columns compile
// into 100 bytes (their tokenised text also in 100), selection formulas into 300.
constexpr size_t kFormulaBytes = 100;
constexpr size_t kSelectionFormulaBytes = 300;

// The field marker of tokenised text: 0xA7 and a byte holding the field's number + 1.
constexpr uint8_t kFieldMarker = 0xA7;

// Operation codes of FORMULACODE.
enum FormulaOp : uint8_t {
  kOpEnd = 0x00,
  kOpFirstFunction = 0x80,  // functions 0x80 to 0xA1, see formula_keywords.h
  kOpLessEqual = 0xA3,
  kOpGreaterEqual = 0xA4,
  kOpNotEqual = 0xA5,
  kOpNegate = 0xA6,
  kOpField = 0xA7,  // 1 byte: field number + 1
  kOpEqual = 0xA8,
  kOpLess = 0xA9,
  kOpGreater = 0xAA,
  kOpAnd = 0xAB,
  kOpOr = 0xAC,
  kOpDivide = 0xAD,
  kOpMultiply = 0xAE,
  kOpAdd = 0xAF,
  kOpSubtract = 0xB0,
  kOpPower = 0xB1,
  kOpNumber = 0xB2,  // 8 bytes: IEEE double, little-endian
  kOpText = 0xB4,    // 1 byte length n, then n characters
};

// Serial day numbers: Julian day number minus this (1900-01-01 is serial day 1).
constexpr long kSerialDayBase = KV_SERIAL_DAY_BASE;

// ---- Tokenising ------------------------------------------------------------------------

// Replaces each field name of text by its field token and a leading "=" by a "(" that is
// closed at the end. 0 done; -1 for a word of 11 or more name characters, for a field
// token naming no field (or cut off by the end of the text), or when the output would not
// fit; a positive number when a memo field is named anywhere but as the first item. On
// any refusal the output is left empty.
int tokenizeFormula(std::span<char> output, const char* text);

// Tokenised text back to displayable text with the fields' current names; a token whose
// field is gone becomes "ERROR". The output is cut to fit and always terminated.
void detokenizeFormula(std::span<char> output, const char* tokenised);

// ---- Compiling -------------------------------------------------------------------------

// Compiles tokenised text into code: the formula's type code, or -1 when it does not
// compile (also when its code would not fit). The code is always ended by kOpEnd.
int compileFormula(const char* tokenised, std::span<uint8_t> code);

// Why the last compilation failed (0 after a success).
int lastCompileReason();

// Reason codes of a failed compilation.
enum CompileReason : int {
  kReasonDate = 5,            // date constant refused
  kReasonFieldType = 6,       // field of an unknown type letter
  kReasonUnexpected = 7,      // an operand was expected and another character came
  kReasonNoField = 8,         // a field token names no field, or is cut off
  kReasonOperand = 10,        // end of text for an operand; "-" or "not" on a wrong type
  kReasonParenthesis = 11,    // ")" missing
  kReasonNumber = 16,         // malformed number constant
  kReasonComma = 20,          // "," missing between arguments
  kReasonTooLong = 30,        // the code or a text constant does not fit, or nesting too deep
  kReasonMultiplyLeft = 101,  // left operand of "*" or "/" not a number
  kReasonMultiplyRight = 102,
  kReasonAddLogical = 103,    // logical left operand of "+" or "-"
  kReasonNeedNumber = 105,    // argument must be number or logical
  kReasonNeedText = 106,      // argument must be character
  kReasonLogicalLeft = 107,   // left or right operand of "and" or "or" not logical
  kReasonLogicalRight = 108,
  kReasonNeedDate = 109,      // argument must be number or date
  kReasonAddTypes = 110,      // operand types of "+" or "-" (or of "if(") not allowed
  kReasonCompareTypes = 111,  // comparison of different types
};

// ---- Stored dates ----------------------------------------------------------------------

// 1 when the first 8 characters are a valid "yyyymmdd" with a year from 1900 to 2099.
int checkDateDigits(const char* text);
// 0 and the date filled from a valid "yyyymmdd"; 1 when it is refused.
int splitDateDigits(const char* text, DateRecord* out);

// ---- Evaluating ------------------------------------------------------------------------

// Why the last evaluation failed (0 after a success).
enum EvaluationFailure : int {
  kFailNone = 0,
  kFailStackFull = 1,
  kFailNoMemory = 2,
  kFailRange = 3,        // chr( or space( argument out of range, or a date beyond any calendar
  kFailTypes = 4,        // operand types that the operation does not take
  kFailNoField = 5,      // a field object missing
  kFailDivideByZero = 6,
  kFailBadCode = 7,      // code cut off, or an operation without its operands
  kFailResultArea = 8,   // the result does not fit the caller's area
};
int lastEvaluationFailure();

// Runs code against the current record: the result's type code 0 to 4, or -1 when the
// evaluation failed or the code is empty. The result area receives the text
// (NUL-terminated, cut to fit), the 8-byte double, or the logical byte.
int evaluateFormula(DBCONTEXT* c, std::span<const uint8_t> code, std::span<char> result);

// 1 for empty code; 1 or 0 for a true or false number or logical result; -1 for any other
// result and for a failed evaluation (which never selects a record).
int testFormula(DBCONTEXT* c, std::span<const uint8_t> code);

// Tokenises, compiles and evaluates formula text in one call; -2 when it does not
// tokenise or compile.
int evaluateFormulaText(DBCONTEXT* c, const char* text, std::span<char> result);

// Formats a number or serial day with a built-in format into width characters.
void formatValue(double value, long formatTag, std::span<char> output, int width);
// Text to a number, with the locale decimal sign.
void textToNumber(const char* text, double* value);

// The built-in format of computed date fields.
constexpr long kComputedDateFormat = 15;

// ---- Computed fields -------------------------------------------------------------------

// Recomputes every computed field in every active record, once per record, in the
// current order.
void recalculateComputedFields(DBCONTEXT* c);

// ---- Checking a qualifier --------------------------------------------------------------

// -1 for an empty text, -2 when it does not tokenise or compile, 0 when it is valid.
int checkQualifier(const char* text);

// ---- The end-of-definition check -------------------------------------------------------

// 1 save, 0 do not save, -1 cancel. Each qualifier that names a word that is neither a
// field nor a word of the formula language is reported; then the user is asked whether to
// save anyway.
int checkQualifiers();

// The question "save anyway?" with Yes, No and Cancel, put by the module's window: it
// answers IDYES, IDNO or IDCANCEL. Without it the answer is Cancel.
using SaveAnywayQuestion = int (*)(const char* text);
SaveAnywayQuestion& saveAnywayQuestion();

}  // namespace kvdbmn
