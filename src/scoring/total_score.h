// The total score: the flight score plus the build score; and all three of a
// participant's scores worked out in their order.
#ifndef Q7R_SCORING_TOTAL_SCORE_H_
#define Q7R_SCORING_TOTAL_SCORE_H_

#include "model/competition_data.h"

namespace q7r {

// totalScore := flightScore + buildScore. False when it cannot be stored.
bool ComputeTotalScore(ParticipantEntry& entry);

// The build score, the flight score over roundCount rounds and the total of
// the participant whose marks are given. False as soon as one of them cannot
// be stored: the participant's file then counts as faulty.
bool ScoreParticipant(const CoefficientSet& coefficients, const CurrentMarks& marks,
                      std::int16_t roundCount, ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_SCORING_TOTAL_SCORE_H_
