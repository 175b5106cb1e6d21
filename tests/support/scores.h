// Scores for test tables, written as decimal values.
#ifndef Q7R_TESTS_SUPPORT_SCORES_H_
#define Q7R_TESTS_SUPPORT_SCORES_H_

#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r::testing {

// The score that stores x (x must fit a score).
inline Score S(long double x) { return *Score::Store(Extended::FromLongDouble(x)); }

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_SCORES_H_
