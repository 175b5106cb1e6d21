#include "scoring/build_scoring.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
long double Value(Score s) { return s.Load().value(); }

using ItemValues = std::array<long double, kBuildItems>;

struct BuildInput {
  ItemValues coefficients;
  std::array<ItemValues, kJudges> marks;  // judge 1, 2, 3
  long double factor;
};

struct BuildResult {
  bool stored = false;
  long double unscaled = 0;
  long double score = 0;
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
  return result;
}

ItemValues All(long double x) {
  ItemValues values;
  values.fill(x);
  return values;
}

TEST(BuildScoringTest, WeightedSumAndMissingJudgeFactor) {
  struct Case {
    const char* what;
    BuildInput in;
    long double unscaled;
    long double score;
  } cases[] = {
      {"three judges, every item 5 + 6 + 7", {All(1), {All(5), All(6), All(7)}, 1.5L}, 144, 144},
      {"third judge gave no build marks", {All(1), {All(5), All(6), All(0)}, 1.5L}, 88, 132},
      // 2 and -2 make exactly 0: the third judge counts as missing.
      {"third judge sums to exactly 0",
       {All(1), {All(5), All(6), {2, -2, 0, 0, 0, 0, 0, 0}}, 1.5L},
       88,
       132},
      {"third judge sums below 0",
       {All(1), {All(5), All(6), {0, 0, 0, -1, 0, 0, 0, 0}}, 2},
       87,
       174},
      // Any positive sum of the third judge, however small, keeps the factor out.
      {"third judge sums to a small positive value",
       {All(1), {All(5), All(6), {0, 0.5L, 0, 0, 0, 0, 0, 0}}, 1.5L},
       88.5L,
       88.5L},
      {"third judge sums to 2^-30",
       {All(1), {All(5), All(6), {0, 0, 0x1p-30L, 0, 0, 0, 0, 0}}, 1.5L},
       88 + 0x1p-30L,
       88 + 0x1p-30L},
      {"build not judged", {All(0), {All(5), All(6), All(0)}, 1.5L}, 0, 0},
      {"build not judged, negative marks", {All(0), {All(-5), All(6), All(-7)}, 3}, 0, 0},
      // Summed first, multiplied once: 2.5 * (7 + 8 + 9).
      {"one coefficient of 2.5",
       {{2.5L, 0, 0, 0, 0, 0, 0, 0}, {All(7), All(8), All(9)}, 1.5L},
       60,
       60},
      {"negative factor", {All(1), {All(1), All(2), All(0)}, -0.5L}, 24, -12},
  };
  for (const Case& c : cases) {
    const BuildResult result = Compute(c.in);
    EXPECT_TRUE(result.stored) << c.what;
    EXPECT_EQ(result.unscaled, c.unscaled) << c.what;
    EXPECT_EQ(result.score, c.score) << c.what;
  }
}

// The running sum is stored as a Score after every item, so the rounding of
// an early item carries into the next one.
TEST(BuildScoringTest, RunningSumIsRoundedAfterEveryItem) {
  {
    // 1, then 1 + 2^-40 rounds up to 1 + 2^-39, then 1 + 2^-39 + 2^-40 rounds
    // up again to 1 + 2^-38. Summed in extended precision throughout and
    // stored once it would be 1 + 2^-39.
    const BuildInput in{{1, 0x1p-40L, 0x1p-40L, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, 1.0L + 0x1p-38L);
    EXPECT_EQ(result.score, 1.0L + 0x1p-38L);
  }
  {
    // Coefficients and marks as read from a file in tenths, every one of them
    // rounded to 40 bits. Summed in extended precision throughout, the result
    // would be 0x1.cb947ae148p7 (229.79000000003725).
    const BuildInput in{{2.2L, 1.8L, 2.9L, 1.5L, 1.9L, 2.3L, 1.9L, 1.6L},
                        {{{3.9L, 3.2L, 2.4L, 9, 3.2L, 1.1L, 7.4L, 3.9L},
                          {6.8L, 6.4L, 4.4L, 9.4L, 5.8L, 3.7L, 7.8L, 1},
                          {1.6L, 6.6L, 5.4L, 2.2L, 9.7L, 4.4L, 2, 6.3L}}},
                        1.1L};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, 0x1.cb947ae146p7L) << std::hexfloat << result.unscaled;
    EXPECT_EQ(result.score, 0x1.cb947ae146p7L);
  }
  {
    // The same without the third judge: 153 exactly, then times the stored
    // 1.1 (0x1.199999999ap0), rounded to a Score.
    const BuildInput in{{2.2L, 1.8L, 2.9L, 1.5L, 1.9L, 2.3L, 1.9L, 1.6L},
                        {{{3.9L, 3.2L, 2.4L, 9, 3.2L, 1.1L, 7.4L, 3.9L},
                          {6.8L, 6.4L, 4.4L, 9.4L, 5.8L, 3.7L, 7.8L, 1},
                          All(0)}},
                        1.1L};
    const BuildResult result = Compute(in);
    EXPECT_EQ(result.unscaled, 153);
    EXPECT_EQ(result.score, 0x1.509999999ap7L) << std::hexfloat << result.score;
  }
}

