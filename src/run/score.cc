#include "run/score.h"

#include <cmath>

namespace q7r {

bool Extended::IsFinite() const { return std::isfinite(value_); }
bool Extended::IsNegative() const { return std::signbit(value_); }

std::optional<Score> Score::Store(Extended x) {
  const long double value = x.value();
  if (!std::isfinite(value)) return std::nullopt;
  const long double magnitude = std::fabs(value);
  if (magnitude < 0x1p-128L) return Score();
  int exponent = 0;
  const long double fraction = std::frexp(magnitude, &exponent);  // in [0.5, 1)
  const long double scaled = std::ldexp(fraction, 40);            // in [2^39, 2^40)
  long double kept = std::floor(scaled);
  if (scaled - kept >= 0.5L) kept += 1.0L;
  const long double rounded = std::ldexp(kept, exponent - 40);
  if (rounded >= 0x1p127L) return std::nullopt;
  return Score(std::signbit(value) ? -rounded : rounded);
}

}  // namespace q7r
