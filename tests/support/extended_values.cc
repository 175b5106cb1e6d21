/*
 * Builds extended values for tests bit by bit and prints them readably in failures. Bits sets the
 * three fields directly; Exact takes a whole number times a power of two and throws where it
 * doesn't fit; Nearest turns a decimal text into the nearest value, using whole numbers of any
 * size and no floating-point step, so that it rounds just once. The PrintTo overloads all lead to
 * Hex, which shows the bit pattern.
 */
#include "support/extended_values.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "numeric/decimal_digits.h"

namespace q7r {

namespace {

// Products and quotients of the rounding need 128 bits (an extension of GCC
// and Clang, as in the software extended type).
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63U;
constexpr int kDenormalUnit = 1 - kExtendedBias - 63;  // the weight of a denormal's last bit

// A natural number of any size: just what Nearest needs.
class Natural {
 public:
  // Zero is the empty vector, and the last limb is never 0. Compare and BitLength rely on that, so
  // every change has to keep it.
  explicit Natural(std::uint64_t value = 0) {
    for (; value != 0; value >>= 32U) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  // factor must not be 0, which would leave zero limbs on top. The largest product plus carry,
  // (2^32 - 1) * 2^32, fits 64 bits.
  void MultiplyAdd(std::uint32_t factor, std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32U;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void TimesPowerOfTen(int power) {
    for (; power > 0; --power) MultiplyAdd(10, 0);
  }
  // Multiplies by 2^bits, bits not negative: 35 puts one zero limb below and shifts the others by
  // 3. A shift of 0 is handled apart because moving a 32-bit limb by 32 is undefined.
  Natural Shifted(int bits) const {
    if (limbs_.empty()) return *this;
    Natural result;
    result.limbs_.assign(static_cast<std::size_t>(bits / 32), 0);
    const auto shift = static_cast<unsigned>(bits % 32);
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : limbs_) {
      result.limbs_.push_back(shift == 0 ? limb : (limb << shift) | carry);
      carry = shift == 0 ? 0 : limb >> (32U - shift);
    }
    if (carry != 0) result.limbs_.push_back(carry);
    return result;
  }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - std::countl_zero(limbs_.back());
  }
  bool IsZero() const { return limbs_.empty(); }

  friend int Compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  // Precondition: b <= *this.
  void Subtract(const Natural& b) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t take = borrow + (i < b.limbs_.size() ? b.limbs_[i] : 0U);
      // A limb too small borrows 2^32 from the next one: 2^32 less 1 leaves the limbs 0xFFFFFFFF
      // and 0, and the zero is then removed.
      borrow = limbs_[i] < take ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>((std::uint64_t{limbs_[i]} + (borrow << 32U)) - take);
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

 private:
  std::vector<std::uint32_t> limbs_;  // least significant first
};

// floor(dividend / divisor) for a quotient below 2^bits (at most 127), and
// whether a remainder is left.
struct Quotient {
  Wide value = 0;
  bool inexact = false;
};
Quotient Divide(Natural dividend, const Natural& divisor, int bits) {
  Quotient q;
  // Binary long division with at most one subtraction per bit, which is why the quotient must stay
  // below 2^bits. 7 / 2 with 2 bits: 4 goes, then 2, leaving 1, so the result is 3 and inexact.
  for (int bit = bits - 1; bit >= 0; --bit) {
    const Natural shifted = divisor.Shifted(bit);
    if (Compare(dividend, shifted) >= 0) {
      dividend.Subtract(shifted);
      q.value |= Wide{1} << static_cast<unsigned>(bit);
    }
  }
  q.inexact = !dividend.IsZero();
  return q;
}

int BitLength(Wide x) {
  const auto high = static_cast<std::uint64_t>(x >> 64U);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(x));
}

[[noreturn]] void NotADecimal(std::string_view text) {
  throw std::invalid_argument("not a decimal: " + std::string(text));
}

}  // namespace

void PrintTo(const ExtendedParts& x, std::ostream* out) { *out << testing::Hex(x); }

void PrintTo(const Extended& x, std::ostream* out) {
  const ExtendedParts parts = x.Decompose();
  *out << testing::Hex(parts);
  if (x.IsFinite()) {
    const SignificantDigits digits = EighteenDigits(x);
    std::string text(digits.view());
    // Fills up with zeros where the view is shorter, so that values print at the same width.
    text.resize(18, '0');
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%+05d", digits.exponent);
    *out << " (" << (parts.negative ? "-" : "") << text[0] << '.' << text.substr(1) << exponent
         << ')';
  }
}

void PrintTo(const Score& x, std::ostream* out) { PrintTo(x.Load(), out); }

