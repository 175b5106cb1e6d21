// The sums that every judged item goes through, build and flight alike: the
// three judges' marks summed in extended precision, and the running sum over
// the items, stored as a Score after every item.
#ifndef Q7R_SCORING_ITEM_SUM_H_
#define Q7R_SCORING_ITEM_SUM_H_

#include <optional>

#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r {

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

#endif  // Q7R_SCORING_ITEM_SUM_H_
