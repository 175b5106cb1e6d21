// Score: a real with exactly the precision and range of the 6-byte real of
// the file format: 40 significant bits, magnitudes from 2^-128 to just below
// 2^127, no infinities, no denormals and no negative zero.
#ifndef Q7R_NUMERIC_SCORE_H_
#define Q7R_NUMERIC_SCORE_H_

#include <cstdint>
#include <optional>

#include "numeric/extended.h"

namespace q7r {

class Score {
 public:
  constexpr Score() = default;

  // Rounds x to a Score: the first bit below the 40 kept bits alone decides,
  // a 1 rounds the magnitude up (a tie therefore goes away from zero).
  // A magnitude below 2^-128 gives 0; a negative zero gives 0. Returns nothing
  // when the magnitude is 2^127 or more before or after the rounding, or when
  // x is not finite: such a value cannot be stored and must not be clamped.
  static std::optional<Score> Store(Extended x) {
    const ExtendedParts parts = x.Decompose();
    if (FitsAsItIs(parts)) return Score(x);
    return StoreRounded(parts);
  }

  // A Score is exact in extended precision.
  Extended Load() const { return value_; }

  friend bool operator==(Score a, Score b) { return a.value_ == b.value_; }
  friend bool operator<(Score a, Score b) { return a.value_ < b.value_; }
  friend bool operator>(Score a, Score b) { return a.value_ > b.value_; }
  friend bool operator<=(Score a, Score b) { return a.value_ <= b.value_; }

 private:
  // A value that already fits, as every mark of the files does, is stored
  // as it is: a normal number with nothing below its 40 bits to round and
  // its exponent in range (2^-128 <= magnitude < 2^127).
  static bool FitsAsItIs(const ExtendedParts& parts) {
    constexpr std::uint64_t kBelowKept = (std::uint64_t{1} << 24U) - 1;
    return (parts.significand & kBelowKept) == 0 && parts.biasedExponent >= kExtendedBias - 128 &&
           parts.biasedExponent < kExtendedBias + 127;
  }
  static std::optional<Score> StoreRounded(const ExtendedParts& parts);
  explicit Score(Extended value) : value_(value) {}
  Extended value_;
};

}  // namespace q7r

#endif  // Q7R_NUMERIC_SCORE_H_
