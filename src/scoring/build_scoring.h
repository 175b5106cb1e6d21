// The build score: the coefficient-weighted sum of the three judges' marks
// over the 8 build items, scaled by the build factor when the third judge's
// build marks sum to 0 or less (the third judge gave no build marks).
#ifndef Q7R_SCORING_BUILD_SCORING_H_
#define Q7R_SCORING_BUILD_SCORING_H_

#include "model/competition_data.h"

namespace q7r {

// Sets buildScore and buildScoreUnscaled of the entry from the current marks.
// False when a sum is too large for a Score; the entry is then unusable.
bool ComputeBuildScore(const CoefficientSet& coefficients, const CurrentMarks& marks,
                       ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_SCORING_BUILD_SCORING_H_
