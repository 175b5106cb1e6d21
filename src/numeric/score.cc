/*
 * Takes the values Score::Store cannot keep unchanged, rounds their significand to 40 bits and
 * rebuilds them, or gives nothing when too large or not finite.
 */
#include "numeric/score.h"

#include <cstdint>

namespace q7r {

std::optional<Score> Score::StoreRounded(const ExtendedParts& parts) {
  if (parts.biasedExponent == kExtendedMaxBiasedExponent) return std::nullopt;
  // magnitude = significand * 2^(exponent - 63), significand in [2^63, 2^64)
  const int exponent = static_cast<int>(parts.biasedExponent) - kExtendedBias;
  // Tested before rounding, so a magnitude just below 2^-128 gives 0 even if rounding would reach
  // 2^-128.
  if (parts.biasedExponent == 0 || exponent < -128) return Score();
  // The first bit below the 40 kept bits alone decides the rounding.
  std::uint64_t kept = parts.significand >> 24U;
  int keptExponent = exponent;
  if (((parts.significand >> 23U) & 1U) != 0) {
    ++kept;
    if (kept == (std::uint64_t{1} << 40U)) {
      kept >>= 1U;
      ++keptExponent;
    }
  }
  // Tested after the carry: exponent 126 with the top 41 bits set rounds to 2^127 and is refused.
  if (keptExponent >= 127) return std::nullopt;
  ExtendedParts stored;
  stored.negative = parts.negative;
  stored.biasedExponent = static_cast<std::uint16_t>(keptExponent + kExtendedBias);
  stored.significand = kept << 24U;
  return Score(Extended::Compose(stored));
}

}  // namespace q7r
