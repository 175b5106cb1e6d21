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
// present: how many participant files there are, behind a gap too.
void CheckAcrossParticipants(const std::vector<ParticipantSummary>& participants, int walked,
                             int present, CheckReport& report);

// Marks that are no whole or half point, where nearly all others of the
// competition are: a slip such as 7.3 for 7.5, or 6.25 from a spreadsheet.
void CheckMarkSteps(const std::vector<ParticipantSummary>& participants, CheckReport& report);

// The names in the folder: two that differ only in letter case where q7r
// reads one, and names that are almost those of an input file (TEILN_5.dat,
// TEILN_05.dat.txt, "koeff .dat"), which q7r never reads.
void CheckFolderNames(Platform& platform, CheckReport& report);

// Score sheets of an earlier run with more participants: the run writes
// sheets only for the files it reads and leaves the others as they are.
void CheckOldSheets(Platform& platform, int walked, CheckReport& report);

}  // namespace q7r

#endif  // Q7R_CHECK_COMPETITION_RULES_H_
