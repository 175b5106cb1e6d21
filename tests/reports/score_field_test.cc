/*
 * Checks how a number turns into the text of a report column. Nearest builds an extended value
 * from decimal text, Exact builds one from an integer and a power of two, and ScoreField prints it
 * with a minimum width and a number of decimals. EighteenDigits is tested by itself for its digits
 * and decimal exponent, and ScoreFieldByDigits is the reference that ScoreField must match on
 * generated values.
 */
#include "reports/score_field.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "numeric/decimal_digits.h"
#include "numeric/number_token.h"
#include "support/extended_values.h"

namespace q7r {
namespace {

using testing::Exact;
using testing::Nearest;

// Width is a minimum: 1234.5 in width 5 still prints all six characters. A dropped part of exactly
// one half moves the last digit away from zero, so 2.5 gives 3 and -0.5 gives -1, and a value
// rounded to zero keeps its sign.
TEST(ScoreFieldTest, FixedFormTable) {
  struct Case {
    const char* value;  // the nearest extended value
    int width;
    int decimals;
    const char* text;
  } cases[] = {
      {"7.5", 5, 1, "  7.5"},
      {"10.0", 5, 1, " 10.0"},
      {"0.0", 5, 1, "  0.0"},
      {"-2.25", 5, 1, " -2.3"},
      {"123.25", 6, 1, " 123.3"},
      {"-1234.5", 7, 1, "-1234.5"},
      {"9.96875", 7, 1, "   10.0"},
      {"1.5", 7, 3, "  1.500"},
      {"0.0625", 7, 3, "  0.063"},
      {"0.5", 7, 4, " 0.5000"},
      {"1.03125", 7, 4, " 1.0313"},
      {"-0.03125", 8, 1, "    -0.0"},
      {"1234.5", 8, 1, "  1234.5"},
      {"10.0", 11, 0, "         10"},
      {"2.5", 11, 0, "          3"},
      {"0.25", 11, 0, "          0"},
      {"-0.5", 11, 0, "         -1"},
      {"-0.25", 11, 0, "         -0"},
      {"1234.5", 15, 1, "         1234.5"},
      {"1234.5", 5, 1, "1234.5"},
      {"-0.0", 7, 1, "   -0.0"},  // a negative zero keeps its sign
      {"0.05", 5, 1, "  0.1"},    // the digits of the value nearest 0.05 are 5000...0277: rounds up
      {"0.001", 5, 1, "  0.0"},   // every digit dropped
      {"0.96", 5, 1, "  1.0"},
      {"100.0", 6, 1, " 100.0"},
      {"-0.004", 7, 3, " -0.004"},
      {"1e35", 0, 1, "100000000000000000000000000000000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScoreField(Nearest(c.value), c.width, c.decimals), c.text);
  }
}

TEST(ScoreFieldTest, RoundsTheStoredScoreNotTheTextItWasReadFrom) {
  const auto stored = [](const char* token) { return *Score::Store(*ParseRealToken(token)); };
  EXPECT_EQ(ScoreField(stored("12.35"), 5, 1), " 12.4");
  // A 40-bit Score leaves 33 bits for the fraction of 99.95. 0.95 * 2^33 = 8160437862.4 is stored
  // as 8160437862, just below the tie, so the field shows 99.9 and not 100.0.
  EXPECT_EQ(ScoreField(stored("99.95"), 5, 1), " 99.9");
  EXPECT_EQ(ScoreField(stored("0.1"), 0, 18), "0.100000000000022737");
}

TEST(ScoreFieldTest, EighteenDigitsRoundToNearestWithTiesToEven) {
  // 2^63 + 1 = 9223372036854775809: the 19th digit 9 rounds up.
  EXPECT_EQ(EighteenDigits(Extended(std::uint64_t{0x8000000000000001})).view(),
            "922337203685477581");
  // 2^62 + 2 = 4611686018427387906: the 19th digit 6 rounds up.
  EXPECT_EQ(EighteenDigits(Extended(std::uint64_t{0x4000000000000002})).view(),
            "461168601842738791");
  // 1152921504606846976 + 5 ... a tie: 10^18 + 5 is exact in 64 bits.
  EXPECT_EQ(EighteenDigits(Extended(1000000000000000005)).view(), "100000000000000000");
  // The 19th digit is a 5 with nothing after it, and the kept digit 1 is odd, so it goes up to 2;
  // in the check before, the kept 0 is even and stays.
  EXPECT_EQ(EighteenDigits(Extended(1000000000000000015)).view(), "100000000000000002");
  EXPECT_EQ(EighteenDigits(Extended(1000000000000000015)).exponent, 18);
  // 10^19 - 1 carries into 10^19.
  const SignificantDigits carried = EighteenDigits(Extended(std::uint64_t{9999999999999999999U}));
  EXPECT_EQ(carried.view(), "1");
  EXPECT_EQ(carried.exponent, 19);
  EXPECT_EQ(EighteenDigits(Extended()).view(), "");
}

TEST(ScoreFieldTest, ExponentFormFromTenToThe36) {
  // From 10^36 on, neither width nor decimals shape the text: 18 digits and a four-digit exponent
  // follow a blank or a minus sign.
  EXPECT_EQ(ScoreField(Nearest("1.5e36"), 7, 1), " 1.50000000000000000E+0036");
  EXPECT_EQ(ScoreField(Nearest("-1e37"), 7, 1), "-1.00000000000000000E+0037");
  EXPECT_EQ(ScoreField(Exact(1, 126), 7, 1), " 8.50705917302346159E+0037");
}

TEST(ScoreFieldTest, TinyAndHugeExtendedValuesAreExact) {
  // An extended product of two of the smallest Scores.
  EXPECT_EQ(ScoreField(Exact(1, -256), 7, 1), "    0.0");
  EXPECT_EQ(EighteenDigits(Exact(1, -256)).exponent, -78);
  EXPECT_EQ(EighteenDigits(Exact(1, -256)).view(), "863616855509444463");
  EXPECT_EQ(EighteenDigits(Exact(1, 1000)).exponent, 301);
  EXPECT_EQ(EighteenDigits(Exact(1, 1000)).view(), "107150860718626732");
}

// Values with a short exact decimal expansion take a shortcut; it must give
// the same text as the digit-by-digit rule, for halves, eighths, carries,
// ties and negative zeros alike.
TEST(ScoreFieldTest, ShortcutAgreesWithTheDigitRule) {
  std::uint64_t state = 12345;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The lowest bits of a generator modulo 2^64 repeat after few steps, so they are shifted out
    // before % takes its remainder.
    return state >> 11U;
  };
  for (int i = 0; i < 200000; ++i) {
    const auto numerator = static_cast<std::int64_t>(next() % (1ULL << 40U));
    const int places = static_cast<int>(next() % 24);
    Extended value = Exact(numerator, -places);
    if (next() % 2 == 0) value = -value;
    // A random numerator is almost never 0, so about one value in fifty is replaced by a zero of
    // either sign.
    if (next() % 50 == 0) value = (next() % 2 == 0) ? Extended() : -Extended();
    const int decimals = static_cast<int>(next() % 8);
    const int width = static_cast<int>(next() % 12);
    ASSERT_EQ(ScoreField(value, width, decimals), ScoreFieldByDigits(value, width, decimals))
        << ::testing::PrintToString(value) << " " << width << " " << decimals;
  }
  // 99.95 has no finite binary form, so its extended value has a long decimal expansion, unlike
  // the other six.
  for (const char* text : {"9.96875", "0.0625", "-0.03125", "99.95", "2.5", "-0.5", "0.25"}) {
    const Extended value = Nearest(text);
    for (int decimals = 0; decimals <= 18; ++decimals) {
      ASSERT_EQ(ScoreField(value, 0, decimals), ScoreFieldByDigits(value, 0, decimals))
          << text << " " << decimals;
    }
  }
}

}  // namespace
}  // namespace q7r
