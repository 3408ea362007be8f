// The two number texts shown to the player.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/NumberText.h"

namespace {

// Checks both number formatters against tables of exact strings, which pin down the rounding, the
// dropped trailing zeros and the sign.
TEST(NumberTextTest, ThousandsText) {
  const struct {
    // 1999 gives 1.999, which rounds to 2.00 and loses its zeros: "2k".
    int n;
    const char* text;
  } cases[] = {
      {0, "0"},        {-5, "-5"},         {-2000, "-2000"},    {999, "999"},         {1000, "1k"},
      {1500, "1.5k"},  {1234, "1.23k"},    {1999, "2k"},        {1005, "1.01k"},      {1004, "1k"},
      {9995, "10k"},   {99999, "100k"},    {123456, "123.46k"}, {1234567, "1234.57k"},
      // Beyond 7 significant digits the single-precision quotient decides.
      {123456789, "123456.8k"}, {INT_MAX, "2147484k"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::ThousandsText(c.n), c.text) << c.n;
}

// Exact ties go to the even digit: 2.125 gives 2.12, 2.375 gives 2.38. 1.005f lies just below its
// tie, so it gives "1".
TEST(NumberTextTest, TwoDecimalsText) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {5, "5"},        {5.5, "5.5"},      {0.35f, "0.35"},     {2.125, "2.12"},  {2.375, "2.38"},
      {1.005f, "1"},   {10.0f + 0.5f, "10.5"}, {-0.001, "0"},  {-1.25, "-1.25"}, {1234567.891, "1234567.89"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::TwoDecimalsText(c.value), c.text) << c.value;
}

}  // namespace
