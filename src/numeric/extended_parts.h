// The fields of an extended value, the one description of the format that
// the rest of the program works with:
//   biasedExponent 1..0x7FFE: (-1)^negative * significand * 2^(biasedExponent - 16383 - 63),
//     the leading significand bit set;
//   biasedExponent 0: a denormal or zero, (-1)^negative * significand * 2^(1 - 16383 - 63);
//   biasedExponent 0x7FFF: an infinity (significand 2^63) or a NaN.
#ifndef Q7R_NUMERIC_EXTENDED_PARTS_H_
#define Q7R_NUMERIC_EXTENDED_PARTS_H_

#include <cstdint>

namespace q7r {

struct ExtendedParts {
  bool negative = false;
  std::uint16_t biasedExponent = 0;
  std::uint64_t significand = 0;

  friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

constexpr int kExtendedBias = 16383;
constexpr std::uint16_t kExtendedMaxBiasedExponent = 0x7FFF;

}  // namespace q7r

#endif  // Q7R_NUMERIC_EXTENDED_PARTS_H_
