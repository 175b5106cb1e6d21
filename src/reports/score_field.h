// ScoreField: a real written with d decimals in a field of width w, as the
// reports show every coefficient, mark and score. The digits are the exact
// value's, produced here: the C library's long double output differs
// between libraries.
#ifndef Q7R_REPORTS_SCORE_FIELD_H_
#define Q7R_REPORTS_SCORE_FIELD_H_

#include <string>
#include <string_view>

#include "run/extended.h"
#include "run/score.h"

namespace q7r {

// The first 18 significant decimal digits of |value|, rounded to nearest
// (a tie to the even digit), and the power of ten of the first digit. A
// rounding that carries (9.99...95 to 10.0...0) raises the exponent.
// For 0 the digits are empty and the exponent is 0.
struct SignificantDigits {
  char digits[18] = {};  // the first count of them; the rest stand for 0
  int count = 0;
  int exponent = 0;
  std::string_view view() const {
    return std::string_view(digits, static_cast<std::size_t>(count));
  }
};
SignificantDigits EighteenDigits(Extended value);

// Fixed form rounded half away from zero on those digits: "-" for any
// negative sign (also a negative zero and a value that rounds to zero), the
// integer part, then "." and exactly d digits when d is above 0. A value of
// 10^36 or more is written in the 26-character exponent form instead
// (" 1.50000000000000000E+0036"). The text is right-aligned in w positions
// and never cut. ScoreField(9.96875, 7, 1) is "   10.0".
std::string ScoreField(Extended value, int width, int decimals);
// The same text appended to a line being built.
void AppendScoreField(std::string& out, Extended value, int width, int decimals);
inline void AppendScoreField(std::string& out, Score value, int width, int decimals) {
  AppendScoreField(out, value.Load(), width, decimals);
}

// The same text, always worked out from the 18 significant digits. ScoreField
// takes a shortcut for values with a short exact decimal expansion, which
// gives the same text; this form keeps that checkable.
std::string ScoreFieldByDigits(Extended value, int width, int decimals);
inline std::string ScoreField(Score value, int width, int decimals) {
  return ScoreField(value.Load(), width, decimals);
}

}  // namespace q7r

#endif  // Q7R_REPORTS_SCORE_FIELD_H_
