#include "numeric/decimal_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace q7r {

namespace {

constexpr int kSignificantDigits = 18;

// A nonnegative integer of any size, little-endian in base 2^32: just enough
// to write the exact decimal expansion of an extended value.
class BigInteger {
 public:
  explicit BigInteger(std::uint64_t value) {
    words_.push_back(static_cast<std::uint32_t>(value));
    words_.push_back(static_cast<std::uint32_t>(value >> 32U));
    Trim();
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& word : words_) {
      const std::uint64_t product = static_cast<std::uint64_t>(word) * factor + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32U;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
  }

  void ShiftLeft(int bits) {
    for (; bits >= 31; bits -= 31) MultiplyBy(1U << 31U);
    if (bits > 0) MultiplyBy(1U << static_cast<unsigned>(bits));
  }

  // The decimal digits, most significant first.
  std::string Decimal() const {
    std::vector<std::uint32_t> rest = words_;
    std::string reversed;
    while (!rest.empty()) {
      std::uint64_t remainder = 0;
      for (std::size_t i = rest.size(); i-- > 0;) {
        const std::uint64_t current = (remainder << 32U) | rest[i];
        rest[i] = static_cast<std::uint32_t>(current / 1000000000U);
        remainder = current % 1000000000U;
      }
      while (!rest.empty() && rest.back() == 0) rest.pop_back();
      for (int i = 0; i < 9; ++i) {
        reversed.push_back(static_cast<char>('0' + remainder % 10));
        remainder /= 10;
        if (rest.empty() && remainder == 0) break;
      }
    }
    return std::string(reversed.rbegin(), reversed.rend());
  }

 private:
  void Trim() {
    while (!words_.empty() && words_.back() == 0) words_.pop_back();
  }
  std::vector<std::uint32_t> words_;
};

constexpr std::uint64_t kEighteenDigitLimit = 1000000000000000000ULL;  // 10^18

// 5^0 .. 5^27, the powers of five that fit in 64 bits.
constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 5;
  return powers;
}();

std::uint32_t PowerOfFive(int n) {
  return static_cast<std::uint32_t>(kPowersOfFive[static_cast<std::size_t>(n)]);
}

// The exact decimal digits of m * 2^e as one 64-bit integer (m * 2^e for
// e >= 0, m * 5^-e for e < 0, to be scaled by 10^e), when they fit: the
// common case of marks, halves and sums, which then needs no big numbers.
bool FitsInWord(std::uint64_t m, int e, std::uint64_t* digits) {
  if (e >= 0) {
    if (e >= 64 || (e > 0 && (m >> (64 - e)) != 0)) return false;
    *digits = m << e;
    return true;
  }
  if (-e >= static_cast<int>(kPowersOfFive.size())) return false;
  const std::uint64_t power = kPowersOfFive[static_cast<std::size_t>(-e)];
  if (m > std::numeric_limits<std::uint64_t>::max() / power) return false;
  *digits = m * power;
  return true;
}

// Rounds all the exact digits (the first of them not 0, their last place
// 10^decimalShift) to the first 18, to nearest with a tie to even.
SignificantDigits RoundToEighteen(const char* all, int count, int decimalShift) {
  SignificantDigits result;
  result.exponent = count - 1 + decimalShift;
  result.count = std::min(count, kSignificantDigits);
  std::memcpy(result.digits, all, static_cast<std::size_t>(result.count));
  if (count > kSignificantDigits) {
    const char next = all[kSignificantDigits];
    bool roundUp = next > '5';
    if (next == '5') {
      const bool beyond =
          std::any_of(all + kSignificantDigits + 1, all + count, [](char ch) { return ch != '0'; });
      const bool odd = ((all[kSignificantDigits - 1] - '0') & 1) != 0;
      roundUp = beyond || odd;
    }
    if (roundUp && IncrementLastPlace(result.digits, result.count)) {
      result.digits[0] = '1';
      result.count = 1;
      ++result.exponent;
    }
  }
  return result;
}

