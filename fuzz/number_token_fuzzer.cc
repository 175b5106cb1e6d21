// ParseIntegerToken and ParseRealToken on arbitrary bytes, checked against a
// second, plain reading of the two number forms: the integer form exactly,
// the real form's validity exactly and its value against the exact decimal
// value (the form's step-by-step rounding stays within a few units in the
// last place of it), compared in exact integer arithmetic so that the check
// holds on every build.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "numeric/extended.h"
#include "numeric/number_token.h"

namespace {

using q7r::fuzz::Require;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int HexValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The integer form, read without shortcuts: the whole digit run is taken
// first and judged afterwards.
std::optional<std::int32_t> ReferenceInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  const bool hexadecimal = !token.empty() && token[0] == '$';
  if (hexadecimal) token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  for (const char ch : token) {
    if (hexadecimal ? HexValue(ch) < 0 : !IsDigit(ch)) return std::nullopt;
  }
  const std::size_t firstSignificant = token.find_first_not_of('0');
  const std::string_view significant = firstSignificant == std::string_view::npos
                                           ? std::string_view()
                                           : token.substr(firstSignificant);
  if (hexadecimal) {
    if (significant.size() > 8) return std::nullopt;
    std::uint64_t pattern = 0;
    for (const char ch : significant)
      pattern = pattern * 16 + static_cast<std::uint64_t>(HexValue(ch));
    std::uint32_t bits = static_cast<std::uint32_t>(pattern);
    if (negative) bits = ~bits + 1U;
    return static_cast<std::int32_t>(bits);
  }
  if (significant.size() > 10) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char ch : significant) magnitude = magnitude * 10 + (ch - '0');
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

struct RealForm {
  bool valid = false;
  bool negative = false;
  std::string digits;  // integer and fraction digits together
  std::int32_t k = 0;  // the power of ten the digits are scaled by
};

RealForm ReferenceRealForm(std::string_view token) {
  RealForm form;
  std::size_t at = 0;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
    form.negative = token[at] == '-';
    ++at;
  }
  const std::size_t mantissaStart = at;
  while (at < token.size() && IsDigit(token[at])) form.digits.push_back(token[at++]);
  int fractionDigits = 0;
  if (at < token.size() && token[at] == '.') {
    ++at;
    while (at < token.size() && IsDigit(token[at])) {
      form.digits.push_back(token[at++]);
      ++fractionDigits;
    }
  }
  if (at == mantissaStart) return form;  // no mantissa at all
  std::int32_t exponent = 0;
  if (at < token.size()) {
    if (token[at] != 'e' && token[at] != 'E') return form;
    const std::optional<std::int32_t> written = ReferenceInteger(token.substr(at + 1));
    if (!written || *written < -4998 || *written > 4998) return form;
    exponent = *written;
  }
  form.k = exponent - fractionDigits;
  form.valid = true;
  return form;
}

// A nonnegative integer of any size, just what the check below needs.
class Natural {
 public:
  explicit Natural(std::uint64_t value) {
    for (; value != 0; value >>= 32U) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  Natural& Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32U;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
    return *this;
  }
  Natural& Add(std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == limbs_.size()) limbs_.push_back(0);
      const std::uint64_t sum = std::uint64_t{limbs_[i]} + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32U;
    }
    return *this;
  }
  Natural& TimesPowerOfTwo(int power) {
    if (limbs_.empty()) return *this;
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(power / 32), 0);
    return Multiply(std::uint32_t{1} << static_cast<unsigned>(power % 32));
  }
  Natural& TimesPowerOfTen(int power) {
    for (; power >= 9; power -= 9) Multiply(1000000000);
    for (; power > 0; --power) Multiply(10);
    return *this;
  }

  friend int Compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  // |a - b|.
  friend Natural Distance(const Natural& a, const Natural& b) {
    if (Compare(a, b) < 0) return Distance(b, a);
    Natural result = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
      std::int64_t difference = std::int64_t{result.limbs_[i]} - borrow -
                                (i < b.limbs_.size() ? std::int64_t{b.limbs_[i]} : 0);
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32U;
      result.limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    result.Trim();
    return result;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;  // least significant first
};

// The decimal value digits * 10^k and a binary value significand * 2^e,
// both brought to integers by one common factor 2^a * 10^b.
struct Scaled {
  Natural decimal{0};
  Natural binary{0};
  int a = 0;  // the common factor's powers
  int b = 0;
};

