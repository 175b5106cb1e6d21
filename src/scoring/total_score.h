// The total score: the flight score plus the build score.
#ifndef Q7R_SCORING_TOTAL_SCORE_H_
#define Q7R_SCORING_TOTAL_SCORE_H_

#include "model/competition_data.h"

namespace q7r {

// totalScore := flightScore + buildScore. False when it cannot be stored.
bool ComputeTotalScore(ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_SCORING_TOTAL_SCORE_H_
