// The build score: the coefficient-weighted sum of the three judges' marks
// over the 8 build items, scaled by the build factor when the third judge's
// build marks sum to 0 or less (the third judge gave no build marks).
#ifndef Q7R_SCORING_BUILD_SCORING_H_
#define Q7R_SCORING_BUILD_SCORING_H_

#include "run/competition_data.h"

namespace q7r {

// Sets buildScore and buildScoreUnscaled of the entry from the current marks.
// False when a sum is too large for a Score; the entry is then unusable.
bool ComputeBuildScore(const CoefficientSet& coefficients, const CurrentMarks& marks,
                       ParticipantEntry& entry);

// One item's three marks summed in extended precision, judge 1 and 2 first.
inline Extended MarkSum(Score judge1, Score judge2, Score judge3) {
  return (judge1.Load() + judge2.Load()) + judge3.Load();
}

// The running sum after one more item: coefficient times the item's mark sum
// added in extended precision, then stored. Nothing when it cannot be stored.
inline std::optional<Score> AddItem(Score sum, Score coefficient, Extended markSum) {
  return Score::Store(sum.Load() + coefficient.Load() * markSum);
}

}  // namespace q7r

#endif  // Q7R_SCORING_BUILD_SCORING_H_
