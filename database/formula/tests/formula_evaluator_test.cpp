#include <cmath>

#include "formula_fixture.h"

using namespace kvdbmn;

namespace {

struct FormulaEvaluator : FormulaDefinition {
  void SetUp() override {
    FormulaDefinition::SetUp();
    set("NAME", "Smith");
    set("AGE", " 40.5");
    set("BORN", "19940305");
    set("MEMBER", "Y");
    set("CITY", "Oslo");
  }
};

struct NumberCase {
  const char* formula;
  int type;
  double value;
};

void expectNumbers(DBCONTEXT& c, std::initializer_list<NumberCase> cases) {
  for (const NumberCase& k : cases) {
    Value v = evaluateText(c, k.formula);
    EXPECT_EQ(v.type, k.type) << k.formula;
    EXPECT_NEAR(v.number, k.value, 1e-9 * std::max(1.0, std::fabs(k.value))) << k.formula;
  }
}

TEST_F(FormulaEvaluator, NumberFunctions) {
  expectNumbers(c, {
      {"date(born)", kTypeNumber, 34397},
      {"day(born) + month(born) * 100", kTypeNumber, 305},
      {"year('3/5/94')", kTypeNumber, 94},
      {"year('1/1/2005')", kTypeNumber, 105},
      {"day(0)", kTypeNumber, 31},
      {"month(0.9)", kTypeNumber, 12},
      {"int(-2.7) + int(2.7)", kTypeNumber, 0},
      {"int(-2.7)", kTypeNumber, -2},
      {"abs(-3)", kTypeNumber, 3},
      {"pct(50)", kTypeNumber, 0.5},
      {"sgn(-4) * 100 + sgn(0) * 10 + sgn(2)", kTypeNumber, -99},
      {"sqrt(16)", kTypeNumber, 4},
      {"log(1000)", kTypeNumber, 3},
      {"ln(exp(2))", kTypeNumber, 2},
      {"cos(0) + tan(0) + acos(1)", kTypeNumber, 1},
      {"asin(1)", kTypeNumber, std::asin(1.0)},
      {"atan(1)", kTypeNumber, std::atan(1.0)},
      {"pi", kTypeNumber, 3.141592654},
      {"asc(\"A\") + asc(\"\")", kTypeNumber, 65},
      {"asc(\"\xE9\")", kTypeNumber, 0xE9},
      {"len(name) + len(\"\")", kTypeNumber, 5},
      {"len(space(254))", kTypeNumber, 254},
      {"len(space(2.9))", kTypeNumber, 2},
      {"val(\"12.5\") + val(\" 3\")", kTypeNumber, 15.5},
      {"round(2.345, 2)", kTypeNumber, 2.35},
      // The addend is applied before the truncation toward zero.
      {"round(-2.5, 0)", kTypeNumber, -1},
      {"round(1234, -2)", kTypeNumber, 1200},
      {"round(2.45, 0.5)", kTypeNumber, 2.5},
      {"at(\"b\", \"abc\")", kTypeNumber, 2},
      {"at(\"c\", \"abc\")", kTypeNumber, 3},
      {"at(\"x\", \"abc\")", kTypeNumber, 0},
      {"at(\"\", \"abc\")", kTypeNumber, 0},
      {"at(\"mit\", name)", kTypeNumber, 2},
      {"at(\"MIT\", name)", kTypeNumber, 0},  // the first character is looked for exactly
      {"mod(7, 2)", kTypeNumber, 1},
      {"mod(-7, 2)", kTypeNumber, -1},
      {"mod(7.5, 2)", kTypeNumber, 1.5},
      {"mod(7, 0)", kTypeNumber, 7},
      {"if(age > 40, 1, 2)", kTypeNumber, 1},
      {"if(0, 1, 2)", kTypeNumber, 2},
      // A logical value chosen by if( is the number of its byte.
      {"if(1, member, 5)", kTypeNumber, 1},
      {"if(1, age > 100, 5)", kTypeNumber, 0},
      // Two dates: character to the compiler, the chosen serial day as a number here.
      {"if(0, born, born + 1)", kTypeNumber, 34398},
      {"int(member)", kTypeNumber, 1},
  });
  // sin( of the formulas' pi is exactly 0.
  Value sine = evaluateText(c, "sin(pi)");
  EXPECT_EQ(sine.type, kTypeNumber);
  EXPECT_EQ(sine.number, 0.0);
  EXPECT_EQ(evaluateText(c, "round(1234, -2)").number, 1200.0);
}

TEST_F(FormulaEvaluator, Operators) {
  expectNumbers(c, {
      {"-age", kTypeNumber, -40.5},
      {"1 + 2 * 3 - 4 / 8", kTypeNumber, 6.5},
      {"2 ^ 10", kTypeNumber, 1024},
      {"-2^2", kTypeNumber, 4},
      {"2^3^2", kTypeNumber, 64},
      {"not 0", kTypeNumber, 1},
      {"not 7", kTypeNumber, 0},
      {"born + 30", kTypeDate, 34427},
      {"30 + born", kTypeDate, 34427},
      {"born - 30", kTypeDate, 34367},
      {"30 - born", kTypeDate, 30 - 34397},
      // A date constant reaches the evaluator as a number.
      {"'3/5/94' + 1", kTypeNumber, 34398},
      {"'3/5/94'", kTypeNumber, 34397},
  });
  struct LogicalCase { const char* formula; int logical; };
  const LogicalCase logicals[] = {
      {"member", 1},
      {"-member", 1},
      {"not member", 0},
      {"member and age > 40", 1},
      {"member and age > 41", 0},
      {"age > 41 or member", 1},
      {"age > 41 or not member", 0},
      {"age >= 40.5 and age <= 40.5 and age <> 40", 1},
      {"age < 40.5 or age > 40.5", 0},
      {"born > '1/1/94' and born < '1/1/2000' and born = '3/5/94'", 1},
      {"member = 1 and member < 2", 1},
      {"name < \"Zed\" and name > \"Adams\" and name >= \"Smith\"", 1},
      {"\"a\" < \"B\"", 1},
      // "=" and "<>" match the right operand as a pattern.
      {"name = \"smith\"", 1},
      {"name = \"SMI*\"", 1},
      {"name = \"smi\"", 0},
      {"name <> \"smi\"", 1},
      {"name <> \"Smith\"", 0},
      {"\"abc  \" = \"ABC\"", 1},
      {"\"abcd\" = \"abc\"", 0},
      {"\"a*b\" = \"a\\*b\"", 1},
      {"\"aXb\" = \"a\\*b\"", 0},
      {"\"\" = \"  \"", 1},
      {"name + city = \"SmithOslo\"", 1},
  };
  for (const LogicalCase& k : logicals) {
    Value v = evaluateText(c, k.formula);
    EXPECT_EQ(v.type, kTypeLogical) << k.formula;
    EXPECT_EQ(v.logical != 0, k.logical != 0) << k.formula;
  }
}

TEST_F(FormulaEvaluator, TextResults) {
  struct Case { const char* formula; const char* text; };
  const Case cases[] = {
      {"name + \" \" + city", "Smith Oslo"},
      {"chr(65) + chr(65.9)", "AA"},
      {"\"a\" + chr(0) + \"b\"", "ab"},
      {"lower(\"AbC\") + upper(\"d\xE9\")", "abcD\xC9"},
      {"trim(\"  a  \") + \"|\"", "  a|"},
      {"space(3) + \"|\"", "   |"},
      {"if(member, \"yes\", \"no\")", "yes"},
      {"if(age > 50, \"yes\", \"no\")", "no"},
      {"\"a\\\"b\"", "a\\\"b"},
  };
  for (const Case& k : cases) {
    Value v = evaluateText(c, k.formula);
    EXPECT_EQ(v.type, kTypeCharacter) << k.formula;
    EXPECT_EQ(v.text, k.text) << k.formula;
  }
}

TEST_F(FormulaEvaluator, FieldValues) {
  struct Case { const char* field; std::string stored; const char* formula; int type; double number; };
  const Case cases[] = {
      {"AGE", "ERR  ", "age", kTypeNumber, 1000000000000001.0},
      {"AGE", "err12", "age", kTypeNumber, 1000000000000001.0},
      {"AGE", std::string("\0 12", 4), "age", kTypeNumber, 0},
      {"AGE", "   -3", "age", kTypeNumber, -3},
      {"BORN", "        ", "born", kTypeDate, 0},
      {"BORN", "19000000", "born", kTypeDate, 0},
      {"BORN", "20991231", "born", kTypeDate, 73049},
      {"BORN", "19940230", "born", kTypeDate, 0},
      {"MEMBER", "n", "if(member, 1, 0)", kTypeNumber, 0},
      {"MEMBER", "F", "if(member, 1, 0)", kTypeNumber, 0},
      {"MEMBER", std::string(1, '\0'), "if(member, 1, 0)", kTypeNumber, 0},
      {"MEMBER", "t", "if(member, 1, 0)", kTypeNumber, 1},
      // Any other character is true and counts as its code.
      {"MEMBER", " ", "if(member, 1, 0) + if(not member, 10, 0)", kTypeNumber, 1},
      {"MEMBER", " ", "if(member and member, 1, 0) + if(member = 32, 10, 0)", kTypeNumber, 11},
      {"MEMBER", "?", "if(member or 1 > 2, 1, 0)", kTypeNumber, 1},
  };
  for (const Case& k : cases) {
    set("MEMBER", "Y");
    set(k.field, k.stored);
    Value v = evaluateText(c, k.formula);
    EXPECT_EQ(v.type, k.type) << k.field << " " << k.formula;
    EXPECT_EQ(v.number, k.number) << k.field << " " << k.formula;
  }
  // Character fields lose their trailing blanks and keep their leading ones.
  set("NAME", "  Jo  ");
  EXPECT_EQ(evaluateText(c, "name + \"|\"").text, "  Jo|");
  EXPECT_EQ(evaluateText(c, "name = \"jo\"").logical, 1);
}

TEST_F(FormulaEvaluator, FailedEvaluations) {
  struct Case { const char* formula; int failure; };
  const Case cases[] = {
      {"10 / 0", kFailDivideByZero},
      {"10 / (age - age)", kFailDivideByZero},
      {"chr(256)", kFailRange},
      {"chr(-1)", kFailRange},
      {"space(255)", kFailRange},
      {"space(-0.5)", kFailRange},
      {"day(1e300)", kFailRange},
      // "^" takes numbers only.
      {"2 ^ name", kFailTypes},
      {"name ^ 2", kFailTypes},
      {"born ^ 2", kFailTypes},
      {"member ^ 2", kFailTypes},
      {"1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+1)))))))))))))))))))", kFailStackFull},
  };
  for (const Case& k : cases) {
    Value v = evaluateText(c, k.formula);
    EXPECT_EQ(v.type, -1) << k.formula;
    EXPECT_EQ(lastEvaluationFailure(), k.failure) << k.formula;
  }
  // Twenty values on the stack at once are allowed.
  EXPECT_EQ(evaluateText(c, "1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+(1+1))))))))))))))))))").number, 20);
  // A field object that is gone fails the evaluation.
  Compiled city = compileText("city + \"x\"");
  ASSERT_EQ(city.type, kTypeCharacter);
  ASSERT_EQ(deleteField(findFieldByName("CITY")), 1);
  char result[64];
  EXPECT_EQ(evaluateFormula(&c, city.code, result), -1);
  EXPECT_EQ(lastEvaluationFailure(), kFailNoField);
  // Empty code has no value.
  const uint8_t empty[] = {kOpEnd};
  std::memcpy(result, "keep", 5);
  EXPECT_EQ(evaluateFormula(&c, empty, result), -1);
  EXPECT_STREQ(result, "keep");
}

TEST_F(FormulaEvaluator, DamagedCodeIsRefused) {
  struct Case { std::vector<uint8_t> code; };
  const Case cases[] = {
      {{kOpNumber, 1, 2, 3}},                 // constant cut off
      {{kOpText, 5, 'a', 'b'}},               // text cut off
      {{kOpField}},                           // field cut off
      {{kOpAdd, kOpEnd}},                     // operator without operands
      {{0x96, kOpEnd}},                       // function without its argument
      {{kOpNumber, 0, 0, 0, 0, 0, 0, 0, 0, 0x96, kOpEnd}},  // len( of a number
      {{0x80, kOpEnd}},                       // choose( is not a function here
  };
  for (const Case& k : cases) {
    char result[16];
    EXPECT_EQ(evaluateFormula(&c, k.code, result), -1);
  }
  // Codes below 0x80, 0x9C, 0xB3 and above 0xB4 are skipped.
  const uint8_t skipped[] = {0x01, 0x9C, kOpNumber, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xB3, 0xC0, kOpEnd};
  char result[16];
  ASSERT_EQ(evaluateFormula(&c, skipped, result), kTypeNumber);
  double value = 0;
  std::memcpy(&value, result, sizeof value);
  EXPECT_EQ(value, 1.0);
}

TEST_F(FormulaEvaluator, ResultsStayInTheirArea) {
  Compiled name = compileText("name + city");
  std::vector<char> area(8, 'x');
  EXPECT_EQ(evaluateFormula(&c, name.code, std::span<char>(area).first(4)), kTypeCharacter);
  EXPECT_EQ(std::string(area.data()), "Smi");
  EXPECT_EQ(area[4], 'x');
  Compiled age = compileText("age");
  EXPECT_EQ(evaluateFormula(&c, age.code, std::span<char>(area).first(7)), -1);
  EXPECT_EQ(lastEvaluationFailure(), kFailResultArea);
  EXPECT_EQ(evaluateFormula(&c, age.code, std::span<char>(area).first(8)), kTypeNumber);
}

TEST_F(FormulaEvaluator, TestFormula) {
  struct Case { const char* formula; int answer; };
  const Case cases[] = {
      {"age > 40", 1}, {"age > 50", 0}, {"age", 1}, {"age - 40.5", 0}, {"member", 1},
      {"not member", 0}, {"name", -1}, {"born", -1}, {"10 / 0 > 1", -1}, {"2 ^ name", -1},
  };
  for (const Case& k : cases) {
    Compiled compiled = compileText(k.formula);
    ASSERT_GE(compiled.type, 0) << k.formula;
    EXPECT_EQ(testFormula(&c, compiled.code), k.answer) << k.formula;
  }
  const uint8_t empty[] = {kOpEnd};
  EXPECT_EQ(testFormula(&c, empty), 1);
}

TEST_F(FormulaEvaluator, EvaluateFormulaText) {
  char result[32];
  EXPECT_EQ(evaluateFormulaText(&c, "name + \"!\"", result), kTypeCharacter);
  EXPECT_STREQ(result, "Smith!");
  EXPECT_EQ(evaluateFormulaText(&c, "=age * 2", result), kTypeNumber);
  EXPECT_EQ(evaluateFormulaText(&c, "abcdefghijk", result), -2);
  EXPECT_EQ(evaluateFormulaText(&c, "1 +", result), -2);
  EXPECT_EQ(evaluateFormulaText(&c, "10 / 0", result), -1);
  // Stored report columns arrive tokenised.
  EXPECT_EQ(evaluateFormulaText(&c, (token("CITY") + " + \"?\"").c_str(), result), kTypeCharacter);
  EXPECT_STREQ(result, "Oslo?");
}

TEST_F(FormulaEvaluator, RandomNumbersFollowTheGenerator) {
  // The generator starts from 1 at every start of the module: 41 and 18467 come first.
  uint32_t state = 1;
  for (int i = 0; i < 3; ++i) {
    state = state * 214013u + 2531011u;
    Value v = evaluateText(c, "rand");
    EXPECT_EQ(v.type, kTypeNumber);
    EXPECT_EQ(v.number, double((state >> 16) & 0x7FFF) / 32768.0) << i;
  }
}

}  // namespace

