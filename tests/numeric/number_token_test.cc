/*
 * Reads number tokens both as an Extended and as a 32-bit integer and compares the outcome with
 * values written out by hand. One table settles which tokens either form accepts, a second pins
 * the exact bits of converted decimals, and a last test carries a parsed value on through
 * Score::Store and Load. Reals are compared mainly through Decompose, so a difference in the last
 * bit fails.
 */
#include "numeric/number_token.h"

#include <gtest/gtest.h>

#include "numeric/score.h"
#include "support/extended_values.h"

namespace q7r {
namespace {

using testing::Bits;
using testing::Exact;
using testing::Nearest;

TEST(NumberTokenTest, TokenTableForBothForms) {
  struct Case {
    const char* token;
    // Empty means the token must be refused in this form. Exact(n, e) is n * 2^e, so "2.5E-1"
    // expects Exact(1, -2), which is 0.25.
    std::optional<Extended> real;
    // Hexadecimal fills the 32 bits as two's complement before the sign applies: $FFFFFFFF is -1,
    // so -$FFFFFFFF is 1. Decimal does not wrap: 2147483648 is refused.
    std::optional<std::int32_t> integer;
  } cases[] = {
      {"7", Exact(7), 7},
      {"+7", Exact(7), 7},
      {"-0.5", Exact(-1, -1), std::nullopt},
      {".5", Exact(1, -1), std::nullopt},
      {"5.", Exact(5), std::nullopt},
      {".", Exact(0), std::nullopt},
      {"1e3", Exact(1000), std::nullopt},
      {"1E+3", Exact(1000), std::nullopt},
      {"2.5E-1", Exact(1, -2), std::nullopt},
      {"$1F", std::nullopt, 31},
      {"-$10", std::nullopt, -16},
      // Hexadecimal digits in either case; any other letter ends the form.
      {"$ff", std::nullopt, 255},
      {"$aB", std::nullopt, 171},
      {"$fg", std::nullopt, std::nullopt},
      {"$G", std::nullopt, std::nullopt},
      {"$@", std::nullopt, std::nullopt},
      {"$`", std::nullopt, std::nullopt},
      {"-2147483648", Exact(-2147483648), -2147483647 - 1},
      {"2147483648", Exact(2147483648), std::nullopt},
      {"2147483647", Exact(2147483647), 2147483647},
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
      {"1E-4998", Exact(0), std::nullopt},     // the power overflows downwards: 0
      {"1E$10", Exact(10000000000000000), std::nullopt},
      {"-.", -Extended(), std::nullopt},
      {"$", std::nullopt, std::nullopt},
      {"$FFFFFFFF", std::nullopt, -1},
      {"-$FFFFFFFF", std::nullopt, 1},
      {"-$80000000", std::nullopt, -2147483647 - 1},
      {"$000000001", std::nullopt, 1},  // leading zeros do not count
      {"$100000000", std::nullopt, std::nullopt},
      {"1.5E+", std::nullopt, std::nullopt},
      {"1e-2", Nearest("0.01"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const auto real = ParseRealToken(c.token);
    // Stops the test on a mismatch, so c.real is known to hold a value when it is dereferenced
    // below.
    ASSERT_EQ(real.has_value(), c.real.has_value());
    if (real) {
      EXPECT_EQ(real->Decompose(), c.real->Decompose());  // the sign of zero too
    }
    EXPECT_EQ(ParseIntegerToken(c.token), c.integer);
  }
}

// The reading accumulates digits and scales in extended precision, with each
// product rounded; the exact bits below are those of that algorithm.
TEST(NumberTokenTest, RealsCarryTheBitsOfTheFileFormatsConversion) {
  struct Case {
    const char* token;
    // Sign, biased exponent and significand: for 0.1, 0x3FFB - 0x3FFF = -4 and the significand is
    // about 1.6, giving 1.6 * 2^-4.
    Extended bits;
  } cases[] = {
      {"0.1", Bits(false, 0x3FFB, 0xCCCCCCCCCCCCCCCD)},
      {"12.35", Bits(false, 0x4002, 0xC59999999999999A)},
      {"1e27", Nearest("1e27")},  // exact up to 10^27
      {"1e-27", Bits(false, 0x3FA5, 0x9E74D1B791E07E48)},
      {"123456789012345678901234567890", Bits(false, 0x405F, 0xC77487FB61B9F076)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const auto value = ParseRealToken(c.token);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Decompose(), c.bits.Decompose());
  }
}

TEST(NumberTokenTest, TenthStoredAsScoreHoldsTheFortyBitValue) {
  const Extended tenth = Score::Store(*ParseRealToken("0.1"))->Load();
  // The 40 bits kept of 0xCCCCCCCCCCCCCCCD are 0xCCCCCCCCCC; the first dropped bit is 1, so they
  // round up to 0xCCCCCCCCCD.
  EXPECT_EQ(tenth.Decompose(), Bits(false, 0x3FFB, 0xCCCCCCCCCD000000).Decompose());
  EXPECT_EQ(tenth, Nearest("0.1000000000000227373675443232059478759765625"));  // exactly
}

}  // namespace
}  // namespace q7r
