// Extended precision: the 80-bit format with a 64-bit significand in which
// every calculation over scores is carried out before it is stored. Every
// operation rounds to nearest, ties to even, exactly once. All extended
// arithmetic of the program goes through this type; only its implementation
// knows how a value is held, everything else works on its parts.
//
// Two implementations give the same bits, and the build picks one of them
// (see src/CMakeLists.txt):
//   Q7R_EXTENDED_X87   the processor's x87 unit, where the compiler's widest
//                      floating type is its 80-bit format (x86-64 with GCC
//                      or Clang); the operations are single instructions,
//                      inline here;
//   Q7R_EXTENDED_SOFT  SoftExtended, the format computed in integer
//                      arithmetic: every other processor, and on x86-64 when
//                      chosen, so that it is tested against the hardware.
#ifndef Q7R_NUMERIC_EXTENDED_H_
#define Q7R_NUMERIC_EXTENDED_H_

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "numeric/extended_parts.h"

#if defined(Q7R_EXTENDED_X87) == defined(Q7R_EXTENDED_SOFT)
#error \
    "Extended needs exactly one implementation: Q7R_EXTENDED_X87 (the x87 unit) or Q7R_EXTENDED_SOFT (in software); the CMake build defines the right one."
#endif

#if defined(Q7R_EXTENDED_X87)
#if !defined(__x86_64__) && !defined(__i386__)
#error \
    "The x87 implementation of Extended needs an x86 processor; build with -DQ7R_SOFT_EXTENDED=ON."
#endif
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "The x87 implementation of Extended needs long double to be the x87 80-bit "
              "format: every score would otherwise come out with other bits. Build with "
              "-DQ7R_SOFT_EXTENDED=ON.");
#else
#include "numeric/soft_extended.h"
#endif

namespace q7r {

class Extended {
 public:
  // Plain zero.
  constexpr Extended() = default;
  // The integer, exactly. Only integers: a floating-point value would pass
  // through the compiler's own conversions.
  template <std::integral Integer>
  explicit constexpr Extended(Integer integer) : value_(FromInteger(integer)) {}

  // The value with these fields; the parts must be a canonical encoding
  // (the leading significand bit set exactly when biasedExponent is not 0).
  static Extended Compose(ExtendedParts parts);
  ExtendedParts Decompose() const;

  friend Extended operator+(Extended a, Extended b) { return Extended(a.value_ + b.value_); }
  friend Extended operator-(Extended a, Extended b) { return Extended(a.value_ - b.value_); }
  friend Extended operator*(Extended a, Extended b) { return Extended(a.value_ * b.value_); }
  friend Extended operator/(Extended a, Extended b) { return Extended(a.value_ / b.value_); }
  friend Extended operator-(Extended a) { return Extended(-a.value_); }
  friend bool operator==(Extended a, Extended b) { return a.value_ == b.value_; }
  friend bool operator<(Extended a, Extended b) { return a.value_ < b.value_; }
  friend bool operator>(Extended a, Extended b) { return a.value_ > b.value_; }
  friend bool operator<=(Extended a, Extended b) { return a.value_ <= b.value_; }

  bool IsFinite() const;
  bool IsNegative() const;  // the sign bit, so also true for a negative zero

 private:
#if defined(Q7R_EXTENDED_X87)
  using Value = long double;

  template <std::integral Integer>
  static constexpr Value FromInteger(Integer integer) {
    return static_cast<long double>(integer);
  }
#else
  using Value = SoftExtended;

  template <std::integral Integer>
  static constexpr Value FromInteger(Integer integer) {
    static_assert(sizeof(Integer) <= sizeof(std::uint64_t));
    if constexpr (std::is_signed_v<Integer>) {
      return SoftExtended::FromInteger(static_cast<std::int64_t>(integer));
    } else {
      return SoftExtended::FromUnsigned(static_cast<std::uint64_t>(integer));
    }
  }
#endif

  explicit constexpr Extended(Value value) : value_(value) {}

  Value value_{};
};

}  // namespace q7r

#endif  // Q7R_NUMERIC_EXTENDED_H_
