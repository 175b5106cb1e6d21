// SoftExtended, the extended format in software.
//
// The tables give exact cases as bit patterns and hold on every machine.
// Where long double is the x87 format, the same tables are checked against
// the hardware, and a differential test runs many operations on operands
// chosen to reach every class of value and every rounding situation,
// comparing each result with the x87 unit bit for bit:
//   Q7R_SOFT_EXTENDED_OPERATIONS  number of arithmetic operations (300000)
//   Q7R_SOFT_EXTENDED_SEED        seed of the operand generator, to replay a run
#include "numeric/soft_extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/extended_values.h"
#include "support/x87_hardware.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cmath>
#include <random>
#endif

namespace q7r {
namespace {

using testing::Hex;

constexpr std::uint64_t kLeading = 0x8000000000000000;

constexpr ExtendedParts kPlusZero{false, 0, 0};
constexpr ExtendedParts kMinusZero{true, 0, 0};
constexpr ExtendedParts kOne{false, 0x3FFF, kLeading};
constexpr ExtendedParts kMinusOne{true, 0x3FFF, kLeading};
constexpr ExtendedParts kTwo{false, 0x4000, kLeading};
constexpr ExtendedParts kHalf{false, 0x3FFE, kLeading};
constexpr ExtendedParts kThree{false, 0x4000, 0xC000000000000000};
constexpr ExtendedParts kMinusThree{true, 0x4000, 0xC000000000000000};
constexpr ExtendedParts kFive{false, 0x4001, 0xA000000000000000};
constexpr ExtendedParts kOneThird{false, 0x3FFD, 0xAAAAAAAAAAAAAAAB};
constexpr ExtendedParts kMinusOneThird{true, 0x3FFD, 0xAAAAAAAAAAAAAAAB};
constexpr ExtendedParts kTwoPow63{false, 0x403E, kLeading};
// 1 + 2^-63 and 1 + 2^-62: one and two units in the last place above 1.
constexpr ExtendedParts kOnePlusUlp{false, 0x3FFF, 0x8000000000000001};
constexpr ExtendedParts kOnePlusTwoUlps{false, 0x3FFF, 0x8000000000000002};
// 2^-64 is half a unit in the last place of 1, 2^-65 half of that below 1.
constexpr ExtendedParts kTwoPowMinus64{false, 0x3FBF, kLeading};
constexpr ExtendedParts kTwoPowMinus65{false, 0x3FBE, kLeading};
constexpr ExtendedParts kThreeTwoPowMinus65{false, 0x3FBF, 0xC000000000000000};
constexpr ExtendedParts kTwoPowMinus65PlusTiny{false, 0x3FBE, 0x8000000000000001};
constexpr ExtendedParts kJustBelowOne{false, 0x3FFE, 0xFFFFFFFFFFFFFFFF};
constexpr ExtendedParts kJustBelowTwo{false, 0x3FFF, 0xFFFFFFFFFFFFFFFF};

constexpr ExtendedParts kTiny{false, 0, 1};  // 2^-16445, the smallest denormal
constexpr ExtendedParts kMinusTiny{true, 0, 1};
constexpr ExtendedParts kLargestDenormal{false, 0, 0x7FFFFFFFFFFFFFFF};
constexpr ExtendedParts kSmallestNormal{false, 1, kLeading};  // 2^-16382

constexpr ExtendedParts kLargest{false, 0x7FFE, 0xFFFFFFFFFFFFFFFF};
constexpr ExtendedParts kMinusLargest{true, 0x7FFE, 0xFFFFFFFFFFFFFFFF};
constexpr ExtendedParts kLargestUlp{false, 0x7FBF, kLeading};
constexpr ExtendedParts kLargestHalfUlp{false, 0x7FBE, kLeading};
constexpr ExtendedParts kLargestQuarterUlp{false, 0x7FBD, kLeading};
constexpr ExtendedParts kInfinity{false, 0x7FFF, kLeading};
constexpr ExtendedParts kMinusInfinity{true, 0x7FFF, kLeading};

constexpr ExtendedParts kIndefinite{true, 0x7FFF, 0xC000000000000000};
constexpr ExtendedParts kQuietNaN{false, 0x7FFF, 0xC000000000000123};
constexpr ExtendedParts kMinusQuietNaN{true, 0x7FFF, 0xC000000000000123};
constexpr ExtendedParts kLargerQuietNaN{false, 0x7FFF, 0xC000000000000124};
constexpr ExtendedParts kSignalingNaN{true, 0x7FFF, 0x8000000000000456};
constexpr ExtendedParts kSignalingNaNQuieted{true, 0x7FFF, 0xC000000000000456};
constexpr ExtendedParts kPlusSignalingNaN{false, 0x7FFF, 0x8000000000000456};

constexpr ExtendedParts Negated(ExtendedParts x) {
  x.negative = !x.negative;
  return x;
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

const char* Symbol(Op op) {
  switch (op) {
    case Op::kAdd:
      return "+";
    case Op::kSubtract:
      return "-";
    case Op::kMultiply:
      return "*";
    case Op::kDivide:
      return "/";
  }
  return "?";
}

ExtendedParts Apply(Op op, const ExtendedParts& a, const ExtendedParts& b) {
  const SoftExtended x = SoftExtended::FromParts(a);
  const SoftExtended y = SoftExtended::FromParts(b);
  switch (op) {
    case Op::kAdd:
      return (x + y).Parts();
    case Op::kSubtract:
      return (x - y).Parts();
    case Op::kMultiply:
      return (x * y).Parts();
    case Op::kDivide:
      return (x / y).Parts();
  }
  return ExtendedParts{};
}

struct ArithmeticCase {
  const char* what;
  Op op;
  ExtendedParts a;
  ExtendedParts b;
  ExtendedParts expected;
};

// Rounding at the last place, exact cancellation and signed zeros.
const ArithmeticCase kRoundingCases[] = {
    {"half a unit above 1 ties to the even 1", Op::kAdd, kOne, kTwoPowMinus64, kOne},
    {"half a unit above 1 + ulp ties up to the even 1 + 2 ulps", Op::kAdd, kOnePlusUlp,
     kTwoPowMinus64, kOnePlusTwoUlps},
    {"three quarters of a unit round up", Op::kAdd, kOne, kThreeTwoPowMinus65, kOnePlusUlp},
    {"a tie carries out of the significand into the exponent", Op::kAdd, kJustBelowTwo,
     kTwoPowMinus64, kTwo},
    {"half a unit below 1 ties to the even 1", Op::kSubtract, kOne, kTwoPowMinus65, kOne},
    {"just more than half a unit below 1 rounds down", Op::kSubtract, kOne, kTwoPowMinus65PlusTiny,
     kJustBelowOne},
    {"the smallest denormal vanishes beside 1", Op::kAdd, kOne, kTiny, kOne},
    {"the smallest denormal vanishes below 1", Op::kSubtract, kOne, kTiny, kOne},
    {"the smallest denormal vanishes below the largest value", Op::kSubtract, kLargest, kTiny,
     kLargest},
    {"3 * 0x5555555555555557 = 2^64 + 5 ties down to the even significand", Op::kMultiply, kThree,
     ExtendedParts{false, 0x403D, 0xAAAAAAAAAAAAAAAE},
     ExtendedParts{false, 0x403F, 0x8000000000000002}},
    {"3 * 0x5555555555555559 = 2^64 + 11 ties up to the even significand", Op::kMultiply, kThree,
     ExtendedParts{false, 0x403D, 0xAAAAAAAAAAAAAAB2},
     ExtendedParts{false, 0x403F, 0x8000000000000006}},
    {"(1 + ulp)^2 drops the 2^-126", Op::kMultiply, kOnePlusUlp, kOnePlusUlp, kOnePlusTwoUlps},
    {"1/3 rounds up", Op::kDivide, kOne, kThree, kOneThird},
    {"2/3 rounds up", Op::kDivide, kTwo, kThree, ExtendedParts{false, 0x3FFE, 0xAAAAAAAAAAAAAAAB}},
    {"-1/3", Op::kDivide, kOne, kMinusThree, kMinusOneThird},
    {"5/3", Op::kDivide, kFive, kThree, ExtendedParts{false, 0x3FFF, 0xD555555555555555}},
    {"an exact quotient", Op::kDivide, kThree, kTwo,
     ExtendedParts{false, 0x3FFF, 0xC000000000000000}},
    {"x - x is +0", Op::kSubtract, kOneThird, kOneThird, kPlusZero},
    {"-x + x is +0", Op::kAdd, kMinusOneThird, kOneThird, kPlusZero},
    {"-x - -x is +0", Op::kSubtract, kMinusOneThird, kMinusOneThird, kPlusZero},
    {"-0 + -0 is -0", Op::kAdd, kMinusZero, kMinusZero, kMinusZero},
    {"+0 + -0 is +0", Op::kAdd, kPlusZero, kMinusZero, kPlusZero},
    {"-0 + +0 is +0", Op::kAdd, kMinusZero, kPlusZero, kPlusZero},
    {"-0 - +0 is -0", Op::kSubtract, kMinusZero, kPlusZero, kMinusZero},
    {"-0 - -0 is +0", Op::kSubtract, kMinusZero, kMinusZero, kPlusZero},
    {"-0 + a denormal is the denormal", Op::kAdd, kMinusZero, kTiny, kTiny},
    {"-0 * 5 is -0", Op::kMultiply, kMinusZero, kFive, kMinusZero},
    {"-1 * +0 is -0", Op::kMultiply, kMinusOne, kPlusZero, kMinusZero},
    {"-0 * -1 is +0", Op::kMultiply, kMinusZero, kMinusOne, kPlusZero},
    {"+0 / -3 is -0", Op::kDivide, kPlusZero, kMinusThree, kMinusZero},
    {"-0 / -3 is +0", Op::kDivide, kMinusZero, kMinusThree, kPlusZero},
};

// The denormal range and the ends of the exponent range.
const ArithmeticCase kRangeCases[] = {
    {"smallest denormal * 2", Op::kMultiply, kTiny, kTwo, ExtendedParts{false, 0, 2}},
    {"smallest denormal * 2^63 is the smallest normal", Op::kMultiply, kTiny, kTwoPow63,
     kSmallestNormal},
    {"smallest denormal / 2 ties to +0", Op::kDivide, kTiny, kTwo, kPlusZero},
    {"-smallest denormal / 2 ties to -0", Op::kDivide, kMinusTiny, kTwo, kMinusZero},
    {"smallest denormal * 3/4 rounds up to itself", Op::kMultiply, kTiny,
     ExtendedParts{false, 0x3FFE, 0xC000000000000000}, kTiny},
    {"3 denormal units / 2 tie up to 2 units", Op::kDivide, ExtendedParts{false, 0, 3}, kTwo,
     ExtendedParts{false, 0, 2}},
    {"5 denormal units / 2 tie down to 2 units", Op::kMultiply, ExtendedParts{false, 0, 5}, kHalf,
     ExtendedParts{false, 0, 2}},
    {"smallest denormal squared is +0", Op::kMultiply, kTiny, kTiny, kPlusZero},
    {"-smallest denormal * smallest denormal is -0", Op::kMultiply, kMinusTiny, kTiny, kMinusZero},
    {"smallest normal - smallest denormal is the largest denormal", Op::kSubtract, kSmallestNormal,
     kTiny, kLargestDenormal},
    {"largest denormal + smallest denormal is the smallest normal", Op::kAdd, kLargestDenormal,
     kTiny, kSmallestNormal},
    {"(2^-16382 + 2^-16445) / 2 ties to the even denormal", Op::kMultiply,
     ExtendedParts{false, 1, 0x8000000000000001}, kHalf,
     ExtendedParts{false, 0, 0x4000000000000000}},
    {"(2^-16382 + 3 * 2^-16445) / 2 ties up to the even denormal", Op::kMultiply,
     ExtendedParts{false, 1, 0x8000000000000003}, kHalf,
     ExtendedParts{false, 0, 0x4000000000000002}},
    {"(2 - 2^-63) * 2^-16383 ties up into the smallest normal", Op::kMultiply, kJustBelowTwo,
     ExtendedParts{false, 0, 0x4000000000000000}, kSmallestNormal},
    // The exact quotient is (1.5 - 2^-65) * 2^-16445: rounded once it is one
    // denormal unit; rounded first to 64 bits (giving 1.5) and then to the
    // grid it would be two.
    {"a tiny quotient is rounded once, straight to the denormal grid", Op::kDivide,
     ExtendedParts{false, 39, 0xBFFFFFFFFFFFFFFF}, ExtendedParts{false, 16483, 0xFFFFFFFFFFFFFFFF},
     kTiny},
    // 7 * 2^-10 times y * 2^-16508 with 7y = (2k + 1) * 2^9 + 1 and k =
    // 2^56 + 2, even: the exact product lies one 2^-16455 above the tie
    // between k and k + 1 denormal units and rounds up to k + 1. Rounded
    // first to 64 bits it would be the tie itself, which goes to the even k.
    {"a tiny product beside a tie is rounded once, straight to the denormal grid", Op::kMultiply,
     ExtendedParts{false, 16375, 0xE000000000000000}, ExtendedParts{false, 1, 0x92492492492493B7},
     ExtendedParts{false, 0, 0x0100000000000003}},
    {"largest + one unit overflows", Op::kAdd, kLargest, kLargestUlp, kInfinity},
    {"largest + half a unit ties up (odd significand) and overflows", Op::kAdd, kLargest,
     kLargestHalfUlp, kInfinity},
    {"largest + a quarter unit stays", Op::kAdd, kLargest, kLargestQuarterUlp, kLargest},
    {"largest * 2 overflows", Op::kMultiply, kLargest, kTwo, kInfinity},
    {"-largest * 2 overflows to -inf", Op::kMultiply, kMinusLargest, kTwo, kMinusInfinity},
    {"largest / (1/2) overflows", Op::kDivide, kLargest, kHalf, kInfinity},
    {"largest * smallest denormal", Op::kMultiply, kLargest, kTiny,
     ExtendedParts{false, 0x3FC1, 0xFFFFFFFFFFFFFFFF}},
};

// Infinities, invalid operations and NaN operands.
const ArithmeticCase kSpecialCases[] = {
    {"inf - inf is invalid", Op::kSubtract, kInfinity, kInfinity, kIndefinite},
    {"-inf + inf is invalid", Op::kAdd, kMinusInfinity, kInfinity, kIndefinite},
    {"inf + inf", Op::kAdd, kInfinity, kInfinity, kInfinity},
    {"inf - -inf", Op::kSubtract, kInfinity, kMinusInfinity, kInfinity},
    {"inf + -largest", Op::kAdd, kInfinity, kMinusLargest, kInfinity},
    {"1 - inf", Op::kSubtract, kOne, kInfinity, kMinusInfinity},
    {"inf * 0 is invalid", Op::kMultiply, kInfinity, kPlusZero, kIndefinite},
    {"-0 * inf is invalid", Op::kMultiply, kMinusZero, kInfinity, kIndefinite},
    {"inf * -2", Op::kMultiply, kInfinity, ExtendedParts{true, 0x4000, kLeading}, kMinusInfinity},
    {"0 / 0 is invalid", Op::kDivide, kPlusZero, kPlusZero, kIndefinite},
    {"inf / -inf is invalid", Op::kDivide, kInfinity, kMinusInfinity, kIndefinite},
    {"1 / 0", Op::kDivide, kOne, kPlusZero, kInfinity},
    {"-1 / 0", Op::kDivide, kMinusOne, kPlusZero, kMinusInfinity},
    {"1 / -0", Op::kDivide, kOne, kMinusZero, kMinusInfinity},
    {"-1 / -0", Op::kDivide, kMinusOne, kMinusZero, kInfinity},
    {"smallest denormal / 0", Op::kDivide, kTiny, kPlusZero, kInfinity},
    {"inf / 0", Op::kDivide, kInfinity, kPlusZero, kInfinity},
    {"-1 / inf", Op::kDivide, kMinusOne, kInfinity, kMinusZero},
    {"a quiet NaN passes through", Op::kAdd, kQuietNaN, kOne, kQuietNaN},
    {"a NaN subtrahend keeps its sign", Op::kSubtract, kOne, kMinusQuietNaN, kMinusQuietNaN},
    {"a NaN beats an invalid operation", Op::kMultiply, kPlusZero, kQuietNaN, kQuietNaN},
    {"a NaN beats an infinity", Op::kSubtract, kInfinity, kQuietNaN, kQuietNaN},
    {"a NaN beats a division by zero", Op::kDivide, kQuietNaN, kPlusZero, kQuietNaN},
    {"a signaling NaN is quieted", Op::kMultiply, kOne, kSignalingNaN, kSignalingNaNQuieted},
    {"of two quiet NaNs the larger significand wins", Op::kAdd, kQuietNaN, kLargerQuietNaN,
     kLargerQuietNaN},
    {"... in either order", Op::kDivide, kLargerQuietNaN, kMinusQuietNaN, kLargerQuietNaN},
    {"a quiet NaN beats a signaling one with a larger significand", Op::kAdd, kSignalingNaN,
     ExtendedParts{false, 0x7FFF, 0xC000000000000001},
     ExtendedParts{false, 0x7FFF, 0xC000000000000001}},
    {"equal significands, signs differ: positive", Op::kAdd, kMinusQuietNaN, kQuietNaN, kQuietNaN},
    {"equal significands, both negative: negative", Op::kMultiply, kMinusQuietNaN, kMinusQuietNaN,
     kMinusQuietNaN},
    {"two signaling NaNs, equal significands: quieted, positive", Op::kSubtract, kSignalingNaN,
     kPlusSignalingNaN, Negated(kSignalingNaNQuieted)},
    {"the indefinite NaN against a larger quiet NaN", Op::kAdd, kIndefinite, kQuietNaN, kQuietNaN},
};

void CheckCases(const ArithmeticCase* begin, const ArithmeticCase* end) {
  for (const ArithmeticCase* c = begin; c != end; ++c) {
    EXPECT_EQ(Apply(c->op, c->a, c->b), c->expected)
        << c->what << ": " << Hex(c->a) << ' ' << Symbol(c->op) << ' ' << Hex(c->b);
  }
}

TEST(SoftExtendedTable, RoundsOnceToNearestEven) {
  CheckCases(std::begin(kRoundingCases), std::end(kRoundingCases));
}

TEST(SoftExtendedTable, DenormalsAndOverflow) {
  CheckCases(std::begin(kRangeCases), std::end(kRangeCases));
}

TEST(SoftExtendedTable, InfinitiesAndNaNs) {
  CheckCases(std::begin(kSpecialCases), std::end(kSpecialCases));
}

TEST(SoftExtendedTable, FromIntegerIsExact) {
  struct Case {
    std::int64_t value;
    ExtendedParts expected;
  };
  const Case cases[] = {
      {0, kPlusZero},
      {1, kOne},
      {-1, kMinusOne},
      {3, kThree},
      {-3, kMinusThree},
      {std::numeric_limits<std::int64_t>::max(), ExtendedParts{false, 0x403D, 0xFFFFFFFFFFFFFFFE}},
      {std::numeric_limits<std::int64_t>::min(), ExtendedParts{true, 0x403E, kLeading}},
      {std::numeric_limits<std::int64_t>::min() + 1,
       ExtendedParts{true, 0x403D, 0xFFFFFFFFFFFFFFFE}},
      {0x123456789, ExtendedParts{false, 0x401F, 0x91A2B3C480000000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoftExtended::FromInteger(c.value).Parts(), c.expected) << c.value;
  }
  EXPECT_EQ(SoftExtended().Parts(), kPlusZero);
  // Above the largest signed integer the leading bit is the integer's own.
  EXPECT_EQ(SoftExtended::FromUnsigned(0).Parts(), kPlusZero);
  EXPECT_EQ(SoftExtended::FromUnsigned(3).Parts(), kThree);
  EXPECT_EQ(SoftExtended::FromUnsigned(0xFFFFFFFFFFFFFFFF).Parts(),
            (ExtendedParts{false, 0x403E, 0xFFFFFFFFFFFFFFFF}));
  EXPECT_EQ(SoftExtended::FromUnsigned(kLeading).Parts(), kTwoPow63);
}

TEST(SoftExtendedTable, NegationFlipsOnlyTheSign) {
  for (const ExtendedParts& x :
       {kPlusZero, kMinusZero, kOneThird, kTiny, kMinusInfinity, kIndefinite, kSignalingNaN}) {
    EXPECT_EQ((-SoftExtended::FromParts(x)).Parts(), Negated(x)) << Hex(x);
  }
}

TEST(SoftExtendedTable, FiniteAndSignTests) {
  struct Case {
    ExtendedParts x;
    bool finite;
    bool negative;
  };
  const Case cases[] = {
      {kPlusZero, true, false},   {kMinusZero, true, true},  {kMinusTiny, true, true},
      {kLargest, true, false},    {kInfinity, false, false}, {kMinusInfinity, false, true},
      {kIndefinite, false, true}, {kQuietNaN, false, false},
  };
  for (const Case& c : cases) {
    const SoftExtended x = SoftExtended::FromParts(c.x);
    EXPECT_EQ(x.IsFinite(), c.finite) << Hex(c.x);
    EXPECT_EQ(x.IsNegative(), c.negative) << Hex(c.x);
  }
}

enum class Order { kLess, kEqual, kGreater, kUnordered };

// All six comparisons of a and b, and of b and a, against their order.
void CheckOrder(const ExtendedParts& a, const ExtendedParts& b, Order order) {
  const SoftExtended x = SoftExtended::FromParts(a);
  const SoftExtended y = SoftExtended::FromParts(b);
  const std::string pair = Hex(a) + " vs " + Hex(b);
  EXPECT_EQ(x == y, order == Order::kEqual) << pair;
  EXPECT_EQ(x != y, order != Order::kEqual) << pair;
  EXPECT_EQ(x < y, order == Order::kLess) << pair;
  EXPECT_EQ(x > y, order == Order::kGreater) << pair;
  EXPECT_EQ(x <= y, order == Order::kLess || order == Order::kEqual) << pair;
  EXPECT_EQ(x >= y, order == Order::kGreater || order == Order::kEqual) << pair;
  EXPECT_EQ(y < x, order == Order::kGreater) << pair;
  EXPECT_EQ(y >= x, order == Order::kLess || order == Order::kEqual) << pair;
}

TEST(SoftExtendedTable, Comparisons) {
  struct Case {
    ExtendedParts a;
    ExtendedParts b;
    Order order;
  };
  const Case cases[] = {
      {kMinusZero, kPlusZero, Order::kEqual},
      {kOneThird, kOneThird, Order::kEqual},
      {kInfinity, kInfinity, Order::kEqual},
      {kOne, kOnePlusUlp, Order::kLess},
      {kOne, kTwo, Order::kLess},
      {kMinusOne, kMinusThree, Order::kGreater},
      {kMinusTiny, kTiny, Order::kLess},
      {kMinusZero, kTiny, Order::kLess},
      {kMinusTiny, kPlusZero, Order::kLess},
      {kLargestDenormal, kSmallestNormal, Order::kLess},
      {kMinusInfinity, kMinusLargest, Order::kLess},
      {kLargest, kInfinity, Order::kLess},
      {kQuietNaN, kOne, Order::kUnordered},
      {kQuietNaN, kQuietNaN, Order::kUnordered},
      {kInfinity, kIndefinite, Order::kUnordered},
      {kPlusZero, kSignalingNaN, Order::kUnordered},
  };
  for (const Case& c : cases) CheckOrder(c.a, c.b, c.order);
}

#if defined(Q7R_HAVE_X87_HARDWARE)

// ---- The x87 unit as the reference ----

__extension__ typedef unsigned __int128 Wide;

using testing::FromHardware;
using testing::ToHardware;

long double HardwareApply(Op op, long double a, long double b) {
  switch (op) {
    case Op::kAdd:
      return a + b;
    case Op::kSubtract:
      return a - b;
    case Op::kMultiply:
      return a * b;
    case Op::kDivide:
      return a / b;
  }
  return 0.0L;
}

// Why the hardware cannot serve as the reference here, or empty: long double
// must be the x87 format and the unit must round to nearest at 64 bits with
// every exception masked.
std::string HardwareUnusable() {
  if (std::numeric_limits<long double>::digits != 64) return "long double is not the x87 format";
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  if ((control & 0x0F00U) != 0x0300U) return "the x87 unit is not at 64 bits, to nearest";
  if ((control & 0x003FU) != 0x003FU) return "x87 exceptions are unmasked";
  return std::string();
}

TEST(SoftExtendedHardware, TablesAgreeWithTheX87) {
  const std::string unusable = HardwareUnusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  const std::span<const ArithmeticCase> tables[] = {kRoundingCases, kRangeCases, kSpecialCases};
  for (const std::span<const ArithmeticCase> table : tables) {
    for (const ArithmeticCase& c : table) {
      EXPECT_EQ(FromHardware(HardwareApply(c.op, ToHardware(c.a), ToHardware(c.b))), c.expected)
          << c.what;
    }
  }
}

std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  std::uint64_t value = 0;
  for (const char* at = text; *at != '\0'; ++at) {
    if (*at < '0' || *at > '9' || value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
      ADD_FAILURE() << name << " is not a decimal number: " << text;
      return fallback;
    }
    value = value * 10 + static_cast<std::uint64_t>(*at - '0');
  }
  return value;
}

// value = integer * 2^exponent as extended fields, when that is exact and in range.
std::optional<ExtendedParts> Exact(bool negative, std::uint64_t integer, int exponent) {
  if (integer == 0) return ExtendedParts{negative, 0, 0};
  const int shift = std::countl_zero(integer);
  const std::uint64_t significand = integer << shift;
  const int biased = exponent - shift + 16383 + 63;
  if (biased > 0x7FFE) return std::nullopt;
  if (biased >= 1) return ExtendedParts{negative, static_cast<std::uint16_t>(biased), significand};
  const int denormalShift = 1 - biased;
  if (denormalShift >= 64) return std::nullopt;
  if ((significand & ((std::uint64_t{1} << denormalShift) - 1)) != 0) return std::nullopt;
  return ExtendedParts{negative, 0, significand >> denormalShift};
}

// Operands for the differential test: every class of value, and pairs built
// so that the exact result is a tie or lies just beside one.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }
  // 0 .. n - 1 (n > 0); the tiny bias of the modulo does not matter here.
  std::uint64_t Below(std::uint64_t n) { return Bits() % n; }
  int Between(int low, int high) {  // low .. high
    return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low) + 1));
  }
  bool Coin() { return (Bits() & 1U) != 0; }
  // An odd number of exactly `length` bits (1..64).
  std::uint64_t OddOfLength(int length) {
    const std::uint64_t top = std::uint64_t{1} << (length - 1);
    const std::uint64_t mask = length == 64 ? ~std::uint64_t{0} : (top << 1U) - 1U;
    return (Bits() & mask) | top | 1U;
  }

  // A significand with the leading bit set, in one of a few shapes: random,
  // sparse, all ones with a few holes, or with only its top or bottom bits
  // varying (so that additions meet long runs of zeros or ones).
  std::uint64_t Significand() {
    switch (Below(6)) {
      case 0: {
        std::uint64_t s = kLeading;
        for (int bits = Between(0, 3); bits > 0; --bits) s |= std::uint64_t{1} << Below(63);
        return s;
      }
      case 1: {
        std::uint64_t s = ~std::uint64_t{0};
        for (int holes = Between(0, 3); holes > 0; --holes) s &= ~(std::uint64_t{1} << Below(63));
        return s;
      }
      case 2:
        return kLeading | (Bits() >> Between(1, 63));
      case 3:
        return kLeading | (Bits() << Between(1, 63));
      default:
        return kLeading | Bits();
    }
  }

  ExtendedParts Normal(int lowBiased, int highBiased) {
    return ExtendedParts{Coin(), static_cast<std::uint16_t>(Between(lowBiased, highBiased)),
                         Significand()};
  }

  ExtendedParts NaN() {
    const bool quiet = Below(3) != 0;
    std::uint64_t payload = Bits() & (0x3FFFFFFFFFFFFFFFU >> Between(0, 62));
    if (Below(4) == 0) payload &= 0xFFU;  // small payloads meet equal ones more often
    if (!quiet && payload == 0) payload = 1;
    return ExtendedParts{Coin(), 0x7FFF, kLeading | (quiet ? 0x4000000000000000U : 0U) | payload};
  }

  // One operand of any class.
  ExtendedParts Any() {
    const std::uint64_t pick = Below(100);
    if (pick < 7) return ExtendedParts{Coin(), 0, 0};
    if (pick < 15) return ExtendedParts{Coin(), 0, (Bits() >> Between(1, 63)) | 1U};
    if (pick < 19) {
      const ExtendedParts edges[] = {kTiny, kLargestDenormal, kSmallestNormal, kLargest, kOne};
      ExtendedParts x = edges[Below(5)];
      x.negative = Coin();
      return x;
    }
    if (pick < 29) return Normal(1, 130);
    if (pick < 37) return Normal(0x7FFE - 130, 0x7FFE);
    if (pick < 60) return Normal(0x3FFF - 80, 0x3FFF + 80);
    if (pick < 75) return Normal(1, 0x7FFE);
    if (pick < 84) {
      const int length = Between(1, 64);
      const std::uint64_t integer = Bits() >> (64 - length);
      return *Exact(Coin(), integer, 0);
    }
    if (pick < 88) return ExtendedParts{Coin(), 0x7FFF, kLeading};
    if (pick < 95) return NaN();
    if (pick < 97) return kIndefinite;
    if (!results_.empty()) return results_[Below(results_.size())];
    return kOne;
  }

  // A result worth reusing as an operand later.
  void Remember(const ExtendedParts& x) {
    if (results_.size() < 64) {
      results_.push_back(x);
    } else {
      results_[Below(64)] = x;
    }
  }

  // Two operands, from one of the constructions below.
  std::pair<ExtendedParts, ExtendedParts> Pair() {
    std::optional<std::pair<ExtendedParts, ExtendedParts>> pair;
    switch (Below(12)) {
      case 0:
        pair = CloseValues();
        break;
      case 1:
        pair = SumTie();
        break;
      case 2:
        pair = ProductTie();
        break;
      case 3:
        pair = DenormalProductTie();
        break;
      case 4:
        pair = DenormalProductBesideTie();
        break;
      case 5:
        pair = DenormalQuotientBesideTie();
        break;
      case 6:
        pair = DenormalQuotientTie();
        break;
      case 7:
        pair = NaNPair();
        break;
      default:
        break;
    }
    if (pair) return *pair;
    return {Any(), Any()};
  }

 private:
  // a and a value near it, of either sign: sums and differences that cancel.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> CloseValues() {
    const ExtendedParts a = Coin() ? Normal(1, 0x7FFE) : Normal(1, 70);
    ExtendedParts b = a;
    b.negative = Coin();
    const std::uint64_t delta = Bits() >> Between(40, 63);
    b.significand = Coin() ? b.significand + delta : b.significand - delta;
    if (Below(4) == 0 && b.biasedExponent > 1) {
      --b.biasedExponent;
      b.significand = ~std::uint64_t{0} - (Bits() >> Between(40, 63));
    }
    b.significand |= kLeading;
    return std::pair{a, b};
  }

  // a and an odd multiple of half a unit in a's last place (or of the next
  // lower binade's), or just beside half a unit: sums at a tie or a sticky
  // bit away from it.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> SumTie() {
    const ExtendedParts a = Coin() ? Normal(1, 0x7FFE) : Normal(0x7FFE - 2, 0x7FFE);
    const int unit = a.biasedExponent - 16383 - 63;  // the weight of a's last bit
    const int below = Below(4) == 0 ? 2 : 1;
    std::optional<ExtendedParts> b;
    switch (Below(3)) {
      case 0:
        b = Exact(Coin(), (Bits() >> Between(1, 63)) | 1U, unit - below);
        break;
      case 1:  // half a unit and a little more
        b = Exact(Coin(), kLeading | (Bits() >> Between(40, 63)), unit - below - 63);
        break;
      default:  // a little less than half a unit
        b = Exact(Coin(), ~std::uint64_t{0} - (Bits() >> Between(40, 63)), unit - below - 64);
        break;
    }
    if (!b) return std::nullopt;
    return Coin() ? std::pair{a, *b} : std::pair{*b, a};
  }

  // Odd x and y whose product has 65 bits: exactly half a unit below the
  // 64 kept.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> ProductTie() {
    const std::uint64_t x = OddOfLength(Between(2, 63));
    const Wide low = ((Wide{1} << 64U) + x - 1) / x;
    const Wide high = std::min<Wide>(((Wide{1} << 65U) - 1) / x, ~std::uint64_t{0});
    if (low > high) return std::nullopt;
    std::uint64_t y = static_cast<std::uint64_t>(low + Bits() % (high - low + 1));
    if ((y & 1U) == 0) y = y < high ? y + 1 : y - 1;
    if (y < low) return std::nullopt;
    const auto a = Exact(Coin(), x, Between(-300, 300));
    const auto b = Exact(Coin(), y, Between(-300, 300));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }

  // Odd x and y placed so that the last bit of their product has half the
  // weight of the denormal grid: a tie among the denormals.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> DenormalProductTie() {
    const int xLength = Between(1, 63);
    const std::uint64_t x = OddOfLength(xLength);
    const std::uint64_t y = OddOfLength(Between(1, 64 - xLength));
    const int xExponent = Between(-16445, -1);
    const auto a = Exact(Coin(), x, xExponent);
    const auto b = Exact(Coin(), y, -16446 - xExponent);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }

  // A product that among the denormals lies one unit of its 65th bit or
  // further away from a tie: P = (2k + 1) * 2^(t - 1) +- 1 = x * y, with the
  // last bit of k on the denormal grid. Rounding the product to 64 bits
  // first would land on the tie; the x87 unit rounds it once.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> DenormalProductBesideTie() {
    const int kLength = Between(4, 62);
    const int xLength = Between(3, kLength - 1);
    const int t = Between(66 - kLength, 63 - kLength + xLength);
    const std::uint64_t x = OddOfLength(xLength);
    const int offset = Coin() ? 1 : -1;
    // r = 2^-(t - 1) mod x; then 2k + 1 = -offset * r (mod x).
    const Wide inverseOfTwo = (Wide{x} + 1) / 2;
    Wide r = 1;
    for (int i = 0; i < t - 1; ++i) r = r * inverseOfTwo % x;
    const Wide c = offset > 0 ? (x - r) % x : r;
    // 2k + 1 = c + j * x, of kLength + 1 bits.
    const Wide lowest = (Wide{1} << kLength) + 1;
    const Wide highest = (Wide{1} << (kLength + 1)) - 1;
    const Wide jLow = lowest > c ? (lowest - c + x - 1) / x : 0;
    const Wide jHigh = (highest - c) / x;
    if (jLow > jHigh) return std::nullopt;
    Wide j = jLow + Bits() % (jHigh - jLow + 1);
    if (((c + j * x) & 1U) == 0) j = j < jHigh ? j + 1 : j - 1;
    const Wide oddK = c + j * x;
    if (j < jLow || (oddK & 1U) == 0) return std::nullopt;
    const Wide product = offset > 0 ? (oddK << (t - 1)) + 1 : (oddK << (t - 1)) - 1;
    if (product % x != 0 || product / x > ~std::uint64_t{0}) return std::nullopt;
    const auto y = static_cast<std::uint64_t>(product / x);
    const int xExponent = Between(-16445, -t);
    const auto a = Exact(Coin(), x, xExponent);
    const auto b = Exact(Coin(), y, -16445 - t - xExponent);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }

  // A / (2^64 - 1) with A = k, 0, then ones: among the denormals the
  // quotient lies a quarter of its 65th bit below a tie, so rounding it to
  // 64 bits first would land on the tie.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> DenormalQuotientBesideTie() {
    const int kLength = Between(1, 62);
    const std::uint64_t k = (Bits() >> (64 - kLength)) | (std::uint64_t{1} << (kLength - 1));
    const std::uint64_t dividend =
        (k << (64 - kLength)) | ((std::uint64_t{1} << (63 - kLength)) - 1);
    const int divisorExponent = Between(0, 16300);
    const auto a = Exact(Coin(), dividend, divisorExponent + kLength - 16445 - 64);
    const auto b = Exact(Coin(), ~std::uint64_t{0}, divisorExponent - 64);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }

  // (x * y) / y with x odd and the quotient's last bit at half the
  // denormal grid: an exact tie.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> DenormalQuotientTie() {
    const int xLength = Between(1, 63);
    const std::uint64_t x = OddOfLength(xLength);
    // y has at most 64 - xLength bits, so that x * y fits.
    const std::uint64_t y = Bits() >> std::min(63, xLength + static_cast<int>(Below(4)));
    if (y == 0) return std::nullopt;
    const int yExponent = Between(1, 16000);
    const auto a = Exact(Coin(), x * y, yExponent - 16446);
    const auto b = Exact(Coin(), y, yExponent);
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
  }

  // Two NaNs with the same payload, signs and quiet bits chosen freely.
  std::optional<std::pair<ExtendedParts, ExtendedParts>> NaNPair() {
    const ExtendedParts a = NaN();
    ExtendedParts b = a;
    b.negative = Coin();
    if (Coin() && (b.significand & 0x3FFFFFFFFFFFFFFFU) != 0) b.significand ^= 0x4000000000000000U;
    return Coin() ? std::pair{a, b} : std::pair{b, a};
  }

  std::mt19937_64 random_;
  std::vector<ExtendedParts> results_;
};

