/*
 * Checks the conversion between the text of a dialog field and the number it stands for, in both
 * directions, with tables of cases for lengths in twips, whole numbers and percentages. A reading
 * gives a FieldOutcome with the verdict, the value and, when a limit is broken, the complaint to
 * show. The cases pin down two conventions of the readers: empty text yields the caller's default,
 * and a minimum above the maximum means that no range was given.
 */
#include "dialogs/field_values.h"

#include <kvutil.h>

#include <gtest/gtest.h>

namespace {

using kvutil::FieldRead;

class FieldValues : public testing::Test {
 protected:
  void SetUp() override { kvutil::load_unit_suffixes(); }
};

constexpr int kInch = 1, kCm = 2, kPoint = 3, kLine = 6;

TEST_F(FieldValues, ReadingLengths) {
  struct Case {
    const char* text;
    int default_unit;
    int minimum, maximum;
    FieldRead read;
    // Whether the outcome carries a value, which is separate from the verdict: 40000li is out of
    // range yet has this set with the value 0, while 22.1in has it clear.
    bool store;
    int twips;
  };
  const Case cases[] = {
      {"1in", kCm, 0, 31680, FieldRead::Stored, true, 1440},
      {"2.54", kCm, 0, 31680, FieldRead::Stored, true, 1440},
      {"12pt", kInch, 0, 31680, FieldRead::Stored, true, 240},
      {"1pi", kInch, 0, 31680, FieldRead::Stored, true, 240},
      {"100li", kInch, 0, 31680, FieldRead::Stored, true, 100},
      {"0.5", kInch, 0, 31680, FieldRead::Stored, true, 720},
      {"", kInch, 100, 50, FieldRead::Stored, true, 77},        // the default, whatever the range
      {"22in", kInch, 0, 31680, FieldRead::Stored, true, 31680},  // the upper bound itself
      {"22.1in", kInch, 0, 31680, FieldRead::OutOfRange, false, 0},
      {"40000li", kInch, 100, 50, FieldRead::OutOfRange, true, 0},  // beyond 16 bits, even without a range
      {"1in", kInch, 100, 50, FieldRead::Stored, true, 1440},       // no range
      {"abc", kInch, 0, 31680, FieldRead::InvalidNumber, false, 0},
      {"in", kInch, 0, 31680, FieldRead::InvalidNumber, false, 0},
      {"1.2.3cm", kInch, 0, 31680, FieldRead::InvalidNumber, false, 0},
  };
  for (const Case& c : cases) {
    // 77 is the default that empty text must give back. The unit matters just for text without a
    // suffix: 2.54 with centimetres makes 1440, and so does 1in with the same unit.
    kvutil::FieldOutcome out = kvutil::read_length(c.text, 4, c.default_unit, 77, c.minimum, c.maximum);
    EXPECT_EQ(out.read, c.read) << c.text;
    EXPECT_EQ(out.store, c.store) << c.text;
    if (c.store) {
      EXPECT_EQ(out.value, c.twips) << c.text;
    }
  }
  // 30in is 43200 twips, above the limit of 31680. The complaint gives the limits in the field's
  // unit, not the one typed, with the decimals asked for: 31680 / 1440 = 22 inches, or 55.88cm.
  kvutil::FieldOutcome out = kvutil::read_length("30in", 2, kCm, 0, 0, 31680);
  EXPECT_EQ(out.complaint, "Value must be between 0.00cm and 55.88cm");
}

TEST_F(FieldValues, ShowingLengths) {
  struct Case {
    int twips, decimals, unit;
    const char* text;
  };
  const Case cases[] = {
      {1440, 2, kCm, "2.54cm"}, {-1, 2, kCm, ""}, {1440, 4, kInch, "1.0000in"},
      {240, 4, kPoint, "12.0000pt"}, {100, 0, kLine, "100li"}, {720, 2, 0, "720.00"},
      {567, 2, kCm, "1.00cm"},  // centimetres are rounded to hundredths first
  };
  for (const Case& c : cases) EXPECT_EQ(kvutil::length_text(c.twips, c.decimals, c.unit), c.text);
  char buffer[64];
  EXPECT_STREQ(_FLOGICALSTRING(1440, 2, kCm, buffer), "2.54cm");
}

TEST_F(FieldValues, ReadingWholeNumbers) {
  struct Case {
    const char* text;
    int unit, minimum, maximum;
    FieldRead read;
    int value;
  };
  const Case cases[] = {
      {"12", kInch, 0, 100, FieldRead::Stored, 12},
      {"12in", kInch, 0, 100, FieldRead::Stored, 12},
      {"12.9", 0, 0, 100, FieldRead::Stored, 12},           // truncated toward zero
      {"-12.9", 0, -100, 100, FieldRead::Stored, -12},
      {"12cm", kInch, 0, 100, FieldRead::InvalidInteger, 0},  // only the field's own suffix is cut
      {"", kInch, 5, 1, FieldRead::Stored, 9},
      {"70000", 0, 1, 0, FieldRead::OutOfRange, 0},          // no range: 16-bit bounds, never 4464
      {"70000", 0, 0, 100000, FieldRead::OutOfRange, 0},     // a range beyond 16 bits is narrowed
      {"32767", 0, 1, 0, FieldRead::Stored, 32767},
      {"101", 0, 0, 100, FieldRead::OutOfRange, 0},
      {"x", 0, 0, 100, FieldRead::InvalidInteger, 0},
  };
  for (const Case& c : cases) {
    kvutil::FieldOutcome out = kvutil::read_whole_number(c.text, c.unit, 9, c.minimum, c.maximum);
    EXPECT_EQ(out.read, c.read) << c.text;
    // The value is compared only for a stored outcome, so the 0 in the failing rows is a filler
    // and promises nothing.
    if (c.read == FieldRead::Stored) {
      EXPECT_EQ(out.value, c.value) << c.text;
    }
  }
  EXPECT_EQ(kvutil::read_whole_number("200in", kInch, 0, 1, 50).complaint,
            "Value must be between 1in and 50in");
  EXPECT_EQ(kvutil::read_whole_number("70000", 0, 0, 1, 0).complaint,
            "Value must be between -32767 and 32767");
  EXPECT_EQ(kvutil::whole_number_text(12, kInch), "12in");
  EXPECT_EQ(kvutil::whole_number_text(-1, kInch), "");
}

TEST_F(FieldValues, Percentages) {
  struct Case {
    const char* text;
    int base, minimum, maximum;
    FieldRead read;
    int value;
  };
  const Case cases[] = {
      {"50%", 200, 0, 100, FieldRead::Stored, 100},
      {"50", 200, 0, 100, FieldRead::Stored, 100},
      {"12.5", 1440, 0, 100, FieldRead::Stored, 180},
      {"150", 200, 0, 100, FieldRead::OutOfRange, 0},
      {"40000", 200, 1, 0, FieldRead::OutOfRange, 0},
      {"150", 200, 1, 0, FieldRead::Stored, 300},
      {"abc", 200, 0, 100, FieldRead::InvalidInteger, 0},
      {"", 200, 0, 100, FieldRead::Stored, 9},
  };
  for (const Case& c : cases) {
    // The limits apply to the percentage typed, while the value is that share of the base: 12.5
    // with a base of 1440 gives 180, and 150 of 200 without a range gives 300.
    kvutil::FieldOutcome out = kvutil::read_percentage(c.text, c.base, 1, 9, c.minimum, c.maximum);
    EXPECT_EQ(out.read, c.read) << c.text;
    if (c.read == FieldRead::Stored) {
      EXPECT_EQ(out.value, c.value) << c.text;
    }
  }
  EXPECT_EQ(kvutil::read_percentage("150", 200, 1, 0, 0, 100).complaint,
            "Value must be between 0.0% and 100.0%");
  EXPECT_EQ(kvutil::percentage_text(50, 200, 0), "25%");
  EXPECT_EQ(kvutil::percentage_text(1, 3, 2), "33.33%");
  EXPECT_EQ(kvutil::percentage_text(50, 0, 0), "");  // no base: an empty field
  EXPECT_EQ(kvutil::percentage_text(-1, 200, 0), "");
}

}  // namespace
