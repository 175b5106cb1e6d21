/*
 * Checks how the marks of three judges are compared with their median, and how the resulting
 * figures are turned into text. One group of tests runs the example competition through the full
 * evaluation on a fake platform and hands its data and marks to CompareJudges; the other fills the
 * tables directly to reach marks the example lacks. Sums, medians and deviations are whole numbers
 * of half points, so 7.5 points is 15, and division into points comes last, in the text functions.
 * Judges, participants and items are counted from 1 in the mark tables, while the pilot and row
 * lists of a comparison start at 0.
 */
#include "judges/judge_comparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "support/fake_platform.h"
#include "support/scores.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::S;

// The example competition's files, name -> bytes.
std::map<std::string, std::string> ExampleFiles() {
  // The files are read in binary mode so that carriage returns and non-ASCII bytes reach the fake
  // platform unchanged. The directory gives its entries in no fixed order; the map's key, the bare
  // file name without its folder, makes the result independent of that.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// A mark for a participant file: "7", "7.5", "-1".
std::string MarkText(double halves) {
  // The default stream format drops trailing zeros, so 14 half points become "7" and 15 become
  // "7.5", the way marks stand in a participant file.
  std::ostringstream text;
  text << halves / 2;
  return text.str();
}

// The participant file with every flight line's marks rewritten: judges 1
// and 3 give judge 1's mark, judge 2 that mark plus 2 points. The labels
// and everything else stay byte for byte.
std::string JudgeTwoHigherInFlight(const std::string& file) {
  std::string out;
  std::istringstream in(file);
  std::string line;
  // The first dashed line belongs to the build marks and the second to the flight marks, so
  // rewriting begins when the count reaches 2. The limit on flightLines keeps a later line with a
  // colon, behind the last flight item, from being taken for marks.
  int dashes = 0;
  int flightLines = 0;
  // Splitting at the line feed leaves the carriage return at the end of the line. Untouched lines
  // therefore need just the line feed put back, whereas a rewritten line has lost its carriage
  // return and gets a new one.
  while (std::getline(in, line, '\n')) {
    if (line.rfind("---", 0) == 0) ++dashes;
    const std::size_t colon = line.find(':');
    if (dashes == 2 && colon != std::string::npos && flightLines < kFlightItems) {
      ++flightLines;
      std::istringstream marks(line.substr(colon + 1));
      std::vector<double> values;
      for (double value = 0; marks >> value;) values.push_back(value);
      EXPECT_EQ(values.size(), 9U) << line;
      std::string rewritten = line.substr(0, colon + 1);
      // The nine values are three rounds of three judges, so values[round] is judge 1's mark in
      // that round. It is doubled to half points, where 2 points are 4: the marks 7 7 8 become 14,
      // 18, 14 and are written as 7 9 7.
      for (std::size_t round = 0; round + 3 <= values.size(); round += 3) {
        const double judge1 = values[round] * 2;
        rewritten += " " + MarkText(judge1) + " " + MarkText(judge1 + 4) + " " + MarkText(judge1);
      }
      line = rewritten + "\r";
    }
    out += line + "\n";
  }
  return out;
}

// One run with its comparison. When compared is false, fault holds the text that tests print to
// explain why.
struct Evaluated {
  std::unique_ptr<Evaluation> evaluation;
  JudgeComparison comparison;
  std::string fault;
  bool compared = false;
};

// Runs the steps in the order they depend on each other: settings, evaluation, comparison. The
// checks here are EXPECT, not ASSERT, because ASSERT can be used only in functions returning void;
// callers must test compared before they use the figures.
Evaluated Evaluate(const std::map<std::string, std::string>& files, std::string_view mode,
                   std::string_view rounds) {
  FakePlatform platform;
  platform.files = files;
  RunSettings settings;
  EXPECT_TRUE(TakeRunSettings(mode, rounds, settings));
  Evaluated result;
  result.evaluation = EvaluateCompetition(platform, platform, settings);
  EXPECT_TRUE(result.evaluation->coefficientsRead);
  result.compared = CompareJudges(result.evaluation->data, result.evaluation->marks,
                                  result.comparison, result.fault);
  return result;
}

struct Means {
  std::string build;
  std::string flight;
};

// A part without compared marks gives an empty text, not "0.0", since JudgeMeanText returns "" for
// a count of 0. Tests use this to tell a part left out from a judge without deviation.
Means MeansOf(const JudgeComparison& comparison, int judge) {
  const JudgeFigures& f = comparison.judges[judge];
  return {JudgeMeanText(f.buildDeviationSum, f.buildMarks),
          JudgeMeanText(f.flightDeviationSum, f.flightMarks)};
}

// With marks m, m+2, m the median is m, so judges 1 and 3 deviate by 0 and judge 2 by 4 half
// points on each flight item. The rewriting also turns a round of zeros into 0 2 0, which counts
// as flown; that is why the full 12 * 3 rounds are expected here, one more than for the unchanged
// example.
TEST(JudgeComparisonTest, AJudgeTwoPointsAboveTheOthersInFlightIsAtPlusTwo) {
  std::map<std::string, std::string> files = ExampleFiles();
  for (auto& [name, bytes] : files) {
    if (name.rfind("TEILN_", 0) == 0) bytes = JudgeTwoHigherInFlight(bytes);
  }
  const Evaluated run = Evaluate(files, "g", "3");
  ASSERT_TRUE(run.compared) << run.fault;
  ASSERT_EQ(run.comparison.pilots.size(), 12U);
  EXPECT_EQ(MeansOf(run.comparison, 1).flight, "0.0");
  EXPECT_EQ(MeansOf(run.comparison, 2).flight, "+2.0");
  EXPECT_EQ(MeansOf(run.comparison, 3).flight, "0.0");
  for (int judge = 1; judge <= kJudges; ++judge) {
    const JudgeFigures& figures = run.comparison.judges[judge];
    EXPECT_EQ(figures.flightMarks, 12 * 3 * kFlightItems) << judge;
    // Exactly 2 points off is not more than 2.
    EXPECT_EQ(figures.flightFarOff, 0) << judge;
  }
  // The build marks were left as they were: judge 2 is not shifted there.
  EXPECT_NE(MeansOf(run.comparison, 2).build, "+2.0");
}

TEST(JudgeComparisonTest, TheExamplesJudgeThreeWithoutBuildMarksIsNoDeviation) {
  const Evaluated run = Evaluate(ExampleFiles(), "g", "3");
  ASSERT_TRUE(run.compared) << run.fault;
  // TEILN_06: judge 3's build marks are all 0, so the run applied the
  // build factor; its build rows are shown but not compared.
  const PilotComparison& pilot = run.comparison.pilots[5];
  EXPECT_EQ(pilot.participant, 6);
  EXPECT_TRUE(pilot.withoutJudge3Build);
  ASSERT_EQ(pilot.build.size(), static_cast<std::size_t>(kBuildItems));
  for (const MarkRow& row : pilot.build) EXPECT_FALSE(row.compared) << row.item;
  EXPECT_TRUE(pilot.flight[0].rows[0].compared);
  EXPECT_EQ(run.comparison.judges[3].pilotsWithoutBuildMarks, std::vector<int>{6});
  EXPECT_TRUE(run.comparison.judges[1].pilotsWithoutBuildMarks.empty());
  // Leaving out participant 6 lowers the count of judges 1 and 2 as well as judge 3's: 11
  // participants remain for each of them, giving 11 * 8 = 88 build marks.
  for (int judge = 1; judge <= kJudges; ++judge) {
    EXPECT_EQ(run.comparison.judges[judge].buildMarks, 11 * kBuildItems) << judge;
  }
  for (const PilotComparison& other : run.comparison.pilots) {
    EXPECT_EQ(other.withoutJudge3Build, other.participant == 6) << other.participant;
  }
}

TEST(JudgeComparisonTest, TheExamplesRoundNotFlownIsLeftOut) {
  const Evaluated run = Evaluate(ExampleFiles(), "f", "3");
  ASSERT_TRUE(run.compared) << run.fault;
  // TEILN_08 did not fly round 2: all its marks there are 0.
  const PilotComparison& pilot = run.comparison.pilots[7];
  ASSERT_EQ(pilot.flight.size(), 3U);
  EXPECT_TRUE(pilot.flight[0].flown);
  EXPECT_FALSE(pilot.flight[1].flown);
  EXPECT_FALSE(pilot.flight[1].rows[0].compared);
  EXPECT_TRUE(pilot.flight[2].flown);
  EXPECT_TRUE(pilot.build.empty());
  // One of the 36 rounds drops out for all three judges, so 35 * 13 = 455 flight marks remain.
  // Mode "f" compares no build marks, hence the empty build list and the count of 0.
  for (int judge = 1; judge <= kJudges; ++judge) {
    EXPECT_EQ(run.comparison.judges[judge].flightMarks, (12 * 3 - 1) * kFlightItems) << judge;
    EXPECT_EQ(run.comparison.judges[judge].buildMarks, 0) << judge;
  }
}

// TEILN_01 of the example alone, its figures worked by hand from the file:
//   build (median, then the deviations of judges 1 2 3):
//     Seitenansicht 8 8 7: 8; 0 0 -1      Vorderansicht 6.5 7.5 6.5: 6.5; 0 +1 0
//     Draufsicht 7.5 7 6.5: 7; +.5 0 -.5   Farbgebung 7 6.5 6.5: 6.5; +.5 0 0
//     Kennzeichen 7 7 6.5: 7; 0 0 -.5      Oberfläche 7.5 8 6.5: 7.5; 0 +.5 -1
//     Bauausführung 6.5 7 7: 7; -.5 0 0    Äußere Details 8 7 6.5: 7; +1 0 -.5
//   sums +1.5 +1.5 -3.5 over 8 marks: +0.1875 +0.1875 -0.4375.
//   flight round 1: sums -0.5 -1.0 -0.5 over 13 marks: -0.038 -0.077 -0.038,
//   the first and last rounding to 0.0 from below.
TEST(JudgeComparisonTest, OnePilotsFiguresWorkedByHand) {
  std::map<std::string, std::string> all = ExampleFiles();
  // With a single participant file the totals are this pilot's own. The coefficient file has to
  // stay, because Evaluate expects the coefficients to have been read.
  const std::map<std::string, std::string> files = {{"koeff.dat", all["koeff.dat"]},
                                                    {"TEILN_01.dat", all["TEILN_01.dat"]}};
  struct Case {
    const char* mode;
    const char* rounds;
    // Indexed from 0, so judge n is found at n - 1.
    Means expected[kJudges];
    int buildMarks;
    int flightMarks;
  };
  const Case cases[] = {
      {"b", "3", {{"+0.2", ""}, {"+0.2", ""}, {"-0.4", ""}}, 8, 0},
      {"f", "1", {{"", "0.0"}, {"", "-0.1"}, {"", "0.0"}}, 0, 13},
      // Round count 0: the flight score is round 1's, and so is the comparison.
      {"F", "0", {{"", "0.0"}, {"", "-0.1"}, {"", "0.0"}}, 0, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.rounds);
    const Evaluated run = Evaluate(files, c.mode, c.rounds);
    ASSERT_TRUE(run.compared) << run.fault;
    for (int judge = 1; judge <= kJudges; ++judge) {
      EXPECT_EQ(MeansOf(run.comparison, judge).build, c.expected[judge - 1].build) << judge;
      EXPECT_EQ(MeansOf(run.comparison, judge).flight, c.expected[judge - 1].flight) << judge;
      EXPECT_EQ(run.comparison.judges[judge].buildMarks, c.buildMarks);
      EXPECT_EQ(run.comparison.judges[judge].flightMarks, c.flightMarks);
    }
  }
  const Evaluated build = Evaluate(files, "b", "3");
  const MarkRow& row = build.comparison.pilots[0].build[7];  // Äußere Details 8 7 6.5
  // In half points the marks are 16, 14 and 13. The median is 14, which puts judge 1 at +2 and
  // judge 3 at -1, that is +1 and -0.5 points.
  EXPECT_EQ(row.median, 14);
  EXPECT_EQ(row.Deviation(1), 2);
  EXPECT_EQ(row.Deviation(3), -1);
  EXPECT_TRUE(build.comparison.pilots[0].flight.empty());
}

// One participant with the given marks for judges 1, 2, 3 on every flight
// item of round 1, and build marks from all three.
struct MadeCompetition {
  std::unique_ptr<CompetitionData> data = std::make_unique<CompetitionData>();
  std::unique_ptr<MarksTable> marks = std::make_unique<MarksTable>();

  MadeCompetition() {
    // Both parts are switched on with one round. Giving each judge a 7 everywhere makes the
    // deviations 0 at first, so whatever a test counts comes from the marks it changes itself.
    data->settings = {true, true, 1};
    data->participantCount = 1;
    for (int judge = 1; judge <= kJudges; ++judge) {
      for (int item = 1; item <= kBuildItems; ++item) {
        (*marks)[1].marks.buildMarks[judge][item] = S(7);
      }
      for (int item = 1; item <= kFlightItems; ++item) {
        (*marks)[1].marks.flightMarks[1][judge][item] = S(7);
      }
    }
  }
  // Replaces the three marks of one flight item in round 1; the remaining items keep their 7s and
  // still count as compared marks.
  void Flight(int item, const char* judge1, const char* judge2, const char* judge3) {
    (*marks)[1].marks.flightMarks[1][1][item] = S(judge1);
    (*marks)[1].marks.flightMarks[1][2][item] = S(judge2);
    (*marks)[1].marks.flightMarks[1][3][item] = S(judge3);
  }
};

TEST(JudgeComparisonTest, MarksMoreThanTwoPointsFromTheMedianAreCounted) {
  MadeCompetition made;
  made.Flight(1, "7", "9.5", "7");                    // judge 2 +2.5: counted
  made.Flight(2, "7", "9", "7");                      // judge 2 +2: not more than 2
  made.Flight(3, "4.5", "7", "7");                    // judge 1 -2.5: counted
  made.Flight(4, "2", "7", "10");                     // median 7: judge 1 -5, judge 3 +3
  made.Flight(5, "0", "0", "10");                     // median 0: judge 3 +10
  (*made.marks)[1].marks.buildMarks[2][1] = S("10");  // median 7: +3
  JudgeComparison comparison;
  std::string fault;
  ASSERT_TRUE(CompareJudges(*made.data, *made.marks, comparison, fault)) << fault;
  // Judge 1 is counted for items 3 and 4, judge 2 for item 1, and judge 3 for items 4 and 5. Item
  // 5 shows that two marks of 0 make a valid median of 0 as long as the round as a whole was
  // flown.
  EXPECT_EQ(comparison.judges[1].flightFarOff, 2);
  EXPECT_EQ(comparison.judges[2].flightFarOff, 1);
  EXPECT_EQ(comparison.judges[3].flightFarOff, 2);
  EXPECT_EQ(comparison.judges[2].buildFarOff, 1);
  EXPECT_EQ(comparison.judges[1].buildFarOff, 0);
  // Judge 1: -2.5 - 5 = -7.5 points over 13 marks, -0.577.
  EXPECT_EQ(
      JudgeMeanText(comparison.judges[1].flightDeviationSum, comparison.judges[1].flightMarks),
      "-0.6");
}

TEST(JudgeComparisonTest, AMarkThatIsNoHalfPointStopsTheReportWithItsPlace) {
  struct Case {
    const char* mark;
    const char* shown;
  };
  // 7.25 would be 14.5 half points and 7.3 would be 14.6, so neither fits the whole-number
  // arithmetic. 1E12 has no such fraction but is refused too.
  for (const Case c : {Case{"7.25", "7.25"}, Case{"7.3", "7.30"}, Case{"1E12", "1.00E+0012"}}) {
    SCOPED_TRACE(c.mark);
    MadeCompetition made;
    // The odd mark goes to participant 2, behind a participant with valid marks, so the message
    // has to name the right file as well as the judge, round and item. The label begins with a
    // blank, yet the expected text has just one blank after the comma.
    made.data->participantCount = 2;
    (*made.marks)[2] = (*made.marks)[1];
    (*made.marks)[2].labels.flightItemLabels[4].Assign(" Achterkreis");
    (*made.marks)[2].marks.flightMarks[1][2][4] = S(c.mark);
    JudgeComparison comparison;
    std::string fault;
    EXPECT_FALSE(CompareJudges(*made.data, *made.marks, comparison, fault));
    EXPECT_NE(fault.find("TEILN_02.dat"), std::string::npos) << fault;
    EXPECT_NE(fault.find("Punktrichter 2 (1. Durchgang, Achterkreis)"), std::string::npos) << fault;
  }
  // Negative and large half points are marks like any other.
  MadeCompetition made;
  // In half points these are -3, -2 and 2001. The median is -2, and judge 3 deviates by 2001 -
  // (-2) = 2003.
  made.Flight(1, "-1.5", "-1", "1000.5");
  JudgeComparison comparison;
  std::string fault;
  ASSERT_TRUE(CompareJudges(*made.data, *made.marks, comparison, fault)) << fault;
  EXPECT_EQ(comparison.pilots[0].flight[0].rows[0].median, -2);
  EXPECT_EQ(comparison.pilots[0].flight[0].rows[0].Deviation(3), 2003);
}

TEST(JudgeComparisonTest, JudgeThreeWithoutBuildMarksFollowsTheRunsRule) {
  struct Case {
    const char* judge3Item1;
    const char* judge3Item2;
    bool without;
  };
  // The run applies the build factor when judge 3's build marks sum to 0
  // or less; a single 0 among other marks is a mark.
  const Case cases[] = {
      {"0", "0", true},
      {"1", "-1", true},
      {"-0.5", "0", true},
      {"0.5", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.judge3Item1) + " " + c.judge3Item2);
    MadeCompetition made;
    // Clearing judge 3's marks first leaves items 1 and 2 alone to decide the sum: 1 and -1 cancel
    // to 0 and count as no marks, while 0.5 and 0 sum to more than 0. In that last case the zeros
    // are compared like other marks, so judge 1 keeps all 8.
    for (int item = 1; item <= kBuildItems; ++item) {
      (*made.marks)[1].marks.buildMarks[3][item] = S(0);
    }
    (*made.marks)[1].marks.buildMarks[3][1] = S(c.judge3Item1);
    (*made.marks)[1].marks.buildMarks[3][2] = S(c.judge3Item2);
    JudgeComparison comparison;
    std::string fault;
    ASSERT_TRUE(CompareJudges(*made.data, *made.marks, comparison, fault)) << fault;
    EXPECT_EQ(comparison.pilots[0].withoutJudge3Build, c.without);
    EXPECT_EQ(comparison.judges[1].buildMarks, c.without ? 0 : kBuildItems);
    EXPECT_EQ(comparison.judges[3].pilotsWithoutBuildMarks.size(), c.without ? 1U : 0U);
  }
}

