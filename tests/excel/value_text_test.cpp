// The default text form of cell values, as the column listing and the scan
// see them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "excel/value_text.h"

namespace parvello::testing {
namespace {

// Whole numbers keep their ".0". Exponents begin at 1e16 and below 0.0001, with at least two
// digits: 0.00001 gives 1e-05, while 1234567890123456.0 is still written out.
TEST(DefaultTextForm, NumbersAsAScriptPrintsThem) {
  const std::pair<double, const char*> cases[] = {
      {2024.0, "2024.0"},  {5.0, "5.0"},       {0.5, "0.5"},          {-3.0, "-3.0"},
      {-0.0, "-0.0"},      {0.1, "0.1"},       {1e16, "1e+16"},       {1234567890123456.0, "1234567890123456.0"},
      {0.0001, "0.0001"},  {0.00001, "1e-05"}, {1.5e-7, "1.5e-07"},   {123.456, "123.456"},
      {1e100, "1e+100"},   {45352.0, "45352.0"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (auto [number, text] : cases) EXPECT_EQ(excel::float_text(number), text) << text;
}

TEST(DefaultTextForm, OtherValues) {
  // A value that holds nothing becomes the word None, not an empty text; strings further down pass
  // through with their outer blanks.
  EXPECT_EQ(excel::default_text_form(office::XlsxValue{}), "None");
  EXPECT_EQ(excel::default_text_form(true), "True");
  EXPECT_EQ(excel::default_text_form(false), "False");
  EXPECT_EQ(excel::default_text_form(std::string(" Ex. 5 ")), " Ex. 5 ");
}

// Unlike float_text, this form has no ".0" and no exponent, so 1e16 shows all 17 digits, and
// negative zero loses its sign.
TEST(DefaultTextForm, WholeNumbersInPlainDecimal) {
  EXPECT_EQ(excel::whole_number_text(5.0), "5");
  EXPECT_EQ(excel::whole_number_text(1e16), "10000000000000000");
  EXPECT_EQ(excel::whole_number_text(-0.0), "0");
  EXPECT_EQ(excel::whole_number_text(-12.0), "-12");
}

}  // namespace
}  // namespace parvello::testing
