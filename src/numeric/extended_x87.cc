// The x87 layout of long double: a 64-bit significand with its leading bit
// explicit in bytes 0..7, then the sign and a 15-bit biased exponent in
// bytes 8..9; the remaining bytes are padding.
#include <cmath>
#include <cstring>

#include "numeric/extended.h"

namespace q7r {

Extended Extended::Compose(ExtendedParts parts) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &parts.significand, 8);
  const unsigned signAndExponent =
      (parts.biasedExponent & 0x7FFFU) | (parts.negative ? 0x8000U : 0U);
  bytes[8] = static_cast<unsigned char>(signAndExponent & 0xFFU);
  bytes[9] = static_cast<unsigned char>(signAndExponent >> 8U);
  long double value = 0.0L;
  std::memcpy(&value, bytes, sizeof value);
  return Extended(value);
}

ExtendedParts Extended::Decompose() const {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value_, sizeof value_);
  ExtendedParts parts;
  std::memcpy(&parts.significand, bytes, 8);
  const unsigned signAndExponent = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8U);
  parts.negative = (signAndExponent & 0x8000U) != 0;
  parts.biasedExponent = static_cast<std::uint16_t>(signAndExponent & 0x7FFFU);
  return parts;
}

bool Extended::IsFinite() const { return std::isfinite(value_); }
bool Extended::IsNegative() const { return std::signbit(value_); }

}  // namespace q7r
