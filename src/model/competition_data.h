// The competition data: the one set of state a run works on. Plain records
// and fixed tables indexed from 1, as the competition counts them (judge 1,
// build item 1, participant 1, ...). Everything starts at 0, empty or false.
#ifndef Q7R_MODEL_COMPETITION_DATA_H_
#define Q7R_MODEL_COMPETITION_DATA_H_

#include <array>
#include <cassert>
#include <cstdint>

#include "model/short_text.h"
#include "numeric/score.h"

namespace q7r {

constexpr int kBuildItems = 8;
constexpr int kFlightItems = 13;
constexpr int kJudges = 3;
constexpr int kRounds = 3;
constexpr int kMaxParticipants = 99;

// A table of N elements indexed 1..N.
template <typename T, int N>
class OneBased {
 public:
  T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return elements_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return elements_[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int size() { return N; }

 private:
  std::array<T, static_cast<std::size_t>(N)> elements_{};
};

struct RunSettings {
  bool judgeBuild = false;
  bool judgeFlight = false;
  std::int16_t roundCount = 0;  // 0..3
};

struct CoefficientSet {
  OneBased<Score, kBuildItems> buildCoefficients;
  OneBased<Score, kFlightItems> flightCoefficients;
  Score buildFactor;
  Score flightFactor;
};

struct ParticipantEntry {
  ShortText name;
  ShortText club;
  ShortText model;
  std::int16_t startNumber = 0;
  std::int16_t channel = 0;
  std::int16_t noise = 0;
  std::int16_t place = 0;
  Score buildScore;
  Score buildScoreUnscaled;
  // The build factor made buildScore: the third judge gave no build marks.
  bool buildFactorApplied = false;
  OneBased<Score, kRounds> flightRoundSum;
  OneBased<Score, kRounds> flightRoundScore;
  Score flightScore;
  Score totalScore;
};

using ParticipantTable = OneBased<ParticipantEntry, kMaxParticipants>;

struct CurrentMarks {
  // buildMarks[judge][item]
  OneBased<OneBased<Score, kBuildItems>, kJudges> buildMarks;
  // flightMarks[round][judge][item]
  OneBased<OneBased<OneBased<Score, kFlightItems>, kJudges>, kRounds> flightMarks;
};

struct ItemLabels {
  OneBased<ShortText, kBuildItems> buildItemLabels;
  OneBased<ShortText, kFlightItems> flightItemLabels;
};

struct CompetitionInfo {
  OneBased<ShortText, 2> titleLines;
  ShortText dateLabel;
};

struct RunClock {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
};

struct CompetitionData {
  RunSettings settings;
  CoefficientSet coefficients;
  ParticipantTable participants;
  std::int16_t participantCount = 0;
  CurrentMarks marks;
  ItemLabels labels;
  CompetitionInfo info;
  RunClock clock;
};

}  // namespace q7r

#endif  // Q7R_MODEL_COMPETITION_DATA_H_
