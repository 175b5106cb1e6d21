#include "numeric/score.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/extended_values.h"

namespace q7r {
namespace {

using testing::Bits;
using testing::Exact;
using testing::Indefinite;
using testing::Infinity;

constexpr std::int64_t kOne40 = std::int64_t{1} << 40;  // 1 with 40 bits below the point

Extended Stored(Extended x) { return Score::Store(x)->Load(); }

TEST(ScoreTest, StoresFortyBitsWithTheFirstDroppedBitDeciding) {
  struct Case {
    Extended in;
    Extended out;
  } cases[] = {
      {Exact(kOne40 + 1, -40), Exact(kOne40 / 2 + 1, -39)},  // first dropped bit 1: up
      {Exact(2 * kOne40 + 1, -41), Exact(1)},                // first dropped bit 0: down
      {Bits(false, 0x3FFF, 0x8000000000800001), Exact(kOne40 / 2 + 1, -39)},  // + 2^-40 + 2^-63
      // A tie goes away from zero, not to even.
      {Exact(kOne40 + 3, -40), Exact(kOne40 / 4 + 1, -38)},
      {Exact(-(kOne40 + 1), -40), Exact(-(kOne40 / 2 + 1), -39)},
      {Exact(4 * kOne40 - 1, -41), Exact(2)},  // the carry raises the exponent
      {Exact(1, -128), Exact(1, -128)},
      // Below the smallest magnitude before rounding.
      {Exact((std::int64_t{1} << 60) - 1, -188), Exact(0)},
      {Exact(-1, -129), Exact(0)},
      {Exact(kOne40 - 1, 87), Exact(kOne40 - 1, 87)},  // 2^126 * (2 - 2^-39), the largest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored(c.in).Decompose(), c.out.Decompose()) << ::testing::PrintToString(c.in);
  }
}

TEST(ScoreTest, ZeroCarriesNoSign) {
  EXPECT_FALSE(Stored(-Extended()).IsNegative());
  EXPECT_FALSE(Stored(Exact(-1, -140)).IsNegative());
}

TEST(ScoreTest, ValuesFromTwoToThe127CannotBeStored) {
  EXPECT_FALSE(Score::Store(Exact(1, 127)).has_value());
  EXPECT_FALSE(Score::Store(Exact(-1, 127)).has_value());
  // Reaches 2^127 only through the rounding: 2^127 - 2^86, and 2^127 - 2^87.
  EXPECT_FALSE(Score::Store(Exact(2 * kOne40 - 1, 86)).has_value());
  EXPECT_TRUE(Score::Store(Exact(kOne40 - 1, 87)).has_value());
  EXPECT_FALSE(Score::Store(Infinity()).has_value());
  EXPECT_FALSE(Score::Store(Indefinite()).has_value());
}

}  // namespace
}  // namespace q7r
