#include "numeric/number_token.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/score.h"

namespace q7r {
namespace {

TEST(NumberTokenTest, TokenTableForBothForms) {
  struct Case {
    const char* token;
    std::optional<long double> real;
    std::optional<std::int32_t> integer;
  } cases[] = {
      {"7", 7.0L, 7},
      {"+7", 7.0L, 7},
      {"-0.5", -0.5L, std::nullopt},
      {".5", 0.5L, std::nullopt},
      {"5.", 5.0L, std::nullopt},
      {".", 0.0L, std::nullopt},
      {"1e3", 1000.0L, std::nullopt},
      {"1E+3", 1000.0L, std::nullopt},
      {"2.5E-1", 0.25L, std::nullopt},
      {"$1F", std::nullopt, 31},
      {"-$10", std::nullopt, -16},
      {"-2147483648", -2147483648.0L, -2147483647 - 1},
      {"2147483648", 2147483648.0L, std::nullopt},
      {"2147483647", 2147483647.0L, 2147483647},
      {"1,5", std::nullopt, std::nullopt},
      {"1.5x", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"E3", std::nullopt, std::nullopt},
      {"1E", std::nullopt, std::nullopt},
      {"1E5000", std::nullopt, std::nullopt},
      {"1E4998", std::nullopt, std::nullopt},  // beyond the extended range
      {"0E4933", std::nullopt, std::nullopt},  // the power overflows: not a number
      {"1E-4998", 0.0L, std::nullopt},         // the power overflows downwards: 0
      {"1E$10", 1e16L, std::nullopt},
      {"-.", -0.0L, std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"$FFFFFFFF", std::nullopt, -1},
      {"-$FFFFFFFF", std::nullopt, 1},
      {"-$80000000", std::nullopt, -2147483647 - 1},
      {"$000000001", std::nullopt, 1},  // leading zeros do not count
      {"$100000000", std::nullopt, std::nullopt},
      {"1.5E+", std::nullopt, std::nullopt},
      {"1e-2", 0.01L, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const auto real = ParseRealToken(c.token);
    ASSERT_EQ(real.has_value(), c.real.has_value());
    if (real) {
      EXPECT_EQ(real->value(), *c.real);
      EXPECT_EQ(std::signbit(real->value()), std::signbit(*c.real));
    }
    EXPECT_EQ(ParseIntegerToken(c.token), c.integer);
  }
}

// The reading accumulates digits and scales in extended precision, with each
// product rounded; the exact bits below are those of that algorithm.
TEST(NumberTokenTest, RealsCarryTheBitsOfTheFileFormatsConversion) {
  struct Case {
    const char* token;
    long double bits;
  } cases[] = {
      {"0.1", 0xC.CCCCCCCCCCCCCCDp-7L},
      {"12.35", 0xC.59999999999999Ap+0L},
      {"1e27", 1e27L},  // exact up to 10^27
      {"1e-27", 0x9.E74D1B791E07E48p-93L},
      {"123456789012345678901234567890", 0xC.77487FB61B9F076p+93L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const auto value = ParseRealToken(c.token);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->value(), c.bits) << std::hexfloat << value->value();
  }
}

TEST(NumberTokenTest, TenthStoredAsScoreHoldsTheFortyBitValue) {
  const long double tenth = Score::Store(*ParseRealToken("0.1"))->Load().value();
  EXPECT_EQ(tenth, 0xC.CCCCCCCCDp-7L);
  EXPECT_NEAR(static_cast<double>(tenth), 0.10000000000002274, 1e-17);
}

}  // namespace
}  // namespace q7r
