// The flight score: per round the coefficient-weighted sum of the three
// judges' marks over the 13 flight items, times the flight factor; the round
// count decides which round scores make the flight score.
#ifndef Q7R_SCORING_FLIGHT_SCORING_H_
#define Q7R_SCORING_FLIGHT_SCORING_H_

#include "model/competition_data.h"

namespace q7r {

// Sets flightRoundSum, flightRoundScore (all three rounds, whatever the
// round count) and flightScore of the entry. roundCount 0 or 1: round 1;
// 2: the better of rounds 1 and 2; 3: the mean of the best two of three.
// False when a sum is too large for a Score.
bool ComputeFlightScore(const CoefficientSet& coefficients, const CurrentMarks& marks,
                        std::int16_t roundCount, ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_SCORING_FLIGHT_SCORING_H_