// A label followed by text (built by appending: GCC 12 warns wrongly about
// "literal" + std::string at -O3).
std::string Labelled(const char* label, const std::string& text) {
  std::string result(label);
  result += text;
  return result;
}

// Runs until the number of arithmetic operations is reached; stops
// reporting after a few mismatches.
class Differential {
 public:
  explicit Differential(std::uint64_t seed) : source_(seed), seed_(seed) {}

  // Returns the number of arithmetic operations compared.
  std::uint64_t Run(std::uint64_t operations) {
    std::uint64_t done = 0;
    for (std::uint64_t pair = 0; done < operations && mismatches_ < kMaxReports; ++pair) {
      const auto [a, b] = source_.Pair();
      for (const Op op : {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide}) {
        const ExtendedParts soft = Apply(op, a, b);
        const ExtendedParts hard = FromHardware(HardwareApply(op, ToHardware(a), ToHardware(b)));
        if (soft != hard) Report(pair, Hex(a) + ' ' + Symbol(op) + ' ' + Hex(b), soft, hard);
        if (source_.Below(8) == 0) source_.Remember(hard);
        ++done;
      }
      CheckUnary(pair, a);
      CheckComparisons(pair, a, b);
      CheckInteger(pair);
    }
    return done;
  }

 private:
  static constexpr int kMaxReports = 20;

