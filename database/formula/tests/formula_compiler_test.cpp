#include <bit>

#include "formula_fixture.h"

using namespace kvdbmn;

namespace {

using FormulaCompiler = FormulaDefinition;

std::string number(double v) {
  std::string s(1, char(kOpNumber));
  uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) s += char(uint8_t(bits >> (8 * i)));
  return s;
}
std::string text(const std::string& t) { return std::string{char(kOpText), char(t.size())} + t; }
std::string op(uint8_t code) { return std::string(1, char(code)); }

TEST_F(FormulaCompiler, FormulasToCode) {
  const std::string name = token("NAME"), age = token("AGE"), born = token("BORN"), member = token("MEMBER");
  struct Case { std::string formula; int type; std::string code; };
  const Case cases[] = {
      {"not(member) and member", kTypeLogical, member + op(0xA2) + member + op(0xAB)},
      // The unary minus binds tighter than the power operator.
      {"-2^2", kTypeNumber, number(2) + op(0xA6) + number(2) + op(0xB1)},
      {"len(trim(name))", kTypeNumber, name + op(0x99) + op(0x96)},
      {"1 + 2 * 3 - 4 / 5", kTypeNumber,
       number(1) + number(2) + number(3) + op(0xAE) + op(0xAF) + number(4) + number(5) + op(0xAD) + op(0xB0)},
      {"2^3^2", kTypeNumber, number(2) + number(3) + op(0xB1) + number(2) + op(0xB1)},
      {"age <= 1 or age >= 2 and age <> 3", kTypeLogical,
       age + number(1) + op(0xA3) + age + number(2) + op(0xA4) + op(0xAC) + age + number(3) + op(0xA5) + op(0xAB)},
      {"name = \"Sm*\"", kTypeLogical, name + text("Sm*") + op(0xA8)},
      {"age<1=member", kTypeLogical, age + number(1) + op(0xA9) + member + op(0xA8)},
      {"age > 1", kTypeLogical, age + number(1) + op(0xAA)},
      // Text constants run to a quote without a backslash before it, or to the end.
      {"\"a\\\"b\"", kTypeCharacter, text("a\\\"b")},
      {"\"open", kTypeCharacter, text("open")},
      {"\"\"", kTypeCharacter, text("")},
      // Dates are serial days: 1900-01-01 is 1; four-digit years reach 2099.
      {"'1/1/00'", kTypeDate, number(1)},
      {"'3/5/94'", kTypeDate, number(34397)},
      {"'12/31/2099'", kTypeDate, number(73049)},
      {"born + 30", kTypeDate, born + number(30) + op(0xAF)},
      {"30 - born", kTypeDate, number(30) + born + op(0xB0)},
      {"1.5e+3 + .25 + 2E2", kTypeNumber, number(1500) + number(0.25) + op(0xAF) + number(200) + op(0xAF)},
      // Parentheses write nothing; keywords are matched without regard to case.
      {"((AGE))", kTypeNumber, age},
      {"ROUND(age, 2)", kTypeNumber, age + number(2) + op(0x9D)},
      {"if(member, \"y\", \"n\")", kTypeCharacter, member + text("y") + text("n") + op(0x82)},
      {"if(age, 1, member)", kTypeNumber, age + number(1) + member + op(0x82)},
      {"if(1, born, 2)", kTypeNumber, number(1) + born + number(2) + op(0x82)},
      {"if(1, born, born)", kTypeCharacter, number(1) + born + born + op(0x82)},
      {"at(\"b\", name)", kTypeNumber, text("b") + name + op(0x9E)},
      {"pi * rand", kTypeNumber, op(0xA0) + op(0xA1) + op(0xAE)},
      {"date(born)", kTypeNumber, born + op(0x81)},
      {"chr(65) + space(2) + upper(lower(name))", kTypeCharacter,
       number(65) + op(0x95) + number(2) + op(0x98) + op(0xAF) + name + op(0x97) + op(0x9A) + op(0xAF)},
      {"day(born)+month(born)+year(born)", kTypeNumber,
       born + op(0x83) + born + op(0x84) + op(0xAF) + born + op(0x85) + op(0xAF)},
      {"int(1)+abs(1)+pct(1)+sgn(1)+sqrt(1)+log(1)+ln(1)+cos(1)+sin(1)+tan(1)", kTypeNumber,
       number(1) + op(0x86) + number(1) + op(0x87) + op(0xAF) + number(1) + op(0x88) + op(0xAF) + number(1) +
           op(0x89) + op(0xAF) + number(1) + op(0x8A) + op(0xAF) + number(1) + op(0x8B) + op(0xAF) + number(1) +
           op(0x8C) + op(0xAF) + number(1) + op(0x8D) + op(0xAF) + number(1) + op(0x8E) + op(0xAF) + number(1) +
           op(0x8F) + op(0xAF)},
      {"asin(1)+acos(1)+atan(1)+exp(1)+asc(\"a\")+len(\"a\")+val(\"1\")+mod(7,2)", kTypeNumber,
       number(1) + op(0x90) + number(1) + op(0x91) + op(0xAF) + number(1) + op(0x92) + op(0xAF) + number(1) +
           op(0x93) + op(0xAF) + text("a") + op(0x94) + op(0xAF) + text("a") + op(0x96) + op(0xAF) + text("1") +
           op(0x9B) + op(0xAF) + number(7) + number(2) + op(0x9F) + op(0xAF)},
      {"-member", kTypeLogical, member + op(0xA6)},
      {"not 1", kTypeNumber, number(1) + op(0xA2)},
      {"notes", kTypeMemo, token("NOTES")},
      // What follows a complete expression is not examined.
      {"age = 1 b", kTypeLogical, age + number(1) + op(0xA8)},
      {"pixel", kTypeNumber, op(0xA0)},
      // "^" checks no types: the last operand's type is the result's.
      {"2 ^ name", kTypeCharacter, number(2) + name + op(0xB1)},
  };
  for (const Case& c : cases) {
    Compiled compiled = compileText(c.formula);
    ASSERT_EQ(compiled.tokenStatus, 0) << c.formula;
    EXPECT_EQ(compiled.type, c.type) << c.formula;
    EXPECT_EQ(codeBytes(compiled.code), c.code) << c.formula;
    EXPECT_EQ(compiled.code[c.code.size()], kOpEnd) << c.formula;
  }
}