TEST(JudgeComparisonTest, FiguresAsTextRoundedOnce) {
  struct Case {
    std::int64_t sum;  // half points
    int count;
    const char* text;
  };
  // The mean in points is sum / (2 * count), rounded to one decimal with halves going away from
  // zero: 1 over 10 is 0.05 and gives "+0.1". Rounding must happen once: 29 over 97 is 0.1495,
  // which would pass through 0.15 to 0.2 if rounded in two steps. A result that rounds to zero
  // carries no sign, as with -1 over 13.
  const Case cases[] = {
      {40, 10, "+2.0"},  {0, 5, "0.0"},     {3, 8, "+0.2"},        {-7, 8, "-0.4"},
      {-1, 13, "0.0"},   {-2, 13, "-0.1"},  {1, 10, "+0.1"},       {-1, 10, "-0.1"},
      {3, 20, "+0.1"},   {1, 20, "0.0"},    {-1, 20, "0.0"},       {29, 97, "+0.1"},
      {-29, 97, "-0.1"}, {199, 2, "+49.8"}, {-4000, 1, "-2000.0"}, {5, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeMeanText(c.sum, c.count), c.text) << c.sum << "/" << c.count;
  }
  // Both functions keep one decimal even for whole points. -1 checks that the minus sign survives
  // when the whole part is 0. DeviationText adds a plus sign to positive values and leaves zero
  // without a sign.
  EXPECT_EQ(HalfPointsText(15), "7.5");
  EXPECT_EQ(HalfPointsText(14), "7.0");
  EXPECT_EQ(HalfPointsText(-1), "-0.5");
  EXPECT_EQ(DeviationText(-3), "-1.5");
  EXPECT_EQ(DeviationText(1), "+0.5");
  EXPECT_EQ(DeviationText(0), "0.0");
}

}  // namespace
}  // namespace q7r
