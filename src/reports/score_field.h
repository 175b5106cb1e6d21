// ScoreField: a real written with d decimals in a field of width w, as the
// reports show every coefficient, mark and score, from the exact value's
// decimal digits.
#ifndef Q7R_REPORTS_SCORE_FIELD_H_
#define Q7R_REPORTS_SCORE_FIELD_H_

#include <string>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r {

// Fixed form rounded half away from zero on those digits: "-" for any
// negative sign (also a negative zero and a value that rounds to zero), the
// integer part, then "." and exactly d digits when d is above 0. A value of
// 10^36 or more is written in the 26-character exponent form instead
// (" 1.50000000000000000E+0036"). The text is right-aligned in w positions
// and never cut. ScoreField(9.96875, 7, 1) is "   10.0".
//
// Written straight into a line being built, which must have room for
// NumberFieldRoom(width) bytes; gives the end of what was written. The
// decimals are at most 18.
char* PutScoreField(char* out, Extended value, int width, int decimals);
std::string ScoreField(Extended value, int width, int decimals);

// The same text, always worked out from the 18 significant digits. ScoreField
// takes a shortcut for values with a short exact decimal expansion, which
// gives the same text; this form keeps that checkable.
std::string ScoreFieldByDigits(Extended value, int width, int decimals);
inline std::string ScoreField(Score value, int width, int decimals) {
  return ScoreField(value.Load(), width, decimals);
}

}  // namespace q7r

#endif  // Q7R_REPORTS_SCORE_FIELD_H_