TEST_F(FormulaCompiler, RefusedFormulas) {
  struct Case { std::string formula; int reason; };
  const Case cases[] = {
      {"", kReasonOperand},
      {"1 +", kReasonOperand},
      {"-name", kReasonOperand},
      {"not born", kReasonOperand},
      {"choose(1, 2)", kReasonUnexpected},
      {"1 + #", kReasonUnexpected},
      {"age =< 1", kReasonUnexpected},
      {"age == 1", kReasonUnexpected},
      {"(1 + 2", kReasonParenthesis},
      {"len(name", kReasonParenthesis},
      {"=age = 1 b", kReasonParenthesis},
      {"=notes", kReasonParenthesis},
      {"1.2.3", kReasonNumber},
      {"1e2e3", kReasonNumber},
      {"12345678901234567890", kReasonNumber},
      {"mod(7 2)", kReasonComma},
      {"name * 2", kReasonMultiplyLeft},
      {"2 / name", kReasonMultiplyRight},
      {"member + 1", kReasonAddLogical},
      {"int(name)", kReasonNeedNumber},
      {"if(name, 1, 2)", kReasonNeedNumber},
      {"len(age)", kReasonNeedText},
      {"at(\"a\", 1)", kReasonNeedText},
      {"age and member", kReasonLogicalLeft},
      {"member or age", kReasonLogicalRight},
      {"year(name)", kReasonNeedDate},
      {"born - born", kReasonAddTypes},
      {"\"a\" + 1", kReasonAddTypes},
      {"\"a\" - \"b\"", kReasonAddTypes},
      {"if(1, 1, born)", kReasonAddTypes},
      {"if(1, name, 1)", kReasonAddTypes},
      {"name = 1", kReasonCompareTypes},
      {"born = 1", kReasonCompareTypes},
      {"a<b<c", kReasonUnexpected},
      {"age < 1 < name", kReasonCompareTypes},
      // February 29 of 1900 does not exist; two-digit years are of the 1900s.
      {"'2/29/00'", kReasonDate},
      {"'13/1/94'", kReasonDate},
      {"'1/1/2100'", kReasonDate},
      {"'1/1/1899'", kReasonDate},
  };
  for (const Case& c : cases) {
    Compiled compiled = compileText(c.formula);
    ASSERT_EQ(compiled.tokenStatus, 0) << c.formula;
    EXPECT_EQ(compiled.type, -1) << c.formula;
    EXPECT_EQ(lastCompileReason(), c.reason) << c.formula;
    // Even a failed compilation leaves code that ends.
    EXPECT_NE(std::find(compiled.code.begin(), compiled.code.end(), kOpEnd), compiled.code.end()) << c.formula;
  }
}

