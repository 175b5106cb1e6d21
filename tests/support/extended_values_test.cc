// The exact constructions the test tables are written with.
#include "support/extended_values.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/x87_hardware.h"

namespace q7r::testing {
namespace {

constexpr std::uint64_t kLeading = 0x8000000000000000;

TEST(ExtendedValuesTest, ExactIsTheIntegerTimesThePowerOfTwo) {
  EXPECT_EQ(Exact(15, -1).Decompose(), (ExtendedParts{false, 0x4001, 0xF000000000000000}));
  EXPECT_EQ(Exact(-3).Decompose(), (ExtendedParts{true, 0x4000, 0xC000000000000000}));
  EXPECT_EQ(Exact(0).Decompose(), (ExtendedParts{false, 0, 0}));
  EXPECT_EQ(Exact(1, 16383).Decompose(), (ExtendedParts{false, 0x7FFE, kLeading}));
  EXPECT_EQ(Exact(1, -16382).Decompose(), (ExtendedParts{false, 1, kLeading}));
  // Below the smallest normal value: denormals, exactly or not at all.
  EXPECT_EQ(Exact(1, -16445).Decompose(), (ExtendedParts{false, 0, 1}));
  EXPECT_EQ(Exact(-6, -16446).Decompose(), (ExtendedParts{true, 0, 3}));
  EXPECT_EQ(Exact(5, -16385).Decompose(), (ExtendedParts{false, 0, 0x5000000000000000}));
  EXPECT_THROW(Exact(3, -16446), std::invalid_argument);
  EXPECT_THROW(Exact(1, 16384), std::invalid_argument);
}

TEST(ExtendedValuesTest, NearestRoundsTheExactDecimalOnce) {
  struct Case {
    const char* text;
    ExtendedParts expected;
  } cases[] = {
      {"7.5", {false, 0x4001, 0xF000000000000000}},
      {"-0.25", {true, 0x3FFD, kLeading}},
      {"0.1", {false, 0x3FFB, 0xCCCCCCCCCCCCCCCD}},
      {"1e3", {false, 0x4008, 0xFA00000000000000}},
      {"-0", {true, 0, 0}},
      {"000.000", {false, 0, 0}},
      // 1 + 2^-64 is halfway between 1 and the next value: to the even 1;
      // anything above it goes up.
      {"1.0000000000000000000542101086242752217003726400434970855712890625",
       {false, 0x3FFF, kLeading}},
      {"1.00000000000000000005421010862427522170037264004349708557128906251",
       {false, 0x3FFF, kLeading | 1U}},
      // 1 + 3 * 2^-64 is halfway between two values: to the even one above.
      {"1.0000000000000000001626303258728256651011179201304912567138671875",
       {false, 0x3FFF, kLeading | 2U}},
      // The largest value, and beyond it (by more than half a unit) infinity.
      {"1.18973149535723176502e4932", {false, 0x7FFE, 0xFFFFFFFFFFFFFFFF}},
      {"1.2e4932", {false, 0x7FFF, kLeading}},
      // Denormals, rounded once on their own grid of 2^-16445 = 3.6451995e-4951.
      {"3e-4951", {false, 0, 1}},
      {"1.5e-4951", {false, 0, 0}},
      {"-1.1e-4950", {true, 0, 3}},
      {"3.3621031431120935063e-4932", {false, 1, kLeading}},  // the smallest normal value
  };
  for (const Case& c : cases) EXPECT_EQ(Nearest(c.text).Decompose(), c.expected) << c.text;
  EXPECT_THROW(Nearest("1,5"), std::invalid_argument);
  EXPECT_THROW(Nearest("e5"), std::invalid_argument);
  EXPECT_THROW(Nearest("1e"), std::invalid_argument);
}

#if defined(Q7R_HAVE_X87_HARDWARE)
// Where long double is the x87 format, a literal means the nearest value
// too: the compiler's rounding and Nearest's must agree (in either build).
TEST(ExtendedValuesTest, NearestAgreesWithTheCompilersLiterals) {
#define Q7R_LITERAL(digits) \
  { #digits, digits##L }
  const struct {
    const char* text;
    long double value;
  } cases[] = {
      Q7R_LITERAL(12.35),
      Q7R_LITERAL(3.9),
      Q7R_LITERAL(1.1),
      Q7R_LITERAL(99.95),
      Q7R_LITERAL(0.001),
      Q7R_LITERAL(1.7015e38),
      Q7R_LITERAL(1e4932),
      Q7R_LITERAL(1e-4932),
      Q7R_LITERAL(3e-39),
      Q7R_LITERAL(2.9e-39),
      Q7R_LITERAL(1.5e36),
      Q7R_LITERAL(1e27),
      Q7R_LITERAL(10.02),
      Q7R_LITERAL(0.96),
      Q7R_LITERAL(4.4e-4950),
      Q7R_LITERAL(9999999999999999999.0),
      Q7R_LITERAL(1000000000000000015.0),
  };
#undef Q7R_LITERAL
  for (const auto& c : cases)
    EXPECT_EQ(Nearest(c.text).Decompose(), FromHardware(c.value)) << c.text;
}
#endif

}  // namespace
}  // namespace q7r::testing
