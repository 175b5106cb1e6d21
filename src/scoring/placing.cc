/*
 * Places come from counting pairwise comparisons, and the list is then read back from the stored
 * places, so AssignPlaces has to run before ParticipantsInPlaceOrder.
 */
#include "scoring/placing.h"

namespace q7r {

namespace {

// The differing numbers settle the last tie, so of two participants exactly one is ahead;
// otherwise two could share a place.
bool RankedAhead(const ParticipantEntry& k, int kNumber, const ParticipantEntry& j, int jNumber) {
  if (k.totalScore > j.totalScore) return true;
  if (!(k.totalScore == j.totalScore)) return false;
  if (k.flightScore > j.flightScore) return true;
  if (!(k.flightScore == j.flightScore)) return false;
  return kNumber < jNumber;
}

}  // namespace

void AssignPlaces(ParticipantTable& participants, std::int16_t participantCount) {
  for (int j = 1; j <= participantCount; ++j) {
    std::int16_t place = 1;
    for (int k = 1; k <= participantCount; ++k) {
      if (k != j && RankedAhead(participants[k], k, participants[j], j)) ++place;
    }
    participants[j].place = place;
  }
}

std::vector<int> ParticipantsInPlaceOrder(const ParticipantTable& participants,
                                          std::int16_t participantCount) {
  std::vector<int> order;
  for (int place = 1; place <= participantCount; ++place) {
    // Places are distinct after AssignPlaces, so each pass adds one number.
    for (int q = 1; q <= participantCount; ++q) {
      if (participants[q].place == place) order.push_back(q);
    }
  }
  return order;
}

}  // namespace q7r