TEST_F(FormulaCompiler, FieldTokensMustNameFields) {
  const char* cases[] = {"\xA7\x7F + 1", "1 + \xA7"};
  for (const char* tokenised : cases) {
    uint8_t code[kFormulaBytes];
    EXPECT_EQ(compileFormula(tokenised, code), -1) << tokenised;
    EXPECT_EQ(lastCompileReason(), kReasonNoField) << tokenised;
  }
  // A field whose type letter is unknown.
  fieldDef(findFieldByName("CITY")->fieldNumber)->type = 'X';
  Compiled compiled = compileText("city");
  EXPECT_EQ(compiled.type, -1);
  EXPECT_EQ(lastCompileReason(), kReasonFieldType);
}

TEST_F(FormulaCompiler, CodeNeverPassesItsBuffer) {
  // Each number constant takes nine bytes: a 40-character qualifier can need more than 100.
  const std::string formula = "1+2+3+4+5+6+7+8+9+1+2+3+4+5+6+7+8+9+1+2";
  Compiled fits = compileText(formula, kSelectionFormulaBytes);
  ASSERT_EQ(fits.type, kTypeNumber);
  const size_t needed = codeBytes(fits.code).size() + 1;
  ASSERT_GT(needed, kFormulaBytes);
  for (size_t size : {needed, needed - 1, kFormulaBytes, size_t(1)}) {
    std::vector<uint8_t> buffer(size + 8, 0xEE);
    char tokenised[kFormulaBytes];
    ASSERT_EQ(tokenizeFormula(tokenised, formula.c_str()), 0);
    int type = compileFormula(tokenised, std::span<uint8_t>(buffer).first(size));
    EXPECT_EQ(type, size == needed ? kTypeNumber : -1) << size;
    if (type < 0) {
      EXPECT_EQ(lastCompileReason(), kReasonTooLong) << size;
    }
    EXPECT_EQ(buffer[size], 0xEE) << size;
    EXPECT_NE(std::find(buffer.begin(), buffer.begin() + std::ptrdiff_t(size), kOpEnd),
              buffer.begin() + std::ptrdiff_t(size)) << size;
  }
  // A text constant's length is one byte.
  Compiled longText = compileText("\"" + std::string(256, 'a') + "\"", 1000);
  EXPECT_EQ(longText.type, -1);
  // Nesting deeper than any real formula is refused, not followed down the stack.
  const std::string deep = std::string(5000, '(') + "1";
  std::vector<uint8_t> code(kSelectionFormulaBytes);
  EXPECT_EQ(compileFormula(deep.c_str(), code), -1);
  EXPECT_EQ(lastCompileReason(), kReasonTooLong);
}

TEST_F(FormulaCompiler, LocaleDecimalComma) {
  _ITGETSYSINTL()->sDecimal[0] = ',';
  Compiled joined = compileText("mod(7,2)");
  EXPECT_EQ(joined.type, -1);
  EXPECT_EQ(lastCompileReason(), kReasonComma);
  Compiled separated = compileText("mod(7 ,2) + 1,5");
  EXPECT_EQ(separated.type, kTypeNumber);
  EXPECT_EQ(codeBytes(separated.code), number(7) + number(2) + op(0x9F) + number(1.5) + op(0xAF));
  _ITGETSYSINTL()->sDecimal[0] = '.';
}

TEST_F(FormulaCompiler, DateConstantsFollowTheDateSetting) {
  IntlDate saved = intlDate();
  intlDate().order = 1;  // day-month-year
  intlDate().separator = '.';
  Compiled dayFirst = compileText("'5.3.94'");
  EXPECT_EQ(codeBytes(dayFirst.code), number(34397));
  intlDate() = saved;
}

}  // namespace

