// The x87 unit's own values, for the tests and fuzz targets that compare
// with the hardware: an extended value's fields as the unit's long double
// and back. Only where long double is the x87 format (x86 with GCC or
// Clang), whichever implementation of Extended the build has.
#ifndef Q7R_TESTS_SUPPORT_X87_HARDWARE_H_
#define Q7R_TESTS_SUPPORT_X87_HARDWARE_H_

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define Q7R_HAVE_X87_HARDWARE 1

#include <cstdint>
#include <cstring>

#include "numeric/extended_parts.h"

namespace q7r::testing {

// The layout: the significand in bytes 0..7, then the sign and the biased
// exponent in bytes 8..9; the padding after them is never looked at.
inline long double ToHardware(const ExtendedParts& x) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  const auto signAndExponent =
      static_cast<std::uint16_t>(x.biasedExponent | (x.negative ? 0x8000U : 0U));
  std::memcpy(bytes + 8, &signAndExponent, 2);
  long double value = 0.0L;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline ExtendedParts FromHardware(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedParts x;
  std::memcpy(&x.significand, bytes, 8);
  std::uint16_t signAndExponent = 0;
  std::memcpy(&signAndExponent, bytes + 8, 2);
  x.negative = (signAndExponent & 0x8000U) != 0;
  x.biasedExponent = static_cast<std::uint16_t>(signAndExponent & 0x7FFFU);
  return x;
}

}  // namespace q7r::testing

#endif
#endif  // Q7R_TESTS_SUPPORT_X87_HARDWARE_H_
