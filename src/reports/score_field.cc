#include "reports/score_field.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

// Fills count bytes at out with ch, eight at a time: it may write up to 7
// bytes beyond them, which the field's room allows and later bytes replace.
void FillEights(char* out, int count, char ch) {
  char eight[8];
  std::memset(eight, ch, sizeof eight);
  for (int i = 0; i < count; i += 8) std::memcpy(out + i, eight, sizeof eight);
}

// The fixed form of a short decimal, rounded half away from zero to d
// decimals: the same text as the digit-by-digit rule gives for it, written
// in place with its blanks in front.
char* PutShortDecimalField(char* out, bool negative, std::uint64_t scaled, int places, int width,
                           int decimals) {
  int fractionDigits = places;
  if (decimals < places) {
    const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(places - decimals)];
    const std::uint64_t rest = scaled % divisor;
    scaled /= divisor;
    if (rest >= divisor / 2) ++scaled;
    fractionDigits = decimals;
  }
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  const std::uint64_t integer = scaled / unit;
  const int integerDigits = integer < 10 ? 1 : DigitCount(integer);
  const int length = (negative ? 1 : 0) + integerDigits + (decimals > 0 ? 1 + decimals : 0);
  if (width > length) {
    FillEights(out, width - length, ' ');
    out += width - length;
  }
  if (negative) *out++ = '-';
  // One digit, as in most marks, is written at once.
  if (integerDigits == 1) {
    *out++ = static_cast<char>('0' + integer);
  } else {
    out = PutDigits(integer, integerDigits, out);
  }
  if (decimals > 0) {
    *out++ = '.';
    const std::uint64_t fraction = scaled - integer * unit;
    if (decimals == 1) {
      *out++ = static_cast<char>('0' + fraction);  // fraction is 0 when fractionDigits is 0
      return out;
    }
    // The decimals beyond the exact ones are zeros.
    FillEights(out, decimals, '0');
    PutDigits(fraction, fractionDigits, out);
    out += decimals;
  }
  return out;
}

char DigitAt(const SignificantDigits& number, int position) {
  if (position < 0 || position >= number.count) return '0';
  return number.digits[position];
}

// Kept out of line: the shortcut that calls it is the common case.
[[gnu::noinline]] char* PutScoreFieldByDigits(char* out, Extended value, int width, int decimals) {
  SignificantDigits number = EighteenDigits(value);
  const bool negative = value.IsNegative();
  // The longest text: a sign, 36 integer digits, the point and 18 decimals.
  char text[kNumberTextLimit];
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
  return PutRightAligned(out, std::string_view(text, static_cast<std::size_t>(length)), width);
}

std::string AsString(int width, char* (*put)(char*, Extended, int, int), Extended value,
                     int decimals) {
  std::string field(NumberFieldRoom(width), ' ');
  field.resize(static_cast<std::size_t>(put(field.data(), value, width, decimals) - field.data()));
  return field;
}

}  // namespace

std::string ScoreFieldByDigits(Extended value, int width, int decimals) {
  return AsString(width, PutScoreFieldByDigits, value, decimals);
}

char* PutScoreField(char* out, Extended value, int width, int decimals) {
  std::uint64_t scaled = 0;
  int places = 0;
  const ExtendedParts parts = value.Decompose();
  if (ShortDecimal(parts, &scaled, &places)) {
    return PutShortDecimalField(out, parts.negative, scaled, places, width, decimals);
  }
  return PutScoreFieldByDigits(out, value, width, decimals);
}

std::string ScoreField(Extended value, int width, int decimals) {
  return AsString(width, PutScoreField, value, decimals);
}

}  // namespace q7r
