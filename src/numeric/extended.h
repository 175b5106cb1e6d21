// Extended precision: the 80-bit format with a 64-bit significand in which
// every calculation over scores is carried out before it is stored. Every
// operation rounds to nearest, ties to even, exactly once. All extended
// arithmetic of the program goes through this type; only its implementation
// file knows how a value is held, everything else works on its parts.
#ifndef Q7R_NUMERIC_EXTENDED_H_
#define Q7R_NUMERIC_EXTENDED_H_

#include <concepts>
#include <cstdint>
#include <limits>

#include "numeric/extended_parts.h"

#if !defined(__x86_64__)
#error "Q7R-B needs the x87 80-bit extended format as long double (GCC or Clang on x86-64)."
#endif

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "Q7R-B needs long double to be the x87 80-bit extended format: every score "
              "would otherwise come out with other bits.");

namespace q7r {

class Extended {
 public:
  // Plain zero.
  constexpr Extended() = default;
  // The integer, exactly. Only integers: a floating-point value would pass
  // through the compiler's own conversions.
  template <std::integral Integer>
  explicit constexpr Extended(Integer integer) : value_(static_cast<long double>(integer)) {}

  // The value with these fields; the parts must be a canonical encoding
  // (the leading significand bit set exactly when biasedExponent is not 0).
  static Extended Compose(ExtendedParts parts);
  ExtendedParts Decompose() const;

  friend Extended operator+(Extended a, Extended b) { return Raw(a.value_ + b.value_); }
  friend Extended operator-(Extended a, Extended b) { return Raw(a.value_ - b.value_); }
  friend Extended operator*(Extended a, Extended b) { return Raw(a.value_ * b.value_); }
  friend Extended operator/(Extended a, Extended b) { return Raw(a.value_ / b.value_); }
  friend Extended operator-(Extended a) { return Raw(-a.value_); }
  friend bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
  friend bool operator<(Extended a, Extended b) { return a.value_ < b.value_; }
  friend bool operator>(Extended a, Extended b) { return a.value_ > b.value_; }
  friend bool operator<=(Extended a, Extended b) { return a.value_ <= b.value_; }

  // The value as the x87 unit holds it, for checks against the hardware.
  static Extended FromLongDouble(long double value) { return Raw(value); }
  long double value() const { return value_; }

  bool IsFinite() const;
  bool IsNegative() const;  // the sign bit, so also true for a negative zero

 private:
  static Extended Raw(long double value) {
    Extended x;
    x.value_ = value;
    return x;
  }
  long double value_ = 0.0L;
};

}  // namespace q7r

#endif  // Q7R_NUMERIC_EXTENDED_H_
