#include "reports/score_field.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "numeric/decimal_digits.h"
#include "reports/fields.h"

namespace q7r {

namespace {

constexpr int kSignificantDigits = 18;
constexpr int kExponentFormFrom = 36;

// 10^0 .. 10^18.
constexpr std::array<std::uint64_t, 19> kPowersOfTen = [] {
  std::array<std::uint64_t, 19> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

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
