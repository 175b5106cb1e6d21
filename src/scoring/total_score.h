// The total score: the flight score plus the build score; and the three
// scores of a participant worked out in the order of a run.
#ifndef Q7R_SCORING_TOTAL_SCORE_H_
#define Q7R_SCORING_TOTAL_SCORE_H_

#include "model/competition_data.h"

namespace q7r {

// totalScore := flightScore + buildScore. False when it cannot be stored.
bool ComputeTotalScore(ParticipantEntry& entry);

// The build score, the flight score and the total of the participant whose
// marks data.marks holds, in that order. False when one of them cannot be
// stored: the participant's file then counts as faulty.
bool ScoreParticipant(const CompetitionData& data, ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_SCORING_TOTAL_SCORE_H_
