// Scores for test tables, written as numbers: S(7), S("7.5"),
// S(Exact(1, -40)).
#ifndef Q7R_TESTS_SUPPORT_SCORES_H_
#define Q7R_TESTS_SUPPORT_SCORES_H_

#include "numeric/extended.h"
#include "numeric/score.h"
#include "support/extended_values.h"

namespace q7r::testing {

// The score that stores x (x must fit a score).
inline Score S(const Number& x) { return *Score::Store(x.x); }

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_SCORES_H_
