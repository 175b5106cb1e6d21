// The judges against each other: every mark a judge gave, for each build
// item and each manoeuvre of each round, against the median of the three
// judges' marks for it, and per judge the mean signed deviation over build
// and over flight and the number of marks more than 2 points from the
// median. It reads only what the evaluation of the run has read and changes
// no score.
//
// Marks are whole or half points, so every figure is worked in half points
// as integers (twice the mark): the medians and deviations are exact, and a
// mean is rounded once, when it is shown (JudgeMeanText).
//
// A round whose marks are all 0 from every judge was not flown (the pilot
// did not take off, or the model failed); its zeros say nothing about the
// judges, and it is not compared.
//
// A pilot whose judge 3 gave no build marks (their sum is 0 or less, the
// rule by which the run applies the build factor) has no build medians: a
// median of the two remaining marks would be their mean, both judges would
// be off it by the same amount in opposite directions, and which of them
// was off could not be told. That pilot's build marks are shown but not
// compared, for all three judges, and judge 3 is reported there as having
// given no build marks.
#ifndef Q7R_JUDGES_JUDGE_COMPARISON_H_
#define Q7R_JUDGES_JUDGE_COMPARISON_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/competition_data.h"
#include "model/participant_marks.h"

namespace q7r {

// A mark, a median or a deviation in half points: 7.5 is 15.
using HalfPoints = std::int32_t;

// More than this far from the median a mark counts as far off: 2 points.
constexpr HalfPoints kFarOffHalfPoints = 4;
constexpr bool IsFarOff(HalfPoints deviation) {
  return deviation > kFarOffHalfPoints || deviation < -kFarOffHalfPoints;
}

// The three judges' marks for one build item, or one manoeuvre of a round.
struct MarkRow {
  int item = 0;                            // 1..8 build, 1..13 flight
  std::array<HalfPoints, kJudges> mark{};  // judge j at [j - 1]
  HalfPoints median = 0;                   // only where compared
  bool compared = false;

  HalfPoints Deviation(int judge) const {
    return mark[static_cast<std::size_t>(judge - 1)] - median;
  }
};

struct RoundRows {
  int round = 0;  // 1..3
  // False when every mark of the round is 0 from all three judges: the
  // round was not flown, and its rows are not compared.
  bool flown = true;
  std::vector<MarkRow> rows;
};

struct PilotComparison {
  int participant = 0;  // the number of its file, TEILN_nn
  // Judge 3 gave no build marks: the build rows are not compared.
  bool withoutJudge3Build = false;
  ItemLabels labels;              // the rows' labels, as its sheet shows them
  std::vector<MarkRow> build;     // empty when build is not judged
  std::vector<RoundRows> flight;  // empty when flight is not judged
};

// What one judge's compared marks add up to.
struct JudgeFigures {
  std::int64_t buildDeviationSum = 0;  // half points
  int buildMarks = 0;
  int buildFarOff = 0;
  std::int64_t flightDeviationSum = 0;  // half points
  int flightMarks = 0;
  int flightFarOff = 0;
  // The pilots for whom this judge gave no build marks (only judge 3 can).
  std::vector<int> pilotsWithoutBuildMarks;
};

struct JudgeComparison {
  bool buildJudged = false;
  bool flightJudged = false;
  // The rounds compared: the run's round count, and round 1 when it is 0,
  // as the flight score then takes round 1.
  int rounds = 0;
  std::vector<PilotComparison> pilots;  // participant 1..participantCount
  OneBased<JudgeFigures, kJudges> judges;
};

// Compares the marks of participants 1..data.participantCount for the
// judgings and rounds of data.settings. False when a mark is no whole or
// half point (or beyond any mark's size): fault then names the file, the
// judge, the item and the mark, in German, and comparison is incomplete.
bool CompareJudges(const CompetitionData& data, const MarksTable& marks,
                   JudgeComparison& comparison, std::string& fault);

// A mark in half points as text with one decimal: "7.5", "7.0", "-1.0".
std::string HalfPointsText(HalfPoints value);
// A deviation, with its sign: "+0.5", "-1.0", "0.0".
std::string DeviationText(HalfPoints value);
// The mean of count deviations summing to sum half points, in points
// rounded once to a tenth, halves away from zero, with its sign: "+2.0",
// "-0.3"; "0.0" also for a mean that rounds to zero from below. Empty when
// count is 0.
std::string JudgeMeanText(std::int64_t sum, int count);

}  // namespace q7r

#endif  // Q7R_JUDGES_JUDGE_COMPARISON_H_
