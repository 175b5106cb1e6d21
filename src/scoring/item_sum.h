// The sums that every judged item goes through, build and flight alike: the
// three judges' marks summed in extended precision, and the running sum over
// the items, stored as a Score after every item.
#ifndef Q7R_SCORING_ITEM_SUM_H_
#define Q7R_SCORING_ITEM_SUM_H_

#include <optional>

#include "model/competition_data.h"
#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r {

// One item's three marks summed in extended precision, judge 1 and 2 first.
inline Extended MarkSum(Score judge1, Score judge2, Score judge3) {
  return (judge1.Load() + judge2.Load()) + judge3.Load();
}

// A build item's points as its line on the score sheet shows them: the
// coefficient times the item's mark sum. They are never stored, so a 0
// coefficient on negative marks gives -0.0.
inline Extended BuildItemPoints(const CoefficientSet& coefficients, const CurrentMarks& marks,
                                int item) {
  const auto& build = marks.buildMarks;
  return coefficients.buildCoefficients[item].Load() *
         MarkSum(build[1][item], build[2][item], build[3][item]);
}

// The running sum after one more item: coefficient times the item's mark sum
// added in extended precision, then stored. Nothing when it cannot be stored.
inline std::optional<Score> AddItem(Score sum, Score coefficient, Extended markSum) {
  return Score::Store(sum.Load() + coefficient.Load() * markSum);
}

}  // namespace q7r

#endif  // Q7R_SCORING_ITEM_SUM_H_
