#include "run/score.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace q7r {

bool Extended::IsFinite() const { return std::isfinite(value_); }
bool Extended::IsNegative() const { return std::signbit(value_); }

std::optional<Score> Score::Store(Extended x) {
  // The x87 format: a 64-bit significand with its leading bit explicit, then
  // the sign and a 15-bit exponent biased by 16383.
  const long double value = x.value();
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, 8);
  const unsigned signAndExponent = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8U);
  const unsigned biased = signAndExponent & 0x7FFFU;
  if (biased == 0x7FFFU) return std::nullopt;
  // magnitude = significand * 2^(exponent - 63), significand in [2^63, 2^64)
  const int exponent = static_cast<int>(biased) - 16383;
  if (biased == 0 || exponent < -128) return Score();
  // The first bit below the 40 kept bits alone decides the rounding.
  std::uint64_t kept = significand >> 24U;
  int keptExponent = exponent;
  if ((significand >> 23U) & 1U) {
    ++kept;
    if (kept == (std::uint64_t{1} << 40U)) {
      kept >>= 1U;
      ++keptExponent;
    }
  }
  if (keptExponent >= 127) return std::nullopt;
  const std::uint64_t storedSignificand = kept << 24U;
  const auto storedExponent =
      static_cast<unsigned>(keptExponent + 16383) | (signAndExponent & 0x8000U);
  unsigned char stored[sizeof(long double)] = {};
  std::memcpy(stored, &storedSignificand, 8);
  stored[8] = static_cast<unsigned char>(storedExponent & 0xFFU);
  stored[9] = static_cast<unsigned char>(storedExponent >> 8U);
  long double rounded = 0.0L;
  std::memcpy(&rounded, stored, sizeof rounded);
  return Score(rounded);
}

}  // namespace q7r
