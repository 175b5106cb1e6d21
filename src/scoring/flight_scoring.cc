/*
 * Each round's items are added up through AddItem, and the sum is scaled only once it is complete,
 * so both the unscaled and the scaled value stay in the entry. The final score is then chosen from
 * the scaled round scores.
 */
#include "scoring/flight_scoring.h"

#include "scoring/item_sum.h"

namespace q7r {

namespace {

Score BetterOfTwo(Score r1, Score r2) { return r1 < r2 ? r2 : r1; }

// The two highest of three round scores; which of equal rounds is left out
// does not change their sum.
std::optional<Score> MeanOfBestTwo(Score r1, Score r2, Score r3) {
  Score first;
  Score second;
  // For 7, 9 and 8 the first branch takes 9, then the larger of 7 and 8; the mean is 17 / 2 = 8.5.
  if (r1 < r2) {
    first = r2;
    second = r1 < r3 ? r3 : r1;
  } else {
    first = r1;
    second = r2 < r3 ? r3 : r2;
  }
  // The sum itself has to fit a Score, so two huge rounds can fail here although their mean would
  // fit.
  const auto both = Score::Store(first.Load() + second.Load());
  if (!both) return std::nullopt;
  return Score::Store(both->Load() / Extended(2));
}

}  // namespace

bool ComputeFlightScore(const CoefficientSet& coefficients, const CurrentMarks& marks,
                        std::int16_t roundCount, ParticipantEntry& entry) {
  for (int round = 1; round <= kRounds; ++round) {
    const auto& roundMarks = marks.flightMarks[round];
    Score sum;
    for (int item = 1; item <= kFlightItems; ++item) {
      const auto next =
          AddItem(sum, coefficients.flightCoefficients[item],
                  MarkSum(roundMarks[1][item], roundMarks[2][item], roundMarks[3][item]));
      if (!next) return false;
      sum = *next;
    }
    entry.flightRoundSum[round] = sum;
    const auto score = Score::Store(sum.Load() * coefficients.flightFactor.Load());
    if (!score) return false;
    entry.flightRoundScore[round] = *score;
  }
  const Score r1 = entry.flightRoundScore[1];
  const Score r2 = entry.flightRoundScore[2];
  const Score r3 = entry.flightRoundScore[3];
  // A count below 1 also ends up here, and one above 3 counts as three rounds.
  if (roundCount <= 1) {
    entry.flightScore = r1;
  } else if (roundCount == 2) {
    entry.flightScore = BetterOfTwo(r1, r2);
  } else {
    const auto mean = MeanOfBestTwo(r1, r2, r3);
    if (!mean) return false;
    entry.flightScore = *mean;
  }
  return true;
}

}  // namespace q7r
