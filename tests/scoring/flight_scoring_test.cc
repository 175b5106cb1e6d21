#include "scoring/flight_scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using testing::Exact;
using testing::Number;
Number Value(Score s) { return s.Load(); }

class FlightScoringTest : public ::testing::Test {
 protected:
  // Each round's sum is judge 1's mark on item 1 with coefficient 1, so that
  // with factor 1 the round scores are the given values.
  void SetRoundSums(Number r1, Number r2, Number r3) {
    coefficients.flightCoefficients[1] = S(1);
    marks.flightMarks[1][1][1] = S(r1);
    marks.flightMarks[2][1][1] = S(r2);
    marks.flightMarks[3][1][1] = S(r3);
  }
  bool Compute(std::int16_t roundCount) {
    return ComputeFlightScore(coefficients, marks, roundCount, entry);
  }
  Number Flight() const { return Value(entry.flightScore); }

  CoefficientSet coefficients;
  CurrentMarks marks;
  ParticipantEntry entry;
};

TEST_F(FlightScoringTest, RoundCountZeroOrOneTakesRoundOne) {
  for (int roundCount : {0, 1}) {
    coefficients.flightFactor = S(1);
    SetRoundSums(30, 50, 40);
    ASSERT_TRUE(Compute(static_cast<std::int16_t>(roundCount)));
    EXPECT_EQ(Flight(), 30) << roundCount;
    // Rounds 2 and 3 do not count but still have their sums and scores.
    EXPECT_EQ(Value(entry.flightRoundSum[2]), 50);
    EXPECT_EQ(Value(entry.flightRoundSum[3]), 40);
    EXPECT_EQ(Value(entry.flightRoundScore[2]), 50);
    EXPECT_EQ(Value(entry.flightRoundScore[3]), 40);
  }
}

TEST_F(FlightScoringTest, RoundCountTwoTakesTheBetterRoundNotTheMean) {
  struct Case {
    Number r1, r2, r3, flight;
  } cases[] = {
      {"40.0", "55.5", 99, "55.5"},  // round 3 does not count
      {"55.5", "40.0", 99, "55.5"},
      {-3, -7, 0, -3},
      {12, 12, 0, 12},
  };
  for (const Case& c : cases) {
    coefficients.flightFactor = S(1);
    SetRoundSums(c.r1, c.r2, c.r3);
    ASSERT_TRUE(Compute(2));
    EXPECT_EQ(Flight(), c.flight) << c.r1 << " " << c.r2;
  }
}

TEST_F(FlightScoringTest, RoundCountThreeTakesTheMeanOfTheBestTwo) {
  struct Case {
    std::array<Number, 3> rounds;
    Number flight;
  } cases[] = {
      {{30, 50, 40}, 45},
      {{50, 10, 10}, 30},
      {{20, 20, 20}, 20},
      {{10, 40, 40}, 40},
      {{-5, -1, -3}, -2},
      // A round of all 0 marks is left out unless another scores lower.
      {{0, 10, 20}, 15},
      {{0, -10, 20}, 10},
      // Halving is a stored division: 1 + 3 gives 2, 2.5 + 0.25 gives 1.375.
      {{1, 3, -8}, 2},
      {{"2.5", "0.25", "0.125"}, "1.375"},
  };
  // Every order of the three rounds gives the same mean.
  for (const Case& c : cases) {
    std::array<Number, 3> rounds = c.rounds;
    std::sort(rounds.begin(), rounds.end());
    do {
      coefficients.flightFactor = S(1);
      SetRoundSums(rounds[0], rounds[1], rounds[2]);
      ASSERT_TRUE(Compute(3));
      EXPECT_EQ(Flight(), c.flight) << rounds[0] << " " << rounds[1] << " " << rounds[2];
    } while (std::next_permutation(rounds.begin(), rounds.end()));
  }
}

TEST_F(FlightScoringTest, NegativeFactorMakesTheLowestSumTheBestRound) {
  coefficients.flightFactor = S(-1);
  SetRoundSums(10, 30, 20);
  ASSERT_TRUE(Compute(2));
  EXPECT_EQ(Flight(), -10);
  ASSERT_TRUE(Compute(3));
  EXPECT_EQ(Flight(), -15);  // (-10 + -20) / 2: the round with sum 30 is left out
  EXPECT_EQ(Value(entry.flightRoundSum[2]), 30);
  EXPECT_EQ(Value(entry.flightRoundScore[2]), -30);
}

TEST_F(FlightScoringTest, OneRoundExample) {
  coefficients.flightCoefficients[1] = S(2);
  coefficients.flightFactor = S("0.5");
  marks.flightMarks[1][1][1] = S(6);
  marks.flightMarks[1][2][1] = S(7);
  marks.flightMarks[1][3][1] = S(8);
  // Items other than item 1 carry marks but a 0 coefficient.
  for (int item = 2; item <= kFlightItems; ++item) marks.flightMarks[1][2][item] = S(9);
  ASSERT_TRUE(Compute(1));
  EXPECT_EQ(Value(entry.flightRoundSum[1]), 42);
  EXPECT_EQ(Value(entry.flightRoundScore[1]), 21);
  EXPECT_EQ(Flight(), 21);
}

