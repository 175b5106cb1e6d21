#include "scoring/build_scoring.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using testing::Exact;
using testing::Number;
Number Value(Score s) { return s.Load(); }

using ItemValues = std::array<Number, kBuildItems>;

struct BuildInput {
  ItemValues coefficients;
  std::array<ItemValues, kJudges> marks;  // judge 1, 2, 3
  Number factor;
};

struct BuildResult {
  bool stored = false;
  Number unscaled = 0;
  Number score = 0;
  bool factorApplied = false;
};

BuildResult Compute(const BuildInput& in) {
  CoefficientSet coefficients;
  CurrentMarks marks;
  for (int item = 1; item <= kBuildItems; ++item) {
    const auto i = static_cast<std::size_t>(item - 1);
    coefficients.buildCoefficients[item] = S(in.coefficients[i]);
    for (int judge = 1; judge <= kJudges; ++judge) {
      marks.buildMarks[judge][item] = S(in.marks[static_cast<std::size_t>(judge - 1)][i]);
    }
  }
  coefficients.buildFactor = S(in.factor);
  ParticipantEntry entry;
  BuildResult result;
  result.stored = ComputeBuildScore(coefficients, marks, entry);
  result.unscaled = Value(entry.buildScoreUnscaled);
  result.score = Value(entry.buildScore);
  result.factorApplied = entry.buildFactorApplied;
  return result;
}

ItemValues All(Number x) {
  ItemValues values;
  values.fill(x);
  return values;
}

TEST(BuildScoringTest, WeightedSumAndMissingJudgeFactor) {
  struct Case {
    const char* what;
    BuildInput in;
    Number unscaled;
    Number score;
    bool factorApplied;  // what the results mark as scaled
  } cases[] = {
      {"three judges, every item 5 + 6 + 7",
       {All(1), {All(5), All(6), All(7)}, "1.5"},
       144,
       144,
       false},
      {"third judge gave no build marks", {All(1), {All(5), All(6), All(0)}, "1.5"}, 88, 132, true},
      // 2 and -2 make exactly 0: the third judge counts as missing.
      {"third judge sums to exactly 0",
       {All(1), {All(5), All(6), {2, -2, 0, 0, 0, 0, 0, 0}}, "1.5"},
       88,
       132,
       true},
      {"third judge sums below 0",
       {All(1), {All(5), All(6), {0, 0, 0, -1, 0, 0, 0, 0}}, 2},
       87,
       174,
       true},
      // Any positive sum of the third judge, however small, keeps the factor out.
      {"third judge sums to a small positive value",
       {All(1), {All(5), All(6), {0, "0.5", 0, 0, 0, 0, 0, 0}}, "1.5"},
       "88.5",
       "88.5",
       false},
      {"third judge sums to 2^-30",
       {All(1), {All(5), All(6), {0, 0, Exact(1, -30), 0, 0, 0, 0, 0}}, "1.5"},
       Exact((std::int64_t{88} << 30) + 1, -30),
       Exact((std::int64_t{88} << 30) + 1, -30),
       false},
      {"build not judged", {All(0), {All(5), All(6), All(0)}, "1.5"}, 0, 0, true},
      {"build not judged, negative marks", {All(0), {All(-5), All(6), All(-7)}, 3}, 0, 0, true},
      // Summed first, multiplied once: 2.5 * (7 + 8 + 9).
      {"one coefficient of 2.5",
       {{"2.5", 0, 0, 0, 0, 0, 0, 0}, {All(7), All(8), All(9)}, "1.5"},
       60,
       60,
       false},
      {"negative factor", {All(1), {All(1), All(2), All(0)}, "-0.5"}, 24, -12, true},
  };
  for (const Case& c : cases) {
    const BuildResult result = Compute(c.in);
    EXPECT_TRUE(result.stored) << c.what;
    EXPECT_EQ(result.unscaled, c.unscaled) << c.what;
    EXPECT_EQ(result.score, c.score) << c.what;
    EXPECT_EQ(result.factorApplied, c.factorApplied) << c.what;
  }
}