  void Report(std::uint64_t pair, const std::string& operation, const std::string& soft,
              const std::string& hard) {
    ++mismatches_;
    ADD_FAILURE() << "seed " << seed_ << ", pair " << pair << ": " << operation << "\n  soft "
                  << soft << "\n  x87  " << hard;
  }
  void Report(std::uint64_t pair, const std::string& operation, const ExtendedParts& soft,
              const ExtendedParts& hard) {
    Report(pair, operation, Hex(soft), Hex(hard));
  }

  void CheckUnary(std::uint64_t pair, const ExtendedParts& a) {
    const SoftExtended x = SoftExtended::FromParts(a);
    const long double h = ToHardware(a);
    const ExtendedParts hard = FromHardware(-h);
    if ((-x).Parts() != hard) Report(pair, Labelled("-", Hex(a)), (-x).Parts(), hard);
    if (x.IsFinite() != std::isfinite(h)) {
      Report(pair, Labelled("IsFinite ", Hex(a)), x.IsFinite() ? "true" : "false",
             x.IsFinite() ? "false" : "true");
    }
    if (x.IsNegative() != std::signbit(h)) {
      Report(pair, Labelled("IsNegative ", Hex(a)), x.IsNegative() ? "true" : "false",
             x.IsNegative() ? "false" : "true");
    }
  }