Scaled Scale(const std::string& digits, std::int32_t k, std::uint64_t significand, int e) {
  Scaled scaled;
  scaled.a = std::max(0, -e);
  scaled.b = std::max(0, -static_cast<int>(k));
  for (const char ch : digits)
    scaled.decimal.Multiply(10).Add(static_cast<std::uint32_t>(ch - '0'));
  scaled.decimal.TimesPowerOfTen(static_cast<int>(k) + scaled.b).TimesPowerOfTwo(scaled.a);
  scaled.binary = Natural(significand);
  scaled.binary.TimesPowerOfTwo(e + scaled.a).TimesPowerOfTen(scaled.b);
  return scaled;
}

// The largest finite extended value's half, (2^64 - 1) * 2^16319, and the
// smallest normal value, 2^-16382, as significand and power of two.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
constexpr int kHalfLargestExponent = 16319;
constexpr int kSmallestNormalExponent = -16382;

void CheckInteger(std::string_view token) {
  const std::optional<std::int32_t> value = q7r::ParseIntegerToken(token);
  const std::optional<std::int32_t> expected = ReferenceInteger(token);
  Require(value.has_value() == expected.has_value(), "integer token validity differs");
  if (value) Require(*value == *expected, "integer token value differs");
}

void CheckReal(std::string_view token) {
  const std::optional<q7r::Extended> value = q7r::ParseRealToken(token);
  const RealForm form = ReferenceRealForm(token);
  if (!form.valid) {
    Require(!value.has_value(), "a token not of the real form was read as a number");
    return;
  }
  const bool allZero = form.digits.find_first_not_of('0') == std::string::npos;
  const q7r::Extended zero;
  // 10^4933 is beyond the extended range, 10^4932 is not.
  if (form.k >= 4933) {
    Require(!value.has_value(), "a power of ten beyond the range upwards gave a number");
    return;
  }
  Require(value.has_value() || !allZero, "zero digits gave no number");
  if (form.k <= -4933) {
    Require(value.has_value() && *value == zero,
            "a power of ten beyond the range downwards did not give 0");
    return;
  }
  if (value) {
    Require(value->IsFinite(), "a real token gave a value that is not finite");
    if (!allZero) Require(value->IsNegative() == form.negative, "the sign of a real token differs");
  }
  if (allZero) {
    Require(value && *value == zero, "zero digits did not give 0");
    return;
  }
  // The exact decimal value D against half the largest value and the
  // smallest normal one: only in between is the value compared with D.
  // Both lie beyond 10^4931 and 10^-4931, so D's count of digits settles
  // most tokens without the exact comparisons, which are slow there.
  const std::string significant = form.digits.substr(form.digits.find_first_not_of('0'));
  const int magnitude = form.k + static_cast<int>(significant.size());  // 10^(m-1) <= D < 10^m
  bool aboveHalfLargest = false;
  bool belowSmallest = false;
  if (magnitude > 4931 || magnitude <= -4931) {
    const Scaled halfLargest = Scale(significant, form.k, kAllOnes, kHalfLargestExponent);
    aboveHalfLargest = Compare(halfLargest.decimal, halfLargest.binary) > 0;
    const Scaled smallest = Scale(significant, form.k, 1, kSmallestNormalExponent);
    belowSmallest = Compare(smallest.decimal, smallest.binary) < 0;
  }
  if (!value) {
    Require(aboveHalfLargest, "a real token in range was refused");
    return;
  }
  if (belowSmallest || aboveHalfLargest) return;
  // |v - D| <= D * 2^-55, that is |v - D| * 2^55 <= D.
  const q7r::ExtendedParts parts = value->Decompose();
  const int e = std::max(1, static_cast<int>(parts.biasedExponent)) - q7r::kExtendedBias - 63;
  const Scaled exact = Scale(significant, form.k, parts.significand, e);
  Natural error = Distance(exact.binary, exact.decimal);
  error.TimesPowerOfTwo(55);
  Require(Compare(error, exact.decimal) <= 0, "a real token's value is off by more than rounding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  CheckInteger(token);
  // The readers hand over real tokens of at most 64 bytes; a longer run of
  // digits could overflow while it is accumulated, which no file can cause.
  if (size > 64) return 0;
  CheckReal(token);
  // A decimal integer token is a real token of the same value.
  const std::optional<std::int32_t> integer = q7r::ParseIntegerToken(token);
  if (integer && token.find('$') == std::string_view::npos) {
    const std::optional<q7r::Extended> real = q7r::ParseRealToken(token);
    Require(real && *real == q7r::Extended(*integer),
            "a decimal integer token reads as another real");
  }
  return 0;
}