namespace testing {

void PrintTo(const Number& x, std::ostream* out) { q7r::PrintTo(x.x, out); }

std::ostream& operator<<(std::ostream& out, const Number& x) {
  PrintTo(x, &out);
  return out;
}

std::string Hex(const ExtendedParts& x) {
  std::ostringstream out;
  out << (x.negative ? '-' : '+') << std::hex << std::setfill('0') << std::setw(4)
      << x.biasedExponent << ':' << std::setw(16) << x.significand;
  return out.str();
}

Extended Bits(bool negative, std::uint16_t biasedExponent, std::uint64_t significand) {
  return Extended::Compose(ExtendedParts{negative, biasedExponent, significand});
}

Extended Exact(std::int64_t numerator, int power2) {
  // Zero has no leading bit to move to the front; the shift below would be 64, which is undefined.
  if (numerator == 0) return Extended();
  const bool negative = numerator < 0;
  // Negating as unsigned also works for the smallest int64, whose magnitude no int64 can hold.
  const std::uint64_t magnitude = negative
                                      ? std::uint64_t{0} - static_cast<std::uint64_t>(numerator)
                                      : static_cast<std::uint64_t>(numerator);
  const int shift = std::countl_zero(magnitude);
  // magnitude * 2^power2 = (magnitude << shift) * 2^(power2 - shift), and a
  // normal value is significand * 2^(biasedExponent - bias - 63).
  const int biased = power2 - shift + kExtendedBias + 63;
  if (biased >= kExtendedMaxBiasedExponent) throw std::invalid_argument("Exact: too large");
  if (biased >= 1) {
    return Bits(negative, static_cast<std::uint16_t>(biased), magnitude << shift);
  }
  // A denormal: magnitude * 2^power2 on the grid of 2^kDenormalUnit.
  const int below = kDenormalUnit - power2;
  if (below < 0) return Bits(negative, 0, magnitude << static_cast<unsigned>(-below));
  if (below >= 64 || (magnitude & ((std::uint64_t{1} << static_cast<unsigned>(below)) - 1U)) != 0) {
    throw std::invalid_argument("Exact: not on the denormal grid");
  }
  return Bits(negative, 0, magnitude >> static_cast<unsigned>(below));
}

Extended Nearest(std::string_view text) {
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // digits collects the figures without the point and power10 makes up for it: "1.25e3" gives 125
  // and -2 + 3 = 1.
  Natural digits;
  int power10 = 0;
  bool any = false;
  bool point = false;
  for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
    if (text[at] == '.' && !point) {
      point = true;
    } else if (text[at] >= '0' && text[at] <= '9') {
      digits.MultiplyAdd(10, static_cast<std::uint32_t>(text[at] - '0'));
      if (point) --power10;
      any = true;
    } else {
      NotADecimal(text);
    }
  }
  if (!any) NotADecimal(text);
  if (at < text.size()) {
    ++at;
    const bool negativeExponent = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at == text.size()) NotADecimal(text);
    int exponent = 0;
    for (; at < text.size(); ++at) {
      // Checked before the next digit is added, which bounds exponent at 1000009 and rules out an
      // int overflow.
      if (text[at] < '0' || text[at] > '9' || exponent > 100000) NotADecimal(text);
      exponent = exponent * 10 + (text[at] - '0');
    }
    power10 += negativeExponent ? -exponent : exponent;
  }
  // Zero ends here whatever its exponent, its sign kept, as it has no bit length to scale by.
  if (digits.IsZero()) return negative ? -Extended() : Extended();

  // value = numerator / denominator * 2^-scale with the quotient of 67 or
  // 68 bits: 64 to keep, a rounding bit, one more, and whether any
  // remainder is left.
  Natural numerator = digits;
  Natural denominator(1);
  if (power10 >= 0) {
    numerator.TimesPowerOfTen(power10);
  } else {
    denominator.TimesPowerOfTen(-power10);
  }
  // For "0.1" the lengths are 1 and 4, so scale is 70 and 2^70 / 10 has 67 bits; unit is then 67 -
  // 1 - 70 - 63 = -67, and 3 bits are dropped.
  const int scale = 67 - (numerator.BitLength() - denominator.BitLength());
  if (scale >= 0) {
    numerator = numerator.Shifted(scale);
  } else {
    denominator = denominator.Shifted(-scale);
  }
  const Quotient q = Divide(numerator, denominator, 69);
  const int length = BitLength(q.value);
  // The weight of the last bit kept: 64 significant bits, or the denormal
  // grid below the smallest normal value.
  int unit = std::max(length - 1 - scale - 63, kDenormalUnit);
  const int dropped = unit + scale;  // at least 3
  Wide kept = 0;
  // At 128 or more the value is far below half the smallest denormal, so kept stays 0 and a signed
  // zero results; shifting a Wide that far would be undefined.
  if (dropped < 128) {
    const auto shift = static_cast<unsigned>(dropped);
    kept = q.value >> shift;
    const Wide rest = q.value & ((Wide{1} << shift) - 1U);
    const Wide half = Wide{1} << (shift - 1U);
    // Rounds to nearest, a tie to the even neighbour. A rest of exactly half is a tie only when
    // the division left no remainder; otherwise the value lies above it.
    if (rest > half || (rest == half && (q.inexact || (kept & 1U) != 0))) ++kept;
  }
  // Rounding up 64 ones gives 2^64; halving loses nothing and the weight rises by one.
  if (kept == Wide{1} << 64U) {
    kept >>= 1U;
    ++unit;
  }
  const auto significand = static_cast<std::uint64_t>(kept);
  // No leading bit means a denormal or zero. A denormal rounded up to 2^63 has it, and biased then
  // comes to 1, the smallest normal value.
  if ((significand & kLeadingBit) == 0) return Bits(negative, 0, significand);
  const int biased = unit + kExtendedBias + 63;
  // Too large a value becomes infinity here, while Exact throws.
  if (biased >= kExtendedMaxBiasedExponent) return Infinity(negative);
  return Bits(negative, static_cast<std::uint16_t>(biased), significand);
}

Extended Infinity(bool negative) { return Bits(negative, kExtendedMaxBiasedExponent, kLeadingBit); }

Extended Indefinite() {
  // The bit below the leading one marks a quiet NaN.
  return Bits(true, kExtendedMaxBiasedExponent, kLeadingBit | (kLeadingBit >> 1U));
}

}  // namespace testing
}  // namespace q7r