  void CheckComparisons(std::uint64_t pair, const ExtendedParts& a, const ExtendedParts& b) {
    const SoftExtended x = SoftExtended::FromParts(a);
    const SoftExtended y = SoftExtended::FromParts(b);
    const long double g = ToHardware(a);
    const long double h = ToHardware(b);
    const bool soft[] = {x == y, x != y, x<y, x> y, x <= y, x >= y};
    const bool hard[] = {g == h, g != h, g<h, g> h, g <= h, g >= h};
    const char* names[] = {"==", "!=", "<", ">", "<=", ">="};
    for (int i = 0; i < 6; ++i) {
      if (soft[i] != hard[i]) {
        Report(pair, Hex(a) + ' ' + names[i] + ' ' + Hex(b), soft[i] ? "true" : "false",
               hard[i] ? "true" : "false");
      }
    }
  }

  void CheckInteger(std::uint64_t pair) {
    const int length = source_.Between(0, 64);
    const std::uint64_t bits = length == 0 ? 0 : source_.Bits() >> (64 - length);
    const auto value = static_cast<std::int64_t>(bits);
    const ExtendedParts soft = SoftExtended::FromInteger(value).Parts();
    const ExtendedParts hard = FromHardware(static_cast<long double>(value));
    if (soft != hard) Report(pair, Labelled("FromInteger ", std::to_string(value)), soft, hard);
    const ExtendedParts softUnsigned = SoftExtended::FromUnsigned(bits).Parts();
    const ExtendedParts hardUnsigned = FromHardware(static_cast<long double>(bits));
    if (softUnsigned != hardUnsigned) {
      Report(pair, Labelled("FromUnsigned ", std::to_string(bits)), softUnsigned, hardUnsigned);
    }
  }

  OperandSource source_;
  std::uint64_t seed_;
  int mismatches_ = 0;
};

TEST(SoftExtendedHardware, RandomOperationsAgreeWithTheX87) {
  const std::string unusable = HardwareUnusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  const std::uint64_t operations = EnvironmentNumber("Q7R_SOFT_EXTENDED_OPERATIONS", 300000);
  const std::uint64_t seed = EnvironmentNumber("Q7R_SOFT_EXTENDED_SEED", 0x51A7C0DE);
  const std::uint64_t done = Differential(seed).Run(operations);
  // The count and the seed of this run, for the record of a long run.
  std::printf("%llu arithmetic operations compared with the x87 unit, seed %llu\n",
              static_cast<unsigned long long>(done), static_cast<unsigned long long>(seed));
  RecordProperty("operations", std::to_string(done));
}

#endif  // x87

}  // namespace
}  // namespace q7r
