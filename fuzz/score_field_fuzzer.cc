// EighteenDigits and ScoreField on every extended value a bit pattern can
// hold. The 18 digits are checked against the C library's "%.17Le", which
// on glibc is the exact value rounded to nearest with ties to even (the
// program does not use it, since other libraries differ); the field against
// a plain transcription of the formatting rules built on those digits.
//
// Input: 10 bytes, the value in the x87 format (low byte first); further
// bytes are ignored. The exponent is folded into the range that scores and
// the products of two scores can reach (2^-300 to 2^300), where the run
// uses the field and where the exact digits are quick to work out;
// values below that range are taken as zero.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "numeric/decimal_digits.h"
#include "reports/score_field.h"

namespace {

using q7r::fuzz::Require;

struct Digits {
  std::string digits;  // 18 digits, or empty for 0
  int exponent = 0;
};

Digits LibraryDigits(long double magnitude) {
  Digits result;
  if (magnitude == 0.0L) return result;
  char text[64];
  std::snprintf(text, sizeof text, "%.17Le", magnitude);
  result.digits = std::string(1, text[0]) + std::string(text + 2, 17);
  result.exponent = std::atoi(text + 20);
  return result;
}

char DigitAt(const std::string& digits, int position) {
  return position >= 0 && position < static_cast<int>(digits.size())
             ? digits[static_cast<std::size_t>(position)]
             : '0';
}

std::string Field(long double value, int width, int decimals) {
  Digits number = LibraryDigits(std::fabs(value));
  const bool negative = std::signbit(value);
  std::string text;
  if (number.exponent >= 36) {
    text =
        (negative ? "-" : " ") + number.digits.substr(0, 1) + "." + number.digits.substr(1) + "E+";
    const std::string exponent = std::to_string(number.exponent);
    text += std::string(4 - exponent.size(), '0') + exponent;
  } else {
    const int kept = number.exponent + 1 + decimals;
    if (kept < 0) {
      number.digits.clear();
    } else if (kept <= 17) {
      const bool up = DigitAt(number.digits, kept) >= '5';
      std::string digits = number.digits.substr(0, static_cast<std::size_t>(kept));
      if (up) {
        int i = kept - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) {
          digits[static_cast<std::size_t>(i)] = '0';
        }
        if (i >= 0) {
          ++digits[static_cast<std::size_t>(i)];
        } else {
          digits = "1";
          ++number.exponent;
        }
      }
      number.digits = digits;
    }
    if (negative) text += '-';
    if (number.exponent >= 0) {
      for (int i = 0; i <= number.exponent; ++i) text += DigitAt(number.digits, i);
    } else {
      text += '0';
    }
    if (decimals > 0) {
      text += '.';
      if (number.exponent >= 0) {
        for (int i = 1; i <= decimals; ++i) text += DigitAt(number.digits, number.exponent + i);
      } else {
        const int zeros = std::min(-number.exponent - 1, decimals);
        text += std::string(static_cast<std::size_t>(zeros), '0');
        for (int i = 0; i < decimals - zeros; ++i) text += DigitAt(number.digits, i);
      }
    }
  }
  if (static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, data, 10);
  unsigned biased = bytes[8] | (static_cast<unsigned>(bytes[9] & 0x7FU) << 8U);
  constexpr unsigned kLowest = 16383 - 300, kHighest = 16383 + 300;
  if (biased != 0 && (biased < kLowest || biased > kHighest)) {
    biased = kLowest + biased % (kHighest - kLowest + 1);
  }
  bytes[8] = static_cast<unsigned char>(biased & 0xFFU);
  bytes[9] = static_cast<unsigned char>((bytes[9] & 0x80U) | (biased >> 8U));
  // A normal value has its leading significand bit set; an exponent field
  // of 0 stands for zero here, of either sign.
  if (biased != 0) {
    bytes[7] |= 0x80U;
  } else {
    std::memset(bytes, 0, 8);
  }
  long double value = 0.0L;
  std::memcpy(&value, bytes, sizeof value);

  const q7r::SignificantDigits digits = q7r::EighteenDigits(q7r::Extended::FromLongDouble(value));
  const Digits expected = LibraryDigits(std::fabs(value));
  std::string got(digits.view());
  got.resize(expected.digits.size(), '0');  // trailing zeros may be left out
  Require(got == expected.digits && static_cast<int>(digits.view().size()) <= 18,
          "the 18 digits differ from the exact value's");
  Require(expected.digits.empty() || digits.exponent == expected.exponent,
          "the power of ten of the first digit differs");
  for (const int decimals : {0, 1, 3, 4, 18}) {
    const int width = decimals == 18 ? 0 : 7;
    Require(q7r::ScoreField(q7r::Extended::FromLongDouble(value), width, decimals) ==
                Field(value, width, decimals),
            "ScoreField differs from the formatting rules");
  }
  return 0;
}
