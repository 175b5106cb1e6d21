#include "numeric/soft_extended.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <utility>

namespace q7r {

namespace {

// Products of two significands and the dividends of a quotient need 128
// bits. GCC and Clang both provide this type (as an extension, hence the
// keyword that keeps -Wpedantic quiet).
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint16_t kSpecialExponent = kExtendedMaxBiasedExponent;  // infinities and NaNs
constexpr std::uint16_t kLargestNormalExponent = 0x7FFE;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63U;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62U;
constexpr std::uint64_t kIndefiniteSignificand = kLeadingBit | kQuietBit;

// A normal value with biased exponent e is significand * 2^(e - kNormalShift);
// a denormal is significand * 2^kDenormalUnit, the grid below the smallest
// normal value 2^-16382.
constexpr int kNormalShift = kExtendedBias + 63;
constexpr int kDenormalUnit = 1 - kNormalShift;  // -16445

bool IsNaN(const ExtendedParts& x) {
  return x.biasedExponent == kSpecialExponent && x.significand != kLeadingBit;
}
bool IsInfinity(const ExtendedParts& x) {
  return x.biasedExponent == kSpecialExponent && x.significand == kLeadingBit;
}
bool IsZero(const ExtendedParts& x) { return x.biasedExponent == 0 && x.significand == 0; }

ExtendedParts Zero(bool negative) { return ExtendedParts{negative, 0, 0}; }
ExtendedParts Infinity(bool negative) {
  return ExtendedParts{negative, kSpecialExponent, kLeadingBit};
}
// The NaN the x87 unit delivers for an invalid operation.
ExtendedParts Indefinite() { return ExtendedParts{true, kSpecialExponent, kIndefiniteSignificand}; }
ExtendedParts Quieted(ExtendedParts nan) {
  nan.significand |= kQuietBit;
  return nan;
}

// The NaN an operation with at least one NaN operand gives, as the x87 unit
// chooses it (checked on the hardware by the differential test):
//   - one NaN operand: that NaN, quieted;
//   - two NaNs: the one with the larger significand, quieted. The quiet bit
//     counts, so a quiet NaN wins over a signaling one whatever their
//     payloads. With equal significands the sign bit is set only when both
//     have it.
// The order of the operands does not matter, nor does the operation.
ExtendedParts PropagateNaN(const ExtendedParts& a, const ExtendedParts& b) {
  if (!IsNaN(b)) return Quieted(a);
  if (!IsNaN(a)) return Quieted(b);
  if (a.significand > b.significand) return Quieted(a);
  if (b.significand > a.significand) return Quieted(b);
  return Quieted(ExtendedParts{a.negative && b.negative, kSpecialExponent, a.significand});
}

// A finite nonzero value as significand * 2^exponent with the leading
// significand bit set, denormals included.
struct Unpacked {
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
};

// Precondition: x is finite and not zero.
Unpacked Unpack(const ExtendedParts& x) {
  if (x.biasedExponent == 0) {
    const int shift = std::countl_zero(x.significand);
    return Unpacked{x.negative, kDenormalUnit - shift, x.significand << shift};
  }
  return Unpacked{x.negative, static_cast<int>(x.biasedExponent) - kNormalShift, x.significand};
}

int BitLength(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64U);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

// The extended value nearest to magnitude * 2^exponent (ties to even), with
// the given sign: the one rounding step every operation ends with.
//
// Rounding keeps 64 significant bits, or fewer where the value lies below
// 2^-16382: there the last kept bit has the weight 2^-16445 of the denormal
// grid, so a tiny result is rounded once, straight from the exact value.
//
// A caller whose exact result has bits beyond `magnitude` sets bit 0 of
// magnitude when any of them is nonzero (a "sticky" bit); the exact value
// then lies strictly between magnitude - 1 and magnitude + 1 units, and an
// odd magnitude is never a rounding boundary. That is only right when at
// least two bits are dropped, which callers ensure by passing a magnitude of
// 66 bits or more whenever they set a sticky bit.
ExtendedParts Round(bool negative, Wide magnitude, int exponent) {
  if (magnitude == 0) return Zero(negative);
  // 2^leading <= value < 2^(leading + 1)
  const int leading = exponent + BitLength(magnitude) - 1;
  // The weight of the last bit kept, and how many bits of magnitude lie below it.
  int unit = std::max(leading - 63, kDenormalUnit);
  const int dropped = unit - exponent;
  Wide kept = 0;
  if (dropped <= 0) {
    // Exact: the value has at most 64 significant bits above the grid.
    kept = magnitude << static_cast<unsigned>(-dropped);
  } else if (dropped > 128) {
    // All of magnitude lies below half the smallest denormal.
    return Zero(negative);
  } else {
    const auto shift = static_cast<unsigned>(dropped);
    const Wide rest = shift == 128 ? magnitude : magnitude & ((Wide{1} << shift) - 1U);
    const Wide half = Wide{1} << (shift - 1U);
    kept = shift == 128 ? 0 : magnitude >> shift;
    if (rest > half || (rest == half && (kept & 1U) != 0)) ++kept;
  }
  if (kept == (Wide{1} << 64U)) {
    // Rounding carried out of the significand: 2^64 units are 2^63 of the next.
    kept >>= 1U;
    ++unit;
  }
  if (kept == 0) return Zero(negative);
  const auto significand = static_cast<std::uint64_t>(kept);
  // A significand without its leading bit is a denormal (then unit is the
  // denormal grid); one rounded up to 2^63 there is the smallest normal.
  if ((significand & kLeadingBit) == 0) return ExtendedParts{negative, 0, significand};
  const int biased = unit + kNormalShift;
  if (biased > kLargestNormalExponent) return Infinity(negative);
  return ExtendedParts{negative, static_cast<std::uint16_t>(biased), significand};
}

// Precondition: a and b finite and nonzero.
ExtendedParts AddFinite(Unpacked a, Unpacked b) {
  if (a.exponent < b.exponent) std::swap(a, b);
  // Both significands move up by 62 bits, so that the sum cannot overflow
  // 128 bits and the smaller addend keeps 62 bits below its last one when
  // it is aligned. Anything shifted out below bit 0 only counts as sticky;
  // that happens only when the exponents differ by more than 62, and then
  // the result has at least 125 bits.
  constexpr unsigned kRoom = 62;
  const Wide larger = Wide{a.significand} << kRoom;
  Wide smaller = Wide{b.significand} << kRoom;
  const int difference = a.exponent - b.exponent;
  if (difference >= 126) {
    smaller = 1;  // entirely below bit 0, but not zero
  } else if (difference > 0) {
    const auto shift = static_cast<unsigned>(difference);
    const bool sticky = (smaller & ((Wide{1} << shift) - 1U)) != 0;
    smaller = (smaller >> shift) | (sticky ? 1U : 0U);
  }
  const int exponent = a.exponent - static_cast<int>(kRoom);
  if (a.negative == b.negative) return Round(a.negative, larger + smaller, exponent);
  // An exact cancellation gives +0.
  if (larger == smaller) return Zero(false);
  if (larger > smaller) return Round(a.negative, larger - smaller, exponent);
  return Round(b.negative, smaller - larger, exponent);
}

ExtendedParts Add(const ExtendedParts& a, const ExtendedParts& b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  if (IsInfinity(a)) {
    if (IsInfinity(b) && a.negative != b.negative) return Indefinite();
    return a;
  }
  if (IsInfinity(b)) return b;
  if (IsZero(a) && IsZero(b)) return Zero(a.negative && b.negative);
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;
  return AddFinite(Unpack(a), Unpack(b));
}

ExtendedParts Multiply(const ExtendedParts& a, const ExtendedParts& b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const bool negative = a.negative != b.negative;
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsZero(a) || IsZero(b)) return Indefinite();
    return Infinity(negative);
  }
  if (IsZero(a) || IsZero(b)) return Zero(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  // The product of two 64-bit significands is exact in 128 bits.
  return Round(negative, Wide{x.significand} * y.significand, x.exponent + y.exponent);
}

ExtendedParts Divide(const ExtendedParts& a, const ExtendedParts& b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  const bool negative = a.negative != b.negative;
  if (IsInfinity(a)) return IsInfinity(b) ? Indefinite() : Infinity(negative);
  if (IsInfinity(b)) return Zero(negative);
  if (IsZero(a)) return IsZero(b) ? Indefinite() : Zero(negative);
  if (IsZero(b)) return Infinity(negative);
  const Unpacked x = Unpack(a);
  const Unpacked y = Unpack(b);
  // Long division of x.significand * 2^66 by y.significand: the quotient of
  // the two significands lies in (1/2, 2), so it gets 66 or 67 bits, at
  // least two below the 64 kept; whatever remains becomes the sticky bit.
  // The first 64 bits below the point come from one 128-by-64 division, the
  // last two from a second step on its remainder.
  const Wide divisor = y.significand;
  const Wide dividend = Wide{x.significand} << 64U;
  Wide quotient = dividend / divisor;
  Wide remainder = dividend % divisor;
  remainder <<= 2U;
  quotient = (quotient << 2U) | (remainder / divisor);
  remainder %= divisor;
  if (remainder != 0) quotient |= 1U;
  return Round(negative, quotient, x.exponent - y.exponent - 66);
}

// |a| < |b| for values that are not NaNs. The encoding orders magnitudes:
// first by exponent, then by significand (denormals, with exponent 0 and the
// leading bit clear, stay below the smallest normal, infinity above all).
bool MagnitudeLess(const ExtendedParts& a, const ExtendedParts& b) {
  if (a.biasedExponent != b.biasedExponent) return a.biasedExponent < b.biasedExponent;
  return a.significand < b.significand;
}

// a < b for values that are not NaNs, -0 and +0 being equal.
bool OrderedLess(const ExtendedParts& a, const ExtendedParts& b) {
  if (IsZero(a) && IsZero(b)) return false;
  if (a.negative != b.negative) return a.negative;
  return a.negative ? MagnitudeLess(b, a) : MagnitudeLess(a, b);
}

}  // namespace

