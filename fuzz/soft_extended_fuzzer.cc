// SoftExtended against the x87 unit, bit for bit: every operation on any two
// extended values must give the bits the hardware gives at 64-bit precision,
// rounding to nearest (the unit's state at program start on x86-64 Linux).
//
// Input: one byte choosing the operation, then two operands of 10 bytes each
// in the x87 format (low byte first); missing bytes count as zero. The
// leading significand bit is set or cleared to match the exponent, since
// pseudo-denormals, unnormals and pseudo-infinities never arise in the
// program. The operations: + - * /, negation, the six comparisons, and the
// conversion of the first operand's low 8 bytes as a 64-bit integer, signed
// and unsigned.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "numeric/soft_extended.h"
#include "support/x87_hardware.h"

#if !defined(Q7R_HAVE_X87_HARDWARE)
#error "the reference is the x87 unit, with long double in its format"
#endif

namespace {

using q7r::ExtendedParts;
using q7r::SoftExtended;
using q7r::testing::FromHardware;
using q7r::testing::ToHardware;

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63U;

ExtendedParts OperandFrom(const std::uint8_t* bytes) {
  ExtendedParts x;
  std::memcpy(&x.significand, bytes, 8);
  const auto signAndExponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8U));
  x.negative = (signAndExponent & 0x8000U) != 0;
  x.biasedExponent = static_cast<std::uint16_t>(signAndExponent & 0x7FFFU);
  if (x.biasedExponent == 0) {
    x.significand &= ~kLeadingBit;
  } else {
    x.significand |= kLeadingBit;
  }
  return x;
}

void Print(const char* label, const ExtendedParts& x) {
  std::fprintf(stderr, "  %s %c%04x:%016llx\n", label, x.negative ? '-' : '+',
               static_cast<unsigned>(x.biasedExponent),
               static_cast<unsigned long long>(x.significand));
}

void RequireSame(const char* operation, const ExtendedParts& a, const ExtendedParts& b,
                 const ExtendedParts& soft, const ExtendedParts& hard) {
  if (soft == hard) return;
  std::fprintf(stderr, "operation %s\n", operation);
  Print("a   ", a);
  Print("b   ", b);
  Print("soft", soft);
  Print("x87 ", hard);
  q7r::fuzz::Violation("SoftExtended differs from the x87 unit");
}

void RequireSameTruth(const char* operation, const ExtendedParts& a, const ExtendedParts& b,
                      bool soft, bool hard) {
  if (soft == hard) return;
  std::fprintf(stderr, "operation %s: soft %d, x87 %d\n", operation, soft, hard);
  Print("a   ", a);
  Print("b   ", b);
  q7r::fuzz::Violation("a SoftExtended comparison differs from the x87 unit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t input[21] = {};
  std::memcpy(input, data, size < sizeof input ? size : sizeof input);
  const ExtendedParts a = OperandFrom(input + 1);
  const ExtendedParts b = OperandFrom(input + 11);
  const SoftExtended x = SoftExtended::FromParts(a);
  const SoftExtended y = SoftExtended::FromParts(b);
  const long double g = ToHardware(a);
  const long double h = ToHardware(b);
  switch (input[0] % 12) {
    case 0:
      RequireSame("a + b", a, b, (x + y).Parts(), FromHardware(g + h));
      break;
    case 1:
      RequireSame("a - b", a, b, (x - y).Parts(), FromHardware(g - h));
      break;
    case 2:
      RequireSame("a * b", a, b, (x * y).Parts(), FromHardware(g * h));
      break;
    case 3:
      RequireSame("a / b", a, b, (x / y).Parts(), FromHardware(g / h));
      break;
    case 4:
      RequireSame("-a", a, b, (-x).Parts(), FromHardware(-g));
      RequireSameTruth("a finite", a, b, x.IsFinite(), std::isfinite(g));
      RequireSameTruth("a negative", a, b, x.IsNegative(), std::signbit(g));
      break;
    case 5:
      RequireSameTruth("a == b", a, b, x == y, g == h);
      break;
    case 6:
      RequireSameTruth("a != b", a, b, x != y, g != h);
      break;
    case 7:
      RequireSameTruth("a < b", a, b, x < y, g < h);
      break;
    case 8:
      RequireSameTruth("a > b", a, b, x > y, g > h);
      break;
    case 9:
      RequireSameTruth("a <= b", a, b, x <= y, g <= h);
      break;
    case 10:
      RequireSameTruth("a >= b", a, b, x >= y, g >= h);
      break;
    default: {
      std::int64_t integer = 0;
      std::memcpy(&integer, input + 1, 8);
      RequireSame("integer from a's low 8 bytes", a, b, SoftExtended::FromInteger(integer).Parts(),
                  FromHardware(static_cast<long double>(integer)));
      const auto bits = static_cast<std::uint64_t>(integer);
      RequireSame("unsigned integer from a's low 8 bytes", a, b,
                  SoftExtended::FromUnsigned(bits).Parts(),
                  FromHardware(static_cast<long double>(bits)));
      break;
    }
  }
  return 0;
}
