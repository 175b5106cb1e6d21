// Extended values for test tables, built exactly so that the same tables
// hold on every build, whichever implementation of the extended type it
// has: from their fields, from an integer times a power of two, or as the
// value nearest to a decimal text.
#ifndef Q7R_TESTS_SUPPORT_EXTENDED_VALUES_H_
#define Q7R_TESTS_SUPPORT_EXTENDED_VALUES_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r {

// Test failures show a value as its fields and its decimal digits,
// "+3fff:8000000000000000 (1.00000000000000000E+0000)".
void PrintTo(const ExtendedParts& x, std::ostream* out);
void PrintTo(const Extended& x, std::ostream* out);
void PrintTo(const Score& x, std::ostream* out);

namespace testing {

// The value with these fields (a canonical encoding, see ExtendedParts).
Extended Bits(bool negative, std::uint16_t biasedExponent, std::uint64_t significand);

// numerator * 2^power2, which must be an extended value exactly (normal or
// denormal); anything else throws std::invalid_argument. Exact(15, -1) is 7.5.
// A zero numerator gives +0.
Extended Exact(std::int64_t numerator, int power2 = 0);

// The extended value nearest to the decimal ("12.35", "-1.5e36",
// "3e-4951"), a tie to the even significand, beyond the largest finite value
// an infinity: what a long double literal of the same digits means where
// long double is the x87 format. Worked out in exact integer arithmetic.
// A text that is not a decimal throws std::invalid_argument.
Extended Nearest(std::string_view text);

Extended Infinity(bool negative = false);
// The NaN the x87 unit makes for an invalid operation.
Extended Indefinite();

// A number as a test table writes it: an integer, a decimal text for the
// value nearest to it ("7.5", "1.7E38"), or a value built otherwise
// (Exact(1, -30)). Compared by value (-0 equals +0); shown as PrintTo shows
// an extended value.
struct Number {
  Number() = default;  // 0
  // Implicit, so that tables can mix the three forms.
  Number(int integer) : x(integer) {}                   // NOLINT(google-explicit-constructor)
  Number(const char* decimal) : x(Nearest(decimal)) {}  // NOLINT(google-explicit-constructor)
  Number(Extended value) : x(value) {}                  // NOLINT(google-explicit-constructor)
  Extended x;
  friend bool operator==(const Number& a, const Number& b) { return a.x == b.x; }
  friend bool operator<(const Number& a, const Number& b) { return a.x < b.x; }
};
void PrintTo(const Number& x, std::ostream* out);
std::ostream& operator<<(std::ostream& out, const Number& x);

// The fields as text, "-7fff:c000000000000000".
std::string Hex(const ExtendedParts& x);

}  // namespace testing
}  // namespace q7r

#endif  // Q7R_TESTS_SUPPORT_EXTENDED_VALUES_H_
