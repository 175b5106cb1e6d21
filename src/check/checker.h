// The checker: reads a competition's files exactly as the run reads them,
// with the run's own readers, and explains every fault it meets: what the
// run would stop at, misread or wait on (Fehler), and what is legal but
// likely not meant (Warnung). It changes nothing and never waits for a key.
#ifndef Q7R_CHECK_CHECKER_H_
#define Q7R_CHECK_CHECKER_H_

#include "check/finding.h"
#include "platform/platform.h"

namespace q7r {

// Checks koeff.dat, the participant files TEILN_01.dat to TEILN_99.dat,
// q7r_info.txt and the score sheets left in the working directory of the
// platform. The files are only read.
CheckReport CheckCompetition(Platform& platform);

}  // namespace q7r

#endif  // Q7R_CHECK_CHECKER_H_