// |value| = significand * 2^binaryExponent with an odd 64-bit integer
// significand (finite and nonzero values only).
void OddSignificand(const ExtendedParts& parts, std::uint64_t* significand, int* binaryExponent) {
  const int zeros = std::countr_zero(parts.significand);
  *significand = parts.significand >> static_cast<unsigned>(zeros);
  *binaryExponent = (parts.biasedExponent == 0 ? 1 : static_cast<int>(parts.biasedExponent)) -
                    kExtendedBias - 63 + zeros;
}

// Whether the value is 0 (of either sign).
bool IsZero(const ExtendedParts& parts) {
  return parts.biasedExponent == 0 && parts.significand == 0;
}

bool IsFinite(const ExtendedParts& parts) {
  return parts.biasedExponent != kExtendedMaxBiasedExponent;
}

}  // namespace

bool IncrementLastPlace(char* digits, int count) {
  for (int i = count; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

int DigitCount(std::uint64_t value) {
  int count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  return value >= 10 ? count + 1 : count;
}

char* PutDigits(std::uint64_t value, int count, char* out) {
  // Two digits a step, from the last place up.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* at = out + count;
  for (int left = count; left >= 2; left -= 2) {
    const std::uint64_t pair = value % 100;
    value /= 100;
    at -= 2;
    std::memcpy(at, &kPairs[2 * pair], 2);
  }
  if (at != out) *--at = static_cast<char>('0' + value % 10);
  return out + count;
}

bool ShortDecimal(const ExtendedParts& parts, std::uint64_t* scaled, int* places) {
  // The largest odd significand m for which m * 5^n stays below 10^18.
  static constexpr std::array<std::uint64_t, 19> kLargestFactor = [] {
    std::array<std::uint64_t, 19> largest{};
    for (std::size_t n = 0; n < largest.size(); ++n) {
      largest[n] = (kEighteenDigitLimit - 1) / kPowersOfFive[n];
    }
    return largest;
  }();
  *places = 0;
  *scaled = 0;
  if (IsZero(parts)) return true;
  if (!IsFinite(parts)) return false;
  std::uint64_t significand = 0;
  int binaryExponent = 0;
  OddSignificand(parts, &significand, &binaryExponent);
  if (binaryExponent < 0) {
    // m / 2^n = m * 5^n / 10^n.
    const auto n = static_cast<std::size_t>(-binaryExponent);
    if (n >= kLargestFactor.size() || significand > kLargestFactor[n]) return false;
    *scaled = significand * kPowersOfFive[n];
    *places = -binaryExponent;
    return true;
  }
  if (binaryExponent >= 64 || significand > (kEighteenDigitLimit - 1) >> binaryExponent) {
    return false;
  }
  *scaled = significand << binaryExponent;
  return true;
}

SignificantDigits EighteenDigits(Extended value) {
  const ExtendedParts parts = value.Decompose();
  if (IsZero(parts) || !IsFinite(parts)) return SignificantDigits();
  std::uint64_t significand = 0;
  int binaryExponent = 0;
  OddSignificand(parts, &significand, &binaryExponent);
  const int decimalShift = binaryExponent < 0 ? binaryExponent : 0;
  std::uint64_t small = 0;
  if (FitsInWord(significand, binaryExponent, &small)) {
    char digits[20];
    const int count = DigitCount(small);
    PutDigits(small, count, digits);
    return RoundToEighteen(digits, count, decimalShift);
  }
  BigInteger exact(significand);
  if (binaryExponent >= 0) {
    exact.ShiftLeft(binaryExponent);
  } else {
    // m / 2^n = m * 5^n / 10^n; 5^13 is the largest power of five in 32 bits.
    for (int n = -binaryExponent; n > 0; n -= 13) exact.MultiplyBy(PowerOfFive(n < 13 ? n : 13));
  }
  const std::string all = exact.Decimal();
  return RoundToEighteen(all.data(), static_cast<int>(all.size()), decimalShift);
}

}  // namespace q7r
