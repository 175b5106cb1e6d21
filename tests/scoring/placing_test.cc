#include "scoring/placing.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "scoring/total_score.h"
#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using testing::Exact;
using testing::Number;

TEST(TotalScoreTest, FlightPlusBuild) {
  struct Case {
    Number build, flight, total;
  } cases[] = {
      {132, 21, 153},
      {0, -2, -2},
      {"-1.5", "1.5", 0},
      // Added in extended precision and rounded when stored: 1 + 2^-40 has
      // its first dropped bit set and rounds up.
      {1, Exact(1, -40), Exact((std::int64_t{1} << 39) + 1, -39)},
      {1, Exact(1, -41), 1},
  };
  for (const Case& c : cases) {
    ParticipantEntry entry;
    entry.buildScore = S(c.build);
    entry.buildScoreUnscaled = S(1000);  // the unfactored build score does not count
    entry.flightScore = S(c.flight);
    ASSERT_TRUE(ComputeTotalScore(entry));
    EXPECT_EQ(Number(entry.totalScore.Load()), c.total) << c.build << " + " << c.flight;
  }
}

TEST(TotalScoreTest, TotalTooLargeForAScoreIsRefused) {
  ParticipantEntry entry;
  entry.buildScore = S(Exact(1, 126));
  entry.flightScore = S(Exact(1, 126));
  EXPECT_FALSE(ComputeTotalScore(entry));
  entry.flightScore = S(-Exact(1, 126));
  entry.buildScore = S(-Exact(1, 126));
  EXPECT_FALSE(ComputeTotalScore(entry));
  entry.buildScore = S(Exact(1, 126));
  EXPECT_TRUE(ComputeTotalScore(entry));
  EXPECT_EQ(entry.totalScore.Load(), Extended(0));
}

// Participants 1..n given as (total, flight); the places in participant order.
std::vector<int> Places(const std::vector<std::pair<Number, Number>>& scores) {
  ParticipantTable table;
  for (int q = 1; q <= kMaxParticipants; ++q) table[q].place = -7;
  int q = 0;
  for (const auto& [total, flight] : scores) {
    ++q;
    table[q].totalScore = S(total);
    table[q].flightScore = S(flight);
    // The build score decides no tie by itself.
    table[q].buildScore = S(1000 - q);
  }
  AssignPlaces(table, static_cast<std::int16_t>(scores.size()));
  std::vector<int> places;
  for (int k = 1; k <= q; ++k) places.push_back(table[k].place);
  // Entries beyond the participant count are not touched.
  for (int k = q + 1; k <= kMaxParticipants; ++k) EXPECT_EQ(table[k].place, -7) << k;
  return places;
}

TEST(PlacingTest, RanksByTotalThenFlightThenNumber) {
  struct Case {
    const char* what;
    std::vector<std::pair<Number, Number>> scores;
    std::vector<int> places;
  } cases[] = {
      {"no participants", {}, {}},
      {"one participant, whatever its scores", {{-40, -50}}, {1}},
      {"by total", {{120, 0}, {150, 0}, {130, 0}}, {3, 1, 2}},
      {"equal totals, flight decides", {{100, 30}, {100, 40}}, {2, 1}},
      {"equal totals, flight decides the other way", {{100, 40}, {100, 30}}, {1, 2}},
      {"total and flight equal, number decides", {{50, 10}, {50, 10}, {50, 10}}, {1, 2, 3}},
      {"3 and 5 tied behind 4", {{10, 0}, {20, 0}, {70, 5}, {80, 5}, {70, 5}}, {5, 4, 2, 1, 3}},
      {"negative totals below 0 and positive ones",
       {{-1, 0}, {0, 0}, {2, 0}, {-3, 0}},
       {3, 2, 1, 4}},
      // The flight score decides only among equal totals.
      {"a higher flight score does not beat a higher total", {{60, 50}, {61, 0}}, {2, 1}},
      // Totals that print alike (one decimal) but differ are no tie.
      {"exact comparison", {{"10.01", 9}, {"10.02", 1}}, {2, 1}},
      {"flight ties on a lower total only", {{5, 5}, {9, 1}, {5, 6}, {9, 1}}, {4, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Places(c.scores), c.places) << c.what;
  }
}

TEST(PlacingTest, BuildOnlyAndFlightOnlyModes) {
  {
    // Build only: every flight score is 0, so the totals are the build scores
    // and equal totals go by participant number.
    ParticipantTable table;
    const Number builds[] = {80, 95, 80, 95};
    for (int q = 1; q <= 4; ++q) {
      table[q].buildScore = S(builds[q - 1]);
      ASSERT_TRUE(ComputeTotalScore(table[q]));
    }
    AssignPlaces(table, 4);
    EXPECT_EQ(table[1].place, 3);
    EXPECT_EQ(table[2].place, 1);
    EXPECT_EQ(table[3].place, 4);
    EXPECT_EQ(table[4].place, 2);
  }
  {
    // Flight only: every build score is 0, equal totals come with equal
    // flight scores and go by participant number.
    ParticipantTable table;
    const Number flights[] = {"33.5", "33.5", 40, -1};
    for (int q = 1; q <= 4; ++q) {
      table[q].flightScore = S(flights[q - 1]);
      ASSERT_TRUE(ComputeTotalScore(table[q]));
    }
    AssignPlaces(table, 4);
    EXPECT_EQ(table[1].place, 2);
    EXPECT_EQ(table[2].place, 3);
    EXPECT_EQ(table[3].place, 1);
    EXPECT_EQ(table[4].place, 4);
  }
}

TEST(PlacingTest, NinetyNineParticipantsGetEveryPlaceOnce) {
  ParticipantTable table;
  for (int q = 1; q <= kMaxParticipants; ++q) {
    // Many ties on total, some broken by flight, the rest by number.
    table[q].totalScore = S(q % 7);
    table[q].flightScore = S(q % 3);
  }
  AssignPlaces(table, kMaxParticipants);
  std::vector<int> seen(kMaxParticipants + 1, 0);
  for (int q = 1; q <= kMaxParticipants; ++q) {
    ASSERT_GE(table[q].place, 1);
    ASSERT_LE(table[q].place, kMaxParticipants);
    ++seen[static_cast<std::size_t>(table[q].place)];
  }
  for (int p = 1; p <= kMaxParticipants; ++p) EXPECT_EQ(seen[static_cast<std::size_t>(p)], 1) << p;
  // Total 6 with flight 2 is best, and 20 is the lowest such number.
  EXPECT_EQ(table[20].place, 1);
}

}  // namespace
}  // namespace q7r
