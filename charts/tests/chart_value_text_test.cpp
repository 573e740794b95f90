// The text of chart values.
#include "chart_block.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  double value;
  const char* text;
};

// The rows pin both ways of writing: plain decimals without trailing zeros, and an exponent with
// four decimals when the plain text gets too long. A value below nine decimals ends as 0 instead
// of turning into an exponent, and NaN reads 0.
const Case kValues[] = {
    {"zero", 0.0, "0"},
    {"quarter_loses_trailing_zeros", 0.25, "0.25"},
    {"negative_half", -0.5, "-0.5"},
    {"nothing_in_nine_decimals", 1e-10, "0"},
    {"whole_number_has_no_decimal_sign", 100.0, "100"},
    {"general_with_fraction", 1234.5, "1234.5"},
    {"one_and_a_half", 1.5, "1.5"},
    {"large_whole", 123456.0, "123456"},
    {"long_text_becomes_exponent", 12345678901.0, "1.2346e10"},
    {"fraction_past_ten_characters", 0.123456789, "1.2346e-01"},
    {"not_finite_shows_zero", std::numeric_limits<double>::quiet_NaN(), "0"},
};

TEST(ChartValueText, Table) {
  for (const Case& c : kValues) EXPECT_EQ(kvchrt::chart_value_text(c.value), c.text) << c.name;
}

}  // namespace
