// The 80-bit extended format computed in software, with the same bits as the
// x87 unit gives when its precision control is set to 64 bits and it rounds
// to nearest (the setting every program starts with on x86-64 Linux). Scores
// must come out with the same bits on every machine, so a build for a
// processor without the x87 unit, or with a compiler whose widest floating
// type has another format, computes through this type instead.
#ifndef Q7R_NUMERIC_SOFT_EXTENDED_H_
#define Q7R_NUMERIC_SOFT_EXTENDED_H_

#include <bit>
#include <cstdint>

#include "numeric/extended_parts.h"

namespace q7r {

// One extended value. Each arithmetic operation works out the exact result
// and rounds it once to a 64-bit significand, to nearest with ties to even,
// as the x87 unit does with every exception masked:
//   - a result beyond the largest finite value becomes infinity;
//   - a result below the smallest normal value is rounded once, from the
//     exact result, to the denormal grid (multiples of 2^-16445), and may
//     become zero; its sign stays;
//   - an exact zero sum or difference is +0, unless both addends are -0;
//   - an invalid operation (inf - inf, 0 * inf, 0 / 0, inf / inf) gives the
//     "real indefinite" NaN: negative, significand 0xC000000000000000;
//   - a NaN operand gives a NaN, see PropagateNaN in the .cc.
class SoftExtended {
 public:
  // +0.
  constexpr SoftExtended() = default;

  // The value with these fields. The encoding must be one the x87 unit
  // produces from arithmetic: the leading significand bit set for exponents
  // 1..0x7FFF and clear for exponent 0. Pseudo-denormals, unnormals and
  // pseudo-infinities never arise in the program and are not accepted
  // (checked by an assertion).
  static SoftExtended FromParts(ExtendedParts parts);

  // The fields, exactly as the x87 unit would store the value.
  ExtendedParts Parts() const { return parts_; }

  // The integer, exactly (every 64-bit integer fits the 64-bit significand).
  // 0 gives +0.
  static constexpr SoftExtended FromInteger(std::int64_t value) {
    // The magnitude in unsigned arithmetic, so that INT64_MIN has one too.
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? FromMagnitude(true, std::uint64_t{0} - bits) : FromMagnitude(false, bits);
  }
  static constexpr SoftExtended FromUnsigned(std::uint64_t value) {
    return FromMagnitude(false, value);
  }

  // Sum, difference, product and quotient, each rounded once as described
  // above. Division of a nonzero finite value by zero gives an infinity with
  // the sign of the quotient.
  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);

  // The same value with the sign bit flipped, also for zeros and NaNs.
  friend SoftExtended operator-(SoftExtended a);

  // Comparisons of the values: -0 equals +0, and a NaN is unordered, so
  // every comparison with a NaN is false except !=, which is true.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator!=(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator>(SoftExtended a, SoftExtended b);
  friend bool operator<=(SoftExtended a, SoftExtended b);
  friend bool operator>=(SoftExtended a, SoftExtended b);

  // Neither an infinity nor a NaN.
  bool IsFinite() const;
  // The sign bit: also true for -0 and for a NaN with the sign bit set.
  bool IsNegative() const { return parts_.negative; }

 private:
  explicit constexpr SoftExtended(ExtendedParts parts) : parts_(parts) {}

  // (-1)^negative * magnitude; a zero magnitude gives +0.
  static constexpr SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return SoftExtended();
    const int shift = std::countl_zero(magnitude);
    // magnitude = (magnitude << shift) * 2^-shift, and a normal value with
    // biased exponent e is significand * 2^(e - bias - 63).
    const auto biased = static_cast<std::uint16_t>(kExtendedBias + 63 - shift);
    return SoftExtended(ExtendedParts{negative, biased, magnitude << shift});
  }

  ExtendedParts parts_;
};

}  // namespace q7r

#endif  // Q7R_NUMERIC_SOFT_EXTENDED_H_
