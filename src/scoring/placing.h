// The placing: participants ranked by total, then by flight score, then by
// the lower participant number, so that every one of them gets a distinct
// place 1..participantCount.
#ifndef Q7R_SCORING_PLACING_H_
#define Q7R_SCORING_PLACING_H_

#include <vector>

#include "model/competition_data.h"

namespace q7r {

// Sets place of entries 1..participantCount by counting, for each, the
// participants ranked ahead of it. Comparisons are exact: totals that print
// alike but differ are no tie.
void AssignPlaces(ParticipantTable& participants, std::int16_t participantCount);

// Participant numbers 1..participantCount in the order of their places, as
// the results list shows them.
std::vector<int> ParticipantsInPlaceOrder(const ParticipantTable& participants,
                                          std::int16_t participantCount);

}  // namespace q7r

#endif  // Q7R_SCORING_PLACING_H_
