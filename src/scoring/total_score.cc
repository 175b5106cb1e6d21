/*
 * Scores one participant in a fixed order: the total reads the other two scores and so comes last,
 * and && stops at the first failure, leaving later fields untouched.
 */
#include "scoring/total_score.h"

#include "scoring/build_scoring.h"
#include "scoring/flight_scoring.h"

namespace q7r {

bool ComputeTotalScore(ParticipantEntry& entry) {
  const auto total = Score::Store(entry.flightScore.Load() + entry.buildScore.Load());
  if (!total) return false;
  entry.totalScore = *total;
  return true;
}

bool ScoreParticipant(const CompetitionData& data, ParticipantEntry& entry) {
  return ComputeBuildScore(data.coefficients, data.marks, entry) &&
         ComputeFlightScore(data.coefficients, data.marks, data.settings.roundCount, entry) &&
         ComputeTotalScore(entry);
}

}  // namespace q7r
