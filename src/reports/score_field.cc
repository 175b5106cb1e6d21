#include "reports/score_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "reports/fields.h"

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

// Adds one in the last place of the first count digits; true when the
// carry ran out of the first digit (they were all 9 and are now all 0).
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

// How many decimal digits value has (1 for 0).
int DigitCount(std::uint64_t value) {
  int count = 1;
  for (value /= 10; value != 0; value /= 10) ++count;
  return count;
}

// Writes the count lowest decimal digits of value at text + *length, most
// significant first and with leading zeros, and advances *length.
void AppendDigits(std::uint64_t value, int count, char* text, int* length) {
  for (int i = count; i-- > 0;) {
    text[*length + i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  *length += count;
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

// magnitude = significand * 2^binaryExponent with an odd 64-bit integer
// significand, read from the x87 format (finite and nonzero magnitudes only).
void Decompose(long double magnitude, std::uint64_t* significand, int* binaryExponent) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &magnitude, sizeof magnitude);
  std::memcpy(significand, bytes, 8);
  const unsigned biased = bytes[8] | (static_cast<unsigned>(bytes[9] & 0x7FU) << 8U);
  const int zeros = std::countr_zero(*significand);
  *significand >>= static_cast<unsigned>(zeros);
  *binaryExponent = (biased == 0 ? 1 : static_cast<int>(biased)) - 16383 - 63 + zeros;
}

constexpr std::uint64_t kEighteenDigitLimit = 1000000000000000000ULL;  // 10^18

// 10^0 .. 10^18.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// |value| as scaled / 10^places exactly, with scaled below 10^18 and at most
// 18 places: true for marks, halves and most sums. Their 18 significant
// digits then are the exact digits, with nothing to round.
bool ShortDecimal(Extended value, std::uint64_t* scaled, int* places) {
  const long double magnitude = std::fabs(value.value());
  *places = 0;
  *scaled = 0;
  if (magnitude == 0.0L) return true;
  if (!std::isfinite(magnitude)) return false;
  std::uint64_t significand = 0;
  int binaryExponent = 0;
  Decompose(magnitude, &significand, &binaryExponent);
  if (binaryExponent < -18) return false;
  if (!FitsInWord(significand, binaryExponent, scaled) || *scaled >= kEighteenDigitLimit) {
    return false;
  }
  *places = binaryExponent < 0 ? -binaryExponent : 0;
  return true;
}

// The fixed form of a short decimal, rounded half away from zero to d
// decimals: the same text as the digit-by-digit rule gives for it.
void AppendShortDecimalField(std::string& out, bool negative, std::uint64_t scaled, int places,
                             int width, int decimals) {
  int fractionDigits = places;
  if (decimals < places) {
    const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(places - decimals)];
    const std::uint64_t rest = scaled % divisor;
    scaled /= divisor;
    if (rest >= divisor / 2) ++scaled;
    fractionDigits = decimals;
  }
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  std::uint64_t integer = scaled / unit;
  char text[64];
  int length = 0;
  if (negative) text[length++] = '-';
  AppendDigits(integer, DigitCount(integer), text, &length);
  if (decimals > 0) {
    text[length++] = '.';
    AppendDigits(scaled % unit, fractionDigits, text, &length);
    for (int i = fractionDigits; i < decimals; ++i) text[length++] = '0';
  }
  AppendRightAligned(out, std::string_view(text, static_cast<std::size_t>(length)), width);
}

char DigitAt(const SignificantDigits& number, int position) {
  if (position < 0 || position >= number.count) return '0';
  return number.digits[position];
}

}  // namespace

SignificantDigits EighteenDigits(Extended value) {
  const long double magnitude = std::fabs(value.value());
  if (magnitude == 0.0L || !std::isfinite(magnitude)) return SignificantDigits();
  std::uint64_t significand = 0;
  int binaryExponent = 0;
  Decompose(magnitude, &significand, &binaryExponent);
  const int decimalShift = binaryExponent < 0 ? binaryExponent : 0;
  std::uint64_t small = 0;
  if (FitsInWord(significand, binaryExponent, &small)) {
    char digits[20];
    int count = 0;
    AppendDigits(small, DigitCount(small), digits, &count);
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

namespace {

void AppendScoreFieldByDigits(std::string& out, Extended value, int width, int decimals) {
  SignificantDigits number = EighteenDigits(value);
  const bool negative = value.IsNegative();
  // The longest text: a sign, 36 integer digits, the point and 18 decimals.
  char text[64];
  int length = 0;
  if (number.exponent >= kExponentFormFrom) {
    text[length++] = negative ? '-' : ' ';
    text[length++] = DigitAt(number, 0);
    text[length++] = '.';
    for (int i = 1; i < kSignificantDigits; ++i) text[length++] = DigitAt(number, i);
    text[length++] = 'E';
    text[length++] = '+';
    for (int place = 1000; place > 0; place /= 10) {
      text[length++] = static_cast<char>('0' + number.exponent / place % 10);
    }
  } else {
    const int kept = number.exponent + 1 + decimals;
    if (kept < 0) {
      number.count = 0;
    } else if (kept < kSignificantDigits) {
      const bool roundUp = DigitAt(number, kept) >= '5';
      number.count = std::min(number.count, kept);
      if (roundUp && IncrementLastPlace(number.digits, kept)) {
        number.digits[0] = '1';
        number.count = 1;
        ++number.exponent;
      }
    }
    if (negative) text[length++] = '-';
    if (number.exponent >= 0) {
      for (int i = 0; i <= number.exponent; ++i) text[length++] = DigitAt(number, i);
    } else {
      text[length++] = '0';
    }
    if (decimals > 0) {
      text[length++] = '.';
      if (number.exponent >= 0) {
        for (int i = 1; i <= decimals; ++i) text[length++] = DigitAt(number, number.exponent + i);
      } else {
        const int zeros = std::min(-number.exponent - 1, decimals);
        for (int i = 0; i < zeros; ++i) text[length++] = '0';
        for (int i = 0; i < decimals - zeros; ++i) text[length++] = DigitAt(number, i);
      }
    }
  }
  AppendRightAligned(out, std::string_view(text, static_cast<std::size_t>(length)), width);
}

}  // namespace

std::string ScoreFieldByDigits(Extended value, int width, int decimals) {
  std::string field;
  AppendScoreFieldByDigits(field, value, width, decimals);
  return field;
}

void AppendScoreField(std::string& out, Extended value, int width, int decimals) {
  std::uint64_t scaled = 0;
  int places = 0;
  if (ShortDecimal(value, &scaled, &places)) {
    AppendShortDecimalField(out, value.IsNegative(), scaled, places, width, decimals);
  } else {
    AppendScoreFieldByDigits(out, value, width, decimals);
  }
}

std::string ScoreField(Extended value, int width, int decimals) {
  std::string field;
  AppendScoreField(field, value, width, decimals);
  return field;
}

}  // namespace q7r