TEST_F(FlightScoringTest, EveryItemOfEveryRoundAndJudgeCounts) {
  // Coefficient of item i is i; judge j of round r marks every item r * j.
  for (int item = 1; item <= kFlightItems; ++item) {
    coefficients.flightCoefficients[item] = S(item);
    for (int round = 1; round <= kRounds; ++round) {
      for (int judge = 1; judge <= kJudges; ++judge) {
        marks.flightMarks[round][judge][item] = S(round * judge);
      }
    }
  }
  coefficients.flightFactor = S("0.25");
  ASSERT_TRUE(Compute(3));
  // Sum of i over 13 items is 91; the mark sum of round r is 6r.
  EXPECT_EQ(Value(entry.flightRoundSum[1]), 546);
  EXPECT_EQ(Value(entry.flightRoundSum[2]), 1092);
  EXPECT_EQ(Value(entry.flightRoundSum[3]), 1638);
  EXPECT_EQ(Flight(), "341.25");
}

TEST_F(FlightScoringTest, FlightNotJudged) {
  coefficients.flightFactor = S("1.5");
  for (int round = 1; round <= kRounds; ++round) {
    for (int item = 1; item <= kFlightItems; ++item) {
      marks.flightMarks[round][1][item] = S(7);
      marks.flightMarks[round][3][item] = S(-2);
    }
  }
  ASSERT_TRUE(Compute(3));
  for (int round = 1; round <= kRounds; ++round) {
    EXPECT_EQ(Value(entry.flightRoundSum[round]), 0);
    EXPECT_EQ(Value(entry.flightRoundScore[round]), 0);
  }
  EXPECT_EQ(Flight(), 0);
}

TEST_F(FlightScoringTest, RoundSumAndRoundScoreAreRoundedWhenStored) {
  // 1, then + 2^-40 rounds up to 1 + 2^-39, then + 2^-40 rounds up to
  // 1 + 2^-38; once-only rounding would give 1 + 2^-39.
  coefficients.flightCoefficients[1] = S(1);
  coefficients.flightCoefficients[2] = S(Exact(1, -40));
  coefficients.flightCoefficients[3] = S(Exact(1, -40));
  coefficients.flightFactor = S(1);
  for (int item = 1; item <= 3; ++item) marks.flightMarks[1][1][item] = S(1);
  ASSERT_TRUE(Compute(1));
  EXPECT_EQ(Value(entry.flightRoundSum[1]), Exact((std::int64_t{1} << 38) + 1, -38));

  // Round 2 sums to 3; times the stored 0.1 (0x1.999999999ap-4) it is
  // 0x1.33333333338p-2 in extended precision, whose first dropped bit is 1.
  coefficients.flightFactor = S("0.1");
  marks.flightMarks[2][1][1] = S(1);
  marks.flightMarks[2][2][1] = S(1);
  marks.flightMarks[2][3][1] = S(1);
  ASSERT_TRUE(Compute(1));
  EXPECT_EQ(Value(entry.flightRoundScore[2]), Exact(0x13333333334, -42))
      << std::hexfloat << Value(entry.flightRoundScore[2]);
}

TEST_F(FlightScoringTest, MarksOfAnItemAreAddedJudgeOneAndTwoFirst) {
  // (1 + (2^-40 - 2^-64)) + -2^-64 stays 1 + 2^-40 in extended precision
  // (two ties to even) and is stored rounded up; in another order the sum is
  // 1 + 2^-40 - 2^-63 and is stored as 1.
  coefficients.flightCoefficients[4] = S(1);
  coefficients.flightFactor = S(1);
  marks.flightMarks[3][1][4] = S(1);
  marks.flightMarks[3][2][4] = S(Exact((1 << 24) - 1, -64));
  marks.flightMarks[3][3][4] = S(-Exact(1, -64));
  ASSERT_TRUE(Compute(3));
  EXPECT_EQ(Value(entry.flightRoundSum[3]), Exact((std::int64_t{1} << 39) + 1, -39));
}

TEST_F(FlightScoringTest, ScoreTooLargeForAScoreIsRefused) {
  struct Case {
    std::string what;
    Number r1, r2, r3, factor;
    std::int16_t roundCount;
    bool stored;
  } cases[] = {
      {"round 1 sum", Exact(1, 127), 0, 0, 1, 1, false},
      // All three rounds are summed whatever the round count.
      {"round 3 sum with round count 1", 0, 0, Exact(1, 127), 1, 1, false},
      {"round score", Exact(1, 125), 0, 0, 4, 1, false},
      {"negative round score", Exact(1, 125), 0, 0, -4, 1, false},
      // The two best rounds are added and stored before they are halved.
      {"sum of the two best", Exact(3, 125), Exact(3, 125), 0, 1, 3, false},
      {"the better of two", Exact(3, 125), Exact(3, 125), 0, 1, 2, true},
  };
  for (const Case& c : cases) {
    entry = ParticipantEntry();
    coefficients.flightFactor = S(c.factor);
    // A sum of 2^127 needs two marks of 2^126 on item 1.
    const Extended half = Exact(1, -1);
    SetRoundSums(c.r1.x * half, c.r2.x * half, c.r3.x * half);
    marks.flightMarks[1][2][1] = S(c.r1.x * half);
    marks.flightMarks[2][2][1] = S(c.r2.x * half);
    marks.flightMarks[3][2][1] = S(c.r3.x * half);
    EXPECT_EQ(Compute(c.roundCount), c.stored) << c.what;
  }
  EXPECT_EQ(Flight(), Exact(3, 125));
}

}  // namespace
}  // namespace q7r
