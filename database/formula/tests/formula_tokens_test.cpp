#include "formula_fixture.h"

using namespace kvdbmn;

namespace {

using FormulaTokens = FormulaDefinition;

std::string tokenize(const std::string& text, int* status, size_t capacity = kFormulaBytes) {
  std::vector<char> out(capacity, 'x');
  *status = tokenizeFormula(out, text.c_str());
  return std::string(out.data(), strnlen(out.data(), out.size()));
}

std::string detokenize(const std::string& tokenised, size_t capacity = kFormulaBytes) {
  std::vector<char> out(capacity + 1, 'x');
  detokenizeFormula(std::span<char>(out).first(capacity), tokenised.c_str());
  EXPECT_EQ(out[capacity], 'x');
  return capacity ? std::string(out.data(), strnlen(out.data(), capacity)) : std::string();
}

TEST_F(FormulaTokens, NamesBecomeTokensAndBack) {
  const std::string name = token("NAME"), age = token("AGE"), notes = token("NOTES");
  struct Case { std::string text; int status; std::string tokenised; std::string shown; };
  const Case cases[] = {
      {"age > 30", 0, age + " > 30", "AGE > 30"},
      {"=Age*2", 0, "(" + age + "*2)", "(AGE*2)"},
      {"len(trim(name))", 0, "len(trim(" + name + "))", "len(trim(NAME))"},
      // Quoted parts are copied unchanged, names inside them stay names.
      {"name = \"name\" or city = 'age'", 0, name + " = \"name\" or " + token("CITY") + " = 'age'",
       "NAME = \"name\" or CITY = 'age'"},
      {"\"open quote name", 0, "\"open quote name", "\"open quote name"},
      // A word that names no field is copied; digits and "_" belong to words.
      {"agex + age_1 + 2age", 0, "agex + age_1 + 2" + age, "agex + age_1 + 2AGE"},
      // Ten name characters are a word; eleven refuse the formula, field or not.
      {"abcdefghij", 0, "abcdefghij", "abcdefghij"},
      {"abcdefghijk", -1, "", ""},
      {"age + \"x\" + abcdefghijk", -1, "", ""},
      // A memo field alone tokenises to its token and ends the text there.
      {"notes", 0, notes, "NOTES"},
      {"notes and the rest", 0, notes, "NOTES"},
      {"=notes", 0, "(" + notes, "(NOTES"},
      // Anywhere else it refuses the formula.
      {" notes", 1, "", ""},
      {"len(notes)", 1, "", ""},
      {"name + notes", 1, "", ""},
      // Tokenised text tokenises to itself, typed markers included.
      {age + " > 30", 0, age + " > 30", "AGE > 30"},
      {"x" + notes, 1, "", ""},
      // A marker that names no field, or that the text cuts off, refuses the formula.
      {std::string("\xA7\x7F + 1"), -1, "", ""},
      {"1 + \xA7", -1, "", ""},
  };
  for (const Case& c : cases) {
    int status = 99;
    std::string tokenised = tokenize(c.text, &status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(tokenised, c.tokenised) << c.text;
    EXPECT_EQ(detokenize(tokenised), c.shown) << c.text;
  }
}

TEST_F(FormulaTokens, OutputNeverPassesItsBuffer) {
  // The text's length plus 2 fits: "=" becomes "(" and ")" is added.
  int status = 0;
  EXPECT_EQ(tokenize("=1+2", &status, 6), "(1+2)");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(tokenize("=1+2", &status, 5), "");
  EXPECT_EQ(status, -1);
  std::vector<char> tiny(4, 'x');
  EXPECT_EQ(tokenizeFormula(std::span<char>(tiny).first(3), "abcdef"), -1);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(tiny[3], 'x');
  // Detokenised text is cut to fit and terminated.
  EXPECT_EQ(detokenize(token("NAME") + " + " + token("CITY"), 8), "NAME + ");
  EXPECT_EQ(detokenize("abc", 0), "");
}

TEST_F(FormulaTokens, TokensShowTheCurrentNames) {
  const std::string notes = token("NOTES"), city = token("CITY");
  ASSERT_EQ(deleteField(findFieldByName("AGE")), 1);
  // The fields after AGE moved down one number: the old NOTES token now names CITY, and
  // the old CITY token names no field.
  EXPECT_EQ(detokenize(notes + " + " + city), "CITY + ERROR");
  EXPECT_EQ(detokenize("1 + \xA7"), "1 + ERROR");
  // A 0xA7 inside quotes is an ordinary character.
  EXPECT_EQ(detokenize("\"\xA7\x01\""), "\"\xA7\x01\"");
}

}  // namespace

