#include "scoring/total_score.h"

namespace q7r {

bool ComputeTotalScore(ParticipantEntry& entry) {
  const auto total = Score::Store(entry.flightScore.Load() + entry.buildScore.Load());
  if (!total) return false;
  entry.totalScore = *total;
  return true;
}

}  // namespace q7r
