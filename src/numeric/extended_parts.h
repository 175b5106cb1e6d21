// The three fields of a value in the 80-bit extended format, as the x87 unit
// stores it: a sign, a 15-bit exponent biased by 16383 and a 64-bit
// significand whose leading bit is explicit.
#ifndef Q7R_NUMERIC_EXTENDED_PARTS_H_
#define Q7R_NUMERIC_EXTENDED_PARTS_H_

#include <cstdint>

namespace q7r {

// The fields of an x87 extended value:
//   biasedExponent 1..0x7FFE: a normal number, the leading significand bit set,
//     value = (-1)^negative * significand * 2^(biasedExponent - 16383 - 63);
//   biasedExponent 0: zero (significand 0) or a denormal, leading bit clear,
//     value = (-1)^negative * significand * 2^(1 - 16383 - 63);
//   biasedExponent 0x7FFF: infinity (significand 0x8000000000000000) or a NaN
//     (leading bit set, some other bit set; quiet when bit 62 is set).
struct ExtendedParts {
  bool negative = false;
  std::uint16_t biasedExponent = 0;
  std::uint64_t significand = 0;

  friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

}  // namespace q7r

#endif  // Q7R_NUMERIC_EXTENDED_PARTS_H_