SoftExtended SoftExtended::FromParts(ExtendedParts parts) {
  assert(parts.biasedExponent == 0 ? (parts.significand & kLeadingBit) == 0
                                   : (parts.significand & kLeadingBit) != 0);
  assert(parts.biasedExponent <= kSpecialExponent);
  return SoftExtended(parts);
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return SoftExtended(Add(a.parts_, b.parts_));
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
  // A NaN operand comes through with its own sign, so it must be chosen
  // before b's sign is flipped.
  if (IsNaN(a.parts_) || IsNaN(b.parts_)) return SoftExtended(PropagateNaN(a.parts_, b.parts_));
  return SoftExtended(Add(a.parts_, (-b).parts_));
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  return SoftExtended(Multiply(a.parts_, b.parts_));
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  return SoftExtended(Divide(a.parts_, b.parts_));
}

SoftExtended operator-(SoftExtended a) {
  a.parts_.negative = !a.parts_.negative;
  return a;
}

bool operator==(SoftExtended a, SoftExtended b) {
  if (IsNaN(a.parts_) || IsNaN(b.parts_)) return false;
  if (IsZero(a.parts_) && IsZero(b.parts_)) return true;
  return a.parts_ == b.parts_;
}

bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }

bool operator<(SoftExtended a, SoftExtended b) {
  if (IsNaN(a.parts_) || IsNaN(b.parts_)) return false;
  return OrderedLess(a.parts_, b.parts_);
}

bool operator>(SoftExtended a, SoftExtended b) { return b < a; }

bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }

bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

bool SoftExtended::IsFinite() const { return parts_.biasedExponent != kSpecialExponent; }

}  // namespace q7r
