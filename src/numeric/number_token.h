// The two number forms of the input files, converted from one token (a run
// of bytes above 0x20). The conversion is the file format's own: library
// conversions round differently and are not used.
#ifndef Q7R_NUMERIC_NUMBER_TOKEN_H_
#define Q7R_NUMERIC_NUMBER_TOKEN_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "numeric/extended.h"

namespace q7r {

// The integer form: an optional sign, then decimal digits within
// -2147483648..2147483647, or "$" and at most 8 significant hexadecimal
// digits, taken as a 32-bit pattern and negated with wrap-around.
// "$1F" gives 31, "-$FFFFFFFF" gives 1; "1.5" gives nothing.
std::optional<std::int32_t> ParseIntegerToken(std::string_view token);

// The real form: an optional sign, a mantissa of digits with an optional
// point ("." alone is 0), and an optional exponent "E" in the integer form
// within -4998..4998. The digits are accumulated in extended precision and
// scaled by a power of ten built from 10^(|k| mod 8) and the table powers
// 10^8 ... 10^4096, each product rounded to extended. "2.5E-1" gives 0.25;
// "1,5" and "1E5000" give nothing.
std::optional<Extended> ParseRealToken(std::string_view token);

// The real form at its plainest, as most marks are written: at most 18
// digits, fractionDigits of them after a point, no sign and no exponent.
// Given the digits as one integer, the value is the one ParseRealToken
// gives for the token.
constexpr int kPlainDigitLimit = 18;
Extended PlainDecimalValue(std::uint64_t digits, int fractionDigits);

}  // namespace q7r

#endif  // Q7R_NUMERIC_NUMBER_TOKEN_H_
