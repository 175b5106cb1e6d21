/*
 * Adds coefficient times mark sum item by item and stores the running sum after each item, so
 * rounding follows item order; the same pass gathers the third judge's marks, which decide whether
 * the factor applies.
 */
#include "scoring/build_scoring.h"

#include "scoring/item_sum.h"

namespace q7r {

bool ComputeBuildScore(const CoefficientSet& coefficients, const CurrentMarks& marks,
                       ParticipantEntry& entry) {
  Score sum;
  Score judge3BuildSum;
  for (int item = 1; item <= kBuildItems; ++item) {
    const Score judge3 = marks.buildMarks[3][item];
    const auto next =
        AddItem(sum, coefficients.buildCoefficients[item],
                MarkSum(marks.buildMarks[1][item], marks.buildMarks[2][item], judge3));
    if (!next) return false;
    sum = *next;
    const auto judge3Next = Score::Store(judge3BuildSum.Load() + judge3.Load());
    if (!judge3Next) return false;
    judge3BuildSum = *judge3Next;
  }
  entry.buildScoreUnscaled = sum;
  // Stored so that a sum of exactly 0 takes the factor: 0 > 0 is false. The unscaled sum is kept
  // beside the scaled score.
  entry.buildFactorApplied = !(judge3BuildSum > Score());
  if (!entry.buildFactorApplied) {
    entry.buildScore = sum;
    return true;
  }
  const auto scaled = Score::Store(sum.Load() * coefficients.buildFactor.Load());
  if (!scaled) return false;
  entry.buildScore = *scaled;
  return true;
}

}  // namespace q7r