TEST(BuildScoringTest, MarksOfAnItemAreAddedJudgeOneAndTwoFirst) {
  // 1 + (2^-40 - 2^-64) is a tie in extended precision and goes to the even
  // 1 + 2^-40, and so does adding -2^-64 to that; stored, 1 + 2^-40 rounds
  // up. Adding the third judge's mark first would give 1 + 2^-40 - 2^-63,
  // which is stored as 1.
  const BuildInput in{{1, 0, 0, 0, 0, 0, 0, 0},
                      {{{1, 0, 0, 0, 0, 0, 0, 0},
                        {0x1p-40L - 0x1p-64L, 0, 0, 0, 0, 0, 0, 0},
                        {-0x1p-64L, 0, 0, 0, 0, 0, 0, 0}}},
                      1};
  EXPECT_EQ(Compute(in).unscaled, 1.0L + 0x1p-39L);
}

TEST(BuildScoringTest, ZeroIsStoredWithoutSign) {
  // The third judge's negative sum lets the factor apply, and a 0 build sum
  // times a negative factor is -0 in extended precision; stored it is plain 0.
  const BuildInput in{All(0), {All(-1), All(-2), All(-3)}, -2};
  const BuildResult result = Compute(in);
  EXPECT_FALSE(std::signbit(result.unscaled));
  EXPECT_FALSE(std::signbit(result.score));
}

TEST(BuildScoringTest, SumTooLargeForAScoreIsRefused) {
  struct Case {
    const char* what;
    BuildInput in;
  } cases[] = {
      {"one item reaches 2^127", {{0x1p126L, 0, 0, 0, 0, 0, 0, 0}, {All(1), All(1), All(0)}, 1}},
      {"the running sum reaches 2^127",
       {{0x1p126L, 0x1p126L, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1}},
      // The largest Score plus half its last place rounds up to 2^127.
      {"the rounding reaches 2^127",
       {{0x1p126L * (2.0L - 0x1p-39L), 0x1p86L, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1}},
      {"the factor reaches 2^127", {{0x1p125L, 0, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 4}},
      {"negative, the factor reaches -2^127",
       {{0x1p125L, 0, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, -4}},
      {"the third judge's sum reaches 2^127",
       {All(0), {All(0), All(0), {0x1p126L, 0x1p126L, 0, 0, 0, 0, 0, 0}}, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Compute(c.in).stored) << c.what;
  }
  // Just below: the largest Score itself is stored.
  const BuildInput largest{
      {0x1p126L * (2.0L - 0x1p-39L), 0x1p85L, 0, 0, 0, 0, 0, 0}, {All(1), All(0), All(0)}, 1};
  const BuildResult result = Compute(largest);
  EXPECT_TRUE(result.stored);
  EXPECT_EQ(result.unscaled, 0x1p126L * (2.0L - 0x1p-39L));
}

}  // namespace
}  // namespace q7r
