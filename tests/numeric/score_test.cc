#include "numeric/score.h"

#include <gtest/gtest.h>

#include <cmath>

namespace q7r {
namespace {

long double Stored(long double x) {
  return Score::Store(Extended::FromLongDouble(x))->Load().value();
}

TEST(ScoreTest, StoresFortyBitsWithTheFirstDroppedBitDeciding) {
  struct Case {
    long double in;
    long double out;
  } cases[] = {
      {1.0L + 0x1p-40L, 1.0L + 0x1p-39L},  // first dropped bit 1: up
      {1.0L + 0x1p-41L, 1.0L},             // first dropped bit 0: down
      {1.0L + 0x1p-40L + 0x1p-63L, 1.0L + 0x1p-39L},
      {1.0L + 0x1p-39L + 0x1p-40L, 1.0L + 0x1p-38L},  // a tie goes away from zero, not to even
      {-(1.0L + 0x1p-40L), -(1.0L + 0x1p-39L)},
      {2.0L - 0x1p-41L, 2.0L},  // the carry raises the exponent
      {0x1p-128L, 0x1p-128L},
      {0x1p-128L * (1.0L - 0x1p-60L), 0.0L},  // below the smallest magnitude before rounding
      {-0x1p-129L, 0.0L},
      {0x1p126L * (2.0L - 0x1p-39L), 0x1p126L * (2.0L - 0x1p-39L)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored(c.in), c.out) << std::hexfloat << c.in;
  }
}

TEST(ScoreTest, ZeroCarriesNoSign) {
  EXPECT_FALSE(std::signbit(Stored(-0.0L)));
  EXPECT_FALSE(std::signbit(Stored(-0x1p-140L)));
}

TEST(ScoreTest, ValuesFromTwoToThe127CannotBeStored) {
  EXPECT_FALSE(Score::Store(Extended::FromLongDouble(0x1p127L)).has_value());
  EXPECT_FALSE(Score::Store(Extended::FromLongDouble(-0x1p127L)).has_value());
  // Reaches 2^127 only through the rounding.
  EXPECT_FALSE(Score::Store(Extended::FromLongDouble(0x1p127L - 0x1p86L)).has_value());
  EXPECT_TRUE(Score::Store(Extended::FromLongDouble(0x1p127L - 0x1p87L)).has_value());
  EXPECT_FALSE(Score::Store(Extended::FromLongDouble(INFINITY)).has_value());
  EXPECT_FALSE(Score::Store(Extended::FromLongDouble(NAN)).has_value());
}

}  // namespace
}  // namespace q7r
