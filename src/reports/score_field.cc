#include "reports/score_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace q7r {

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kExponentFormFrom = 36;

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

// Adds one in the last place of the digits; true when the carry ran out of
// the first digit (the digits were all 9 and are now all 0).
bool IncrementLastPlace(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

std::uint32_t PowerOfFive(int n) {
  std::uint32_t power = 1;
  for (int i = 0; i < n; ++i) power *= 5;
  return power;
}

// The exact decimal digits of m * 2^e as one 64-bit integer (m * 2^e for
// e >= 0, m * 5^-e for e < 0, scaled by 10^e), when they fit: the common
// case of marks, halves and sums, which then needs no big arithmetic.
bool FitsInWord(std::uint64_t m, int e, std::uint64_t* digits) {
  if (e >= 0) {
    if (e >= 64 || (e > 0 && (m >> (64 - e)) != 0)) return false;
    *digits = m << e;
    return true;
  }
  std::uint64_t value = m;
  for (int n = -e; n > 0; --n) {
    if (value > UINT64_MAX / 5) return false;
    value *= 5;
  }
  *digits = value;
  return true;
}

// The decimal digits of a nonzero integer, most significant first.
std::string WordDecimal(std::uint64_t value) {
  char reversed[20];
  std::size_t count = 0;
  for (; value != 0; value /= 10) reversed[count++] = static_cast<char>('0' + value % 10);
  std::string digits(count, '0');
  for (std::size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return digits;
}

char DigitAt(const std::string& digits, int position) {
  if (position < 0 || position >= static_cast<int>(digits.size())) return '0';
  return digits[static_cast<std::size_t>(position)];
}

}  // namespace

SignificantDigits EighteenDigits(Extended value) {
  SignificantDigits result;
  const long double magnitude = std::fabs(value.value());
  if (magnitude == 0.0L || !std::isfinite(magnitude)) return result;
  // magnitude = significand * 2^binaryExponent with a 64-bit integer
  // significand, read from the x87 format and without its trailing zeros.
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &magnitude, sizeof magnitude);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, 8);
  const unsigned biased = bytes[8] | (static_cast<unsigned>(bytes[9] & 0x7FU) << 8U);
  int binaryExponent = (biased == 0 ? 1 : static_cast<int>(biased)) - 16383 - 63;
  const int zeros = std::countr_zero(significand);
  significand >>= static_cast<unsigned>(zeros);
  binaryExponent += zeros;
  int decimalShift = binaryExponent < 0 ? binaryExponent : 0;
  std::string all;
  std::uint64_t small = 0;
  if (FitsInWord(significand, binaryExponent, &small)) {
    all = WordDecimal(small);
  } else {
    BigInteger exact(significand);
    if (binaryExponent >= 0) {
      exact.ShiftLeft(binaryExponent);
    } else {
      // m / 2^n = m * 5^n / 10^n; 5^13 is the largest power of five in 32 bits.
      for (int n = -binaryExponent; n > 0; n -= 13) exact.MultiplyBy(PowerOfFive(n < 13 ? n : 13));
    }
    all = exact.Decimal();
  }
  result.exponent = static_cast<int>(all.size()) - 1 + decimalShift;
  if (all.size() > kSignificantDigits) {
    const char next = all[kSignificantDigits];
    bool roundUp = next > '5';
    if (next == '5') {
      const bool beyond = all.find_first_not_of('0', kSignificantDigits + 1) != std::string::npos;
      const bool odd = ((all[kSignificantDigits - 1] - '0') & 1) != 0;
      roundUp = beyond || odd;
    }
    all.resize(kSignificantDigits);
    if (roundUp && IncrementLastPlace(all)) {
      all.assign(1, '1');
      ++result.exponent;
    }
  }
  result.digits = std::move(all);
  return result;
}

std::string ScoreField(Extended value, int width, int decimals) {
  SignificantDigits number = EighteenDigits(value);
  const bool negative = value.IsNegative();
  std::string text;
  if (number.exponent >= kExponentFormFrom) {
    text.push_back(negative ? '-' : ' ');
    text.push_back(DigitAt(number.digits, 0));
    text.push_back('.');
    for (int i = 1; i < kSignificantDigits; ++i) text.push_back(DigitAt(number.digits, i));
    text += "E+";
    const std::string exponent = std::to_string(number.exponent);
    text.append(4 - exponent.size(), '0');
    text += exponent;
  } else {
    const int kept = number.exponent + 1 + decimals;
    if (kept < 0) {
      number.digits.clear();
    } else if (kept < kSignificantDigits) {
      const bool roundUp = DigitAt(number.digits, kept) >= '5';
      number.digits.resize(static_cast<std::size_t>(kept), '0');
      if (roundUp && IncrementLastPlace(number.digits)) {
        number.digits.assign(1, '1');
        ++number.exponent;
      }
    }
    if (negative) text.push_back('-');
    if (number.exponent >= 0) {
      for (int i = 0; i <= number.exponent; ++i) text.push_back(DigitAt(number.digits, i));
    } else {
      text.push_back('0');
    }
    if (decimals > 0) {
      text.push_back('.');
      if (number.exponent >= 0) {
        for (int i = 1; i <= decimals; ++i) {
          text.push_back(DigitAt(number.digits, number.exponent + i));
        }
      } else {
        const int zeros = std::min(-number.exponent - 1, decimals);
        text.append(static_cast<std::size_t>(zeros), '0');
        for (int i = 0; i < decimals - zeros; ++i) text.push_back(DigitAt(number.digits, i));
      }
    }
  }
  const auto fieldWidth = static_cast<std::size_t>(width);
  if (text.size() < fieldWidth) text.insert(0, fieldWidth - text.size(), ' ');
  return text;
}

}  // namespace q7r
