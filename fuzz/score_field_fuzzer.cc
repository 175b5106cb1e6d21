// EighteenDigits and ScoreField on every extended value a bit pattern can
// hold. The 18 digits are checked against the value's exact decimal
// expansion, worked out here with plain schoolbook arithmetic on decimal
// digits and rounded to nearest with ties to even; the field against a plain
// transcription of the formatting rules built on those digits. Nothing here
// depends on the C library's formatting or on the machine's floating point.
//
// Input: 10 bytes, the value in the 80-bit format (significand low byte
// first, then sign and exponent); further bytes are ignored. The exponent is
// folded into the range that scores and the products of two scores can
// reach (2^-300 to 2^300), where the run uses the field and where the exact
// digits are quick to work out; values below that range are taken as zero.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "numeric/decimal_digits.h"
#include "numeric/extended.h"
#include "reports/score_field.h"

namespace {

using q7r::fuzz::Require;

struct Digits {
  std::string digits;  // 18 digits, or empty for 0
  int exponent = 0;    // the power of ten of the first digit
};

// significand * 2^binaryExponent written out exactly: its decimal digits,
// most significant first, and the power of ten of the first one. A power
// of two below 1 is a power of five over a power of ten, so the digits of
// significand * 5^-binaryExponent are those of the value. The number is
// held in base 10^9 and multiplied by at most 2^28 or 5^12 at a time.
Digits ExactDecimal(std::uint64_t significand, int binaryExponent) {
  constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint64_t> limbs;  // least significant first
  for (; significand != 0; significand /= kBase) limbs.push_back(significand % kBase);
  const bool twos = binaryExponent >= 0;
  const int step = twos ? 28 : 12;
  for (int left = twos ? binaryExponent : -binaryExponent; left > 0; left -= step) {
    const int count = std::min(left, step);
    std::uint64_t factor = 1;
    for (int i = 0; i < count; ++i) factor *= twos ? 2 : 5;
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      const std::uint64_t product = limb * factor + carry;
      limb = product % kBase;
      carry = product / kBase;
    }
    if (carry != 0) limbs.push_back(carry);
  }
  Digits result;
  for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
    std::string group = std::to_string(*limb);
    if (limb != limbs.rbegin()) group.insert(0, 9 - group.size(), '0');
    result.digits += group;
  }
  result.exponent = static_cast<int>(result.digits.size()) - 1 + std::min(binaryExponent, 0);
  return result;
}

// The exact digits rounded to 18, to nearest with ties to even; a carry out
// of the first digit raises the exponent.
Digits Rounded(Digits exact) {
  if (exact.digits.size() <= 18) {
    exact.digits.resize(18, '0');
    return exact;
  }
  const std::string rest = exact.digits.substr(18);
  exact.digits.resize(18);
  const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
  const bool up =
      rest[0] > '5' || (rest[0] == '5' && !tie) || (tie && (exact.digits[17] - '0') % 2 == 1);
  if (up) {
    int i = 17;
    for (; i >= 0 && exact.digits[static_cast<std::size_t>(i)] == '9'; --i) {
      exact.digits[static_cast<std::size_t>(i)] = '0';
    }
    if (i >= 0) {
      ++exact.digits[static_cast<std::size_t>(i)];
    } else {
      exact.digits[0] = '1';
      ++exact.exponent;
    }
  }
  return exact;
}

Digits ReferenceDigits(const q7r::ExtendedParts& parts) {
  if (parts.significand == 0) return Digits();
  return Rounded(ExactDecimal(parts.significand,
                              static_cast<int>(parts.biasedExponent) - q7r::kExtendedBias - 63));
}

char DigitAt(const std::string& digits, int position) {
  return position >= 0 && position < static_cast<int>(digits.size())
             ? digits[static_cast<std::size_t>(position)]
             : '0';
}

std::string Field(const q7r::ExtendedParts& value, int width, int decimals) {
  Digits number = ReferenceDigits(value);
  const bool negative = value.negative;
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
  q7r::ExtendedParts parts;
  std::memcpy(&parts.significand, data, 8);
  parts.negative = (data[9] & 0x80U) != 0;
  unsigned biased = data[8] | (static_cast<unsigned>(data[9] & 0x7FU) << 8U);
  constexpr unsigned kLowest = 16383 - 300, kHighest = 16383 + 300;
  if (biased != 0 && (biased < kLowest || biased > kHighest)) {
    biased = kLowest + biased % (kHighest - kLowest + 1);
  }
  parts.biasedExponent = static_cast<std::uint16_t>(biased);
  // A normal value has its leading significand bit set; an exponent field
  // of 0 stands for zero here, of either sign.
  if (biased != 0) {
    parts.significand |= std::uint64_t{1} << 63U;
  } else {
    parts.significand = 0;
  }
  const q7r::Extended value = q7r::Extended::Compose(parts);

  const q7r::SignificantDigits digits = q7r::EighteenDigits(value);
  const Digits expected = ReferenceDigits(parts);
  std::string got(digits.view());
  got.resize(expected.digits.size(), '0');  // trailing zeros may be left out
  Require(got == expected.digits && static_cast<int>(digits.view().size()) <= 18,
          "the 18 digits differ from the exact value's");
  Require(expected.digits.empty() || digits.exponent == expected.exponent,
          "the power of ten of the first digit differs");
  for (const int decimals : {0, 1, 3, 4, 18}) {
    const int width = decimals == 18 ? 0 : 7;
    Require(q7r::ScoreField(value, width, decimals) == Field(parts, width, decimals),
            "ScoreField differs from the formatting rules");
  }
  return 0;
}