// The running sum is stored as a Score after every item, so the rounding of
// an early item carries into the next one.
TEST(BuildScoringTest, RunningSumIsRoundedAfterEveryItem) {
  {
    // 1, then 1 + 2^-40 rounds up to 1 + 2^-39, then 1 + 2^-39 + 2^-40 rounds
    // up again to 1 + 2^-38. Summed in extended precision throughout and
    // stored once it would be 1 + 2^-39.
    const BuildInput in{
        {1, Exact(1, -40), Exact(1, -40), 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, Exact((std::int64_t{1} << 38) + 1, -38));
    EXPECT_EQ(result.score, Exact((std::int64_t{1} << 38) + 1, -38));
  }
  {
    // Coefficients and marks as read from a file in tenths, every one of them
    // rounded to 40 bits. Summed in extended precision throughout, the result
    // would be 0x1.cb947ae148p7 (229.79000000003725).
    const BuildInput in{{"2.2", "1.8", "2.9", "1.5", "1.9", "2.3", "1.9", "1.6"},
                        {{{"3.9", "3.2", "2.4", 9, "3.2", "1.1", "7.4", "3.9"},
                          {"6.8", "6.4", "4.4", "9.4", "5.8", "3.7", "7.8", 1},
                          {"1.6", "6.6", "5.4", "2.2", "9.7", "4.4", 2, "6.3"}}},
                        "1.1"};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, Exact(0x1cb947ae146, -33));
    EXPECT_EQ(result.score, Exact(0x1cb947ae146, -33));
  }
  {
    // The same without the third judge: 153 exactly, then times the stored
    // 1.1 (0x1.199999999ap0), rounded to a Score.
    const BuildInput in{{"2.2", "1.8", "2.9", "1.5", "1.9", "2.3", "1.9", "1.6"},
                        {{{"3.9", "3.2", "2.4", 9, "3.2", "1.1", "7.4", "3.9"},
                          {"6.8", "6.4", "4.4", "9.4", "5.8", "3.7", "7.8", 1},
                          All(0)}},
                        "1.1"};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, 153);
    EXPECT_EQ(result.score, Exact(0x1509999999a, -33));
  }
}

TEST(BuildScoringTest, MarksOfAnItemAreAddedJudgeOneAndTwoFirst) {
  // 1 + (2^-40 - 2^-64) is a tie in extended precision and goes to the even
  // 1 + 2^-40, and so does adding -2^-64 to that; stored, 1 + 2^-40 rounds
  // up. Adding the third judge's mark first would give 1 + 2^-40 - 2^-63,
  // which is stored as 1.
  const BuildInput in{{1, 0, 0, 0, 0, 0, 0, 0},
                      {{{1, 0, 0, 0, 0, 0, 0, 0},
                        {Exact((1 << 24) - 1, -64), 0, 0, 0, 0, 0, 0, 0},
                        {Exact(-1, -64), 0, 0, 0, 0, 0, 0, 0}}},
                      1};
  EXPECT_EQ(Compute(in).unscaled, Exact((std::int64_t{1} << 39) + 1, -39));
}

TEST(BuildScoringTest, ZeroIsStoredWithoutSign) {
  // The third judge's negative sum lets the factor apply, and a 0 build sum
  // times a negative factor is -0 in extended precision; stored it is plain 0.
  const BuildInput in{All(0), {All(-1), All(-2), All(-3)}, -2};
  const BuildResult result = Compute(in);
  EXPECT_FALSE(result.unscaled.x.IsNegative());
  EXPECT_FALSE(result.score.x.IsNegative());
}

TEST(BuildScoringTest, SumTooLargeForAScoreIsRefused) {
  struct Case {
    const char* what;
    BuildInput in;
  } cases[] = {
      {"one item reaches 2^127",
       {{Exact(1, 126), 0, 0, 0, 0, 0, 0, 0}, {All(1), All(1), All(0)}, 1}},
      {"the running sum reaches 2^127",
       {{Exact(1, 126), Exact(1, 126), 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1}},
      // The largest Score plus half its last place rounds up to 2^127.
      {"the rounding reaches 2^127",
       {{Exact((std::int64_t{1} << 40) - 1, 87), Exact(1, 86), 0, 0, 0, 0, 0, 0},
        {All(1), All(0), All(0)},
        1}},
      {"the factor reaches 2^127",
       {{Exact(1, 125), 0, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 4}},
      {"negative, the factor reaches -2^127",
       {{Exact(1, 125), 0, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, -4}},
      {"the third judge's sum reaches 2^127",
       {All(0), {All(0), All(0), {Exact(1, 126), Exact(1, 126), 0, 0, 0, 0, 0, 0}}, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Compute(c.in).stored) << c.what;
  }
  // Just below: the largest Score itself is stored.
  const BuildInput largest{{Exact((std::int64_t{1} << 40) - 1, 87), Exact(1, 85), 0, 0, 0, 0, 0, 0},
                           {All(1), All(0), All(0)},
                           1};
  const BuildResult result = Compute(largest);
  EXPECT_TRUE(result.stored);
  EXPECT_EQ(result.unscaled, Exact((std::int64_t{1} << 40) - 1, 87));
}

}  // namespace
}  // namespace q7r
