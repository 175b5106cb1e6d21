// Extended precision: the 80-bit format with a 64-bit significand in which
// every calculation over scores is carried out before it is stored.
#ifndef Q7R_RUN_EXTENDED_H_
#define Q7R_RUN_EXTENDED_H_

#include <limits>

#if !defined(__x86_64__)
#error "Q7R-B needs the x87 80-bit extended format as long double (GCC or Clang on x86-64)."
#endif

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381,
              "Q7R-B needs long double to be the x87 80-bit extended format: every score "
              "would otherwise come out with other bits.");

namespace q7r {

// One value in extended precision. Every operation rounds to nearest, ties to
// even, exactly once. All extended arithmetic of the program goes through this
// type, so that its representation can change without touching its users.
class Extended {
 public:
  constexpr Extended() = default;
  constexpr Extended(long double value) : value_(value) {}  // NOLINT: implicit by design
  constexpr long double value() const { return value_; }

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
  long double value_ = 0.0L;
};

}  // namespace q7r

#endif  // Q7R_RUN_EXTENDED_H_
