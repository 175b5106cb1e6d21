// The exact decimal digits of an extended value, worked out from its binary
// parts: the C library's formatting of its widest floating type differs
// between libraries and processors, and the reports need the same digits on
// every build.
#ifndef Q7R_NUMERIC_DECIMAL_DIGITS_H_
#define Q7R_NUMERIC_DECIMAL_DIGITS_H_

#include <cstdint>
#include <string_view>

#include "numeric/extended.h"

namespace q7r {

// The first 18 significant decimal digits of |value|, rounded to nearest
// (a tie to the even digit), and the power of ten of the first digit. A
// rounding that carries (9.99...95 to 10.0...0) raises the exponent.
// For 0 the digits are empty and the exponent is 0.
struct SignificantDigits {
  char digits[18] = {};  // the first count of them; the rest stand for 0
  int count = 0;
  int exponent = 0;
  std::string_view view() const {
    return std::string_view(digits, static_cast<std::size_t>(count));
  }
};
SignificantDigits EighteenDigits(Extended value);

// |value| as scaled / 10^places exactly, with scaled below 10^18 and at most
// 18 places: true for marks, halves and most sums. Their 18 significant
// digits then are the exact digits, with nothing to round. 0 gives 0 / 10^0.
bool ShortDecimal(const ExtendedParts& parts, std::uint64_t* scaled, int* places);
inline bool ShortDecimal(Extended value, std::uint64_t* scaled, int* places) {
  return ShortDecimal(value.Decompose(), scaled, places);
}

// Adds one in the last place of the first count digits; true when the
// carry ran out of the first digit (they were all 9 and are now all 0).
bool IncrementLastPlace(char* digits, int count);

// How many decimal digits value has (1 for 0).
int DigitCount(std::uint64_t value);

// Writes the count lowest decimal digits of value at out, most significant
// first and with leading zeros; gives the end of what was written.
char* PutDigits(std::uint64_t value, int count, char* out);

}  // namespace q7r

#endif  // Q7R_NUMERIC_DECIMAL_DIGITS_H_
