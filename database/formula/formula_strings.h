// The texts of the formula language and of its messages. They are also the module's
// strings of the same numbers (500 to 541, 337 to 355, 580 and 581) in its resources.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvdbmn {

// Strings 500 to 534: keyword i has the operation code 0x80 + i. A keyword is recognised
// when the text starts with its spelling (without regard to case); the table is tried in
// order and the first match wins. The opening parenthesis belongs to the spelling of every
// function that takes arguments.
constexpr std::string_view kKeywordSpellings[] = {
    "choose(", "date(", "if(",   "day(",   "month(", "year(",  "int(", "abs(",  "pct(",
    "sgn(",    "sqrt(", "log(",  "ln(",    "cos(",   "sin(",   "tan(", "asin(", "acos(",
    "atan(",   "exp(",  "asc(",  "chr(",   "len(",   "lower(", "space(", "trim(", "upper(",
    "val(",    "(",     "round(", "at(",   "mod(",   "pi",     "rand", "not",
};
constexpr int kKeywordCount = int(std::size(kKeywordSpellings));
static_assert(kKeywordCount == 35);
constexpr int kFirstKeywordString = 500;

// Keyword codes the compiler and the evaluator treat by name.
enum KeywordCode : uint8_t {
  kFnChoose = 0x80, kFnDate, kFnIf, kFnDay, kFnMonth, kFnYear, kFnInt, kFnAbs, kFnPct,
  kFnSgn, kFnSqrt, kFnLog, kFnLn, kFnCos, kFnSin, kFnTan, kFnAsin, kFnAcos, kFnAtan,
  kFnExp, kFnAsc, kFnChr, kFnLen, kFnLower, kFnSpace, kFnTrim, kFnUpper, kFnVal,
  kFnParenthesis, kFnRound, kFnAt, kFnMod, kFnPi, kFnRand, kFnNot,
};
static_assert(kFnNot == 0x80 + kKeywordCount - 1);

constexpr std::string_view kAndWord = "and";  // string 540
constexpr std::string_view kOrWord = "or";    // string 541

constexpr std::string_view kErrorNumber = "ERR";  // string 342: a numeric field holding it
constexpr std::string_view kTokenError = "ERROR";  // string 343: a token of a removed field
constexpr std::string_view kTrueLetters = "TtYy";  // string 580
constexpr std::string_view kFalseLetters = "FfNn";  // string 581

constexpr int kStringIllegalQualifier = 337;
constexpr std::string_view kIllegalQualifier =
    "ERROR -- Illegal Qualifier :\n\nRefers to : %s\n\nin Field  : %s ";
constexpr int kStringSaveAnyway = 348;
constexpr std::string_view kSaveAnyway =
    "Illegal Qualifier was found.\nDo you want to save this definition anyway?";
constexpr int kStringSelfReference = 354;
constexpr std::string_view kSelfReference =
    "Can not process circular reference\nin field '%s'\nCheck field definition and try again.";
constexpr int kStringCircular = 355;
constexpr std::string_view kCircular =
    "Can not process circular reference\nCheck field definition and try again.";

}  // namespace kvdbmn
