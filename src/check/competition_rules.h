// The checker's rules across the files of a competition: what no single
// file shows, such as two pilots on one channel, or score sheets left from
// an earlier run.
#ifndef Q7R_CHECK_COMPETITION_RULES_H_
#define Q7R_CHECK_COMPETITION_RULES_H_

#include <vector>

#include "check/finding.h"
#include "check/participant_rules.h"
#include "platform/platform.h"

namespace q7r {

// Channels and start numbers across the participant files the run reads
// (the first walked ones).
void CheckAcrossParticipants(const std::vector<ParticipantSummary>& participants, int walked,
                             CheckReport& report);

// Score sheets of an earlier run with more participants: the run writes
// sheets only for the files it reads and leaves the others as they are.
void CheckOldSheets(Platform& platform, int walked, CheckReport& report);

}  // namespace q7r

#endif  // Q7R_CHECK_COMPETITION_RULES_H_
