/*
 * Checks the arithmetic and the ranking behind a series on standings made up in the tests, without
 * files. PointsFor and TenthsOfPrintedScore are tried value by value; BuildSeriesTable gets small
 * lists, some of them through Table, which lets a case state the points it wants and finds the
 * places that earn them. Points and totals come out in tenths, while the place table is given in
 * whole points.
 */
#include "series/series_table.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace q7r {
namespace {

TEST(SeriesPointsTest, PerMilleOfTheWinnersPrintedTotalRoundedOnce) {
  SeriesDefinition definition;
  definition.rule = PointsRule::kPerMille;
  struct Case {
    std::int64_t total, winner, points;
  };
  const Case cases[] = {
      {24283, 24283, 10000},                   // the winner: 1000.0
      {22570, 24283, 9295},                    // 929.457... -> 929.5
      {11468, 11600, 9886},                    // 988.620... -> 988.6
      {1, 32, 313},                            // 31.25 exactly: a half goes up
      {1, 48, 208},                            // 20.833...
      {0, 24283, 0},         {-33, 24283, 0},  // a negative total earns nothing
      {500, 0, 0},                             // nor anything when the winner has no points
      {500, -10, 0},
  };
  for (const Case& c : cases) {
    // The place is 5 even for the winner, as this rule goes by the totals alone. 22570 * 10000 /
    // 24283 = 9294.57 gives 9295 tenths, and 10000 / 32 = 312.5 gives 313.
    EXPECT_EQ(PointsFor(definition, 5, c.total, c.winner), c.points)
        << c.total << " of " << c.winner;
  }
}

TEST(SeriesPointsTest, PlaceTablePointsAndZeroBeyondIt) {
  SeriesDefinition definition;
  definition.rule = PointsRule::kPlaceTable;
  definition.placePoints = {20, 17, 15};
  // Whole points become tenths, 17 to 170; places past the end of the table earn 0.
  const std::map<int, std::int64_t> points = {{1, 200}, {2, 170}, {3, 150}, {4, 0}, {99, 0}};
  for (const auto& [place, tenths] : points) {
    EXPECT_EQ(PointsFor(definition, place, 12345, 99999), tenths) << place;
  }
}

TEST(SeriesPointsTest, PrintedScoresInTenths) {
  // At most one decimal is taken, and nullopt keeps unreadable text apart from a score of 0. In
  // "-0.5" the sign has to survive a whole part of 0.
  const std::map<std::string, std::optional<std::int64_t>> cases = {
      {"1184.3", 11843},   {"-0.5", -5},          {"-0.0", 0},
      {"12", 120},         {"2428.3", 24283},     {"1.50000000000000000E+0036", std::nullopt},
      {"", std::nullopt},  {"1.", std::nullopt},  {"1.25", std::nullopt},
      {"-", std::nullopt}, {"1 2", std::nullopt}, {"1234567890123.4", std::nullopt},
  };
  for (const auto& [text, tenths] : cases) EXPECT_EQ(TenthsOfPrintedScore(text), tenths) << text;
}

// Points by place, so that a case can give each pilot the points it wants:
// 20 for place 1, 18 for place 2, ...
constexpr int kTable[] = {20, 18, 17, 15, 12, 10, 5};

// Inverts kTable, which works because its values differ: 15 stands at index 3 and gives place 4.
// Other points note a failure and give 0.
int PlaceOf(int points) {
  for (int i = 0; i < static_cast<int>(std::size(kTable)); ++i) {
    if (kTable[i] == points) return i + 1;
  }
  ADD_FAILURE() << "no place gives " << points;
  return 0;
}

// Pilots by name with their points per competition, 0 for not flown.
SeriesTable Table(const std::vector<std::pair<std::string, std::vector<int>>>& pilots,
                  int counted) {
  // BuildSeriesTable turns the places back into points by the same table, so 15 goes in as place 4
  // and comes out as 150 tenths. The first pilot's vector sets the number of competitions; the
  // others must not be longer.
  SeriesDefinition definition;
  definition.rule = PointsRule::kPlaceTable;
  definition.placePoints.assign(std::begin(kTable), std::end(kTable));
  definition.counted = counted;
  std::vector<Standing> standings(pilots.front().second.size());
  for (const auto& [name, points] : pilots) {
    for (std::size_t c = 0; c < points.size(); ++c) {
      // Leaving the pilot out of the list is what makes a competition unflown.
      if (points[c] > 0) standings[c].push_back({name, "MFC", PlaceOf(points[c]), 1000});
    }
  }
  return BuildSeriesTable(definition, standings);
}

struct TieCase {
  const char* what;
  std::vector<int> a;
  std::vector<int> b;
  std::string first;            // who is above
  std::optional<TieStep> step;  // how their tie was settled, none when totals differ
};

// Without this GoogleTest would print the struct as raw bytes.
void PrintTo(const TieCase& c, std::ostream* out) { *out << c.what; }

class SeriesTieTest : public ::testing::TestWithParam<TieCase> {};

// Two results count in each case. Equal totals give one entry in ties, naming the step that
// settled them, even when the pilots then get different places; differing totals leave it empty.
TEST_P(SeriesTieTest, SettlesEqualTotalsByTheRules) {
  const TieCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const SeriesTable table = Table({{"A", c.a}, {"B", c.b}}, 2);
  ASSERT_EQ(table.pilots.size(), 2U);
  EXPECT_EQ(table.pilots[0].name, c.first);
  if (!c.step) {
    EXPECT_TRUE(table.ties.empty());
    EXPECT_NE(table.pilots[0].total, table.pilots[1].total);
    EXPECT_EQ(table.pilots[1].place, 2);
    return;
  }
  EXPECT_EQ(table.pilots[0].total, table.pilots[1].total);
  ASSERT_EQ(table.ties.size(), 1U);
  EXPECT_EQ(table.ties[0].step, *c.step);
  const bool shared = *c.step == TieStep::kShared;
  EXPECT_EQ(table.pilots[1].place, shared ? 1 : 2);
  EXPECT_EQ(table.pilots[0].sharedPlace, shared);
  EXPECT_EQ(table.pilots[1].sharedPlace, shared);
}

// In the first case B has 37 against 35, though A's dropped 12 beats 5. In the others both have
// 35: a dropped 12 beats 10, 5 beats no result, a best result of 20 beats 18 after equal dropped
// ones, and the last pair has the same results in another order.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeriesTieTest,
    ::testing::Values(
        TieCase{"the higher total", {20, 15, 12}, {20, 17, 5}, "B", std::nullopt},
        TieCase{
            "a better dropped result", {18, 17, 10}, {20, 15, 12}, "B", TieStep::kDroppedResult},
        TieCase{"a dropped result against none",
                {20, 15, 0},
                {20, 15, 5},
                "B",
                TieStep::kDroppedResult},
        TieCase{"the same dropped result, a better best result",
                {18, 17, 10},
                {20, 15, 10},
                "B",
                TieStep::kBestResult},
        TieCase{"equal after every rule", {20, 15, 10}, {15, 10, 20}, "A", TieStep::kShared}),
    [](const auto& caseInfo) { return "Case" + std::to_string(caseInfo.index); });

TEST(SeriesTableTest, DropsAllButTheBestResultsTheLaterOfEqualOnesFirst) {
  // 20 and the first 15 count, which makes 35 points or 350 tenths.
  const SeriesTable table = Table({{"A", {15, 20, 15, 15}}}, 2);
  ASSERT_EQ(table.pilots.size(), 1U);
  const std::vector<SeriesCell>& cells = table.pilots[0].cells;
  EXPECT_FALSE(cells[0].dropped);
  EXPECT_FALSE(cells[1].dropped);
  EXPECT_TRUE(cells[2].dropped);
  EXPECT_TRUE(cells[3].dropped);
  EXPECT_EQ(table.pilots[0].total, 350);
}

TEST(SeriesTableTest, SharedPlacesSkipTheNextPlace) {
  // C and D have 45 points each from the same three results; two pilots on place 1 leave no place
  // 2.
  const SeriesTable table = Table({{"C", {20, 15, 10}}, {"D", {15, 10, 20}}, {"E", {12, 0, 0}}}, 3);
  ASSERT_EQ(table.pilots.size(), 3U);
  EXPECT_EQ(table.pilots[0].place, 1);
  EXPECT_EQ(table.pilots[1].place, 1);
  EXPECT_EQ(table.pilots[2].place, 3);
  EXPECT_FALSE(table.pilots[2].sharedPlace);
}

TEST(SeriesTableTest, ANameTwoPilotsShareIsToldApartByClub) {
  SeriesDefinition definition;
  definition.rule = PointsRule::kPlaceTable;
  definition.placePoints = {20, 18};
  // Names and clubs are compared without regard to case, umlauts included (\x9a and \x81), and the
  // blanks in front are cut off. The first competition's spelling is the one shown.
  const std::vector<Standing> standings = {
      {{" Anna Berg", " MFC Nord", 1, 0}, {" ANNA BERG", " MSV S\x81\x64", 2, 0}},
      {{" Anna Berg", " MSV S\x9a\x44", 1, 0}},
  };
  const SeriesTable table = BuildSeriesTable(definition, standings);
  ASSERT_EQ(table.pilots.size(), 2U);
  const SeriesPilot& sued = table.pilots[0];
  EXPECT_EQ(sued.name, "ANNA BERG");
  EXPECT_EQ(sued.club, "MSV S\x81\x64");
  EXPECT_EQ(sued.cells[0].points, 180);
  EXPECT_EQ(sued.cells[1].points, 200);
  EXPECT_EQ(table.pilots[1].club, "MFC Nord");
  EXPECT_FALSE(table.pilots[1].cells[1].present);
  // The second competition's spelling differs from the name shown.
  ASSERT_EQ(table.matches.size(), 1U);
  EXPECT_EQ(table.matches[0].competition, 1U);
  EXPECT_EQ(table.matches[0].written, "Anna Berg");
  EXPECT_EQ(table.matches[0].shownAs, "ANNA BERG");
}

TEST(SeriesTableTest, AMappedSpellingJoinsThePilotAndIsListed) {
  SeriesDefinition definition;
  definition.rule = PointsRule::kPerMille;
  definition.spellings = {{"J. Gross", "J\x94rg Gro\xE1"}};
  // The mapped spelling is looked up just as loosely: "j.  GROSS" meets "J. Gross" despite the
  // capitals and the second blank.
  const std::vector<Standing> standings = {
      {{"J\x94rg Gro\xE1", "", 1, 2000}},
      {{"j.  GROSS", "", 1, 1500}, {"Eva", "", 2, 750}},
  };
  const SeriesTable table = BuildSeriesTable(definition, standings);
  ASSERT_EQ(table.pilots.size(), 2U);
  EXPECT_EQ(table.pilots[0].name, "J\x94rg Gro\xE1");
  // First in both lists, so 10000 twice; Eva's 750 of 1500 makes 5000.
  EXPECT_EQ(table.pilots[0].total, 20000);
  EXPECT_EQ(table.pilots[1].cells[1].points, 5000);
  ASSERT_EQ(table.matches.size(), 1U);
  EXPECT_EQ(table.matches[0].written, "j.  GROSS");
  EXPECT_TRUE(table.matches[0].throughSpelling);
}

TEST(SeriesTableTest, APilotTwiceInOneListIsAProblemNotATable) {
  SeriesDefinition definition;
  const std::vector<Standing> standings = {
      {{"Eva Roth", "MFC", 1, 100}, {"eva roth", "mfc", 2, 90}},
  };
  const SeriesTable table = BuildSeriesTable(definition, standings);
  EXPECT_TRUE(table.pilots.empty());
  ASSERT_EQ(table.problems.size(), 1U);
  // The name is quoted from the second entry but the club from the first, and the competition is
  // counted from 1, unlike the index in matches.
  EXPECT_EQ(table.problems[0],
            "\"eva roth\" (MFC) steht zweimal in der Ergebnisliste des Wettbewerbs 1");
}

}  // namespace
}  // namespace q7r
