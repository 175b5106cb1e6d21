// ParseIntegerToken and ParseRealToken on arbitrary bytes, checked against a
// second, plain reading of the two number forms: the integer form exactly,
// the real form's validity exactly and its value against the correctly
// rounded decimal value (the form's step-by-step rounding stays within a few
// units in the last place of it).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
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
  // 10^4933 is beyond the extended range, 10^4932 is not.
  if (form.k >= 4933) {
    Require(!value.has_value(), "a power of ten beyond the range upwards gave a number");
    return;
  }
  Require(value.has_value() || !allZero, "zero digits gave no number");
  if (form.k <= -4933) {
    Require(value.has_value() && value->value() == 0.0L,
            "a power of ten beyond the range downwards did not give 0");
    return;
  }
  if (value) {
    Require(value->IsFinite(), "a real token gave a value that is not finite");
    if (!allZero) Require(value->IsNegative() == form.negative, "the sign of a real token differs");
  }
  if (allZero) {
    Require(value && value->value() == 0.0L, "zero digits did not give 0");
    return;
  }
  const std::string decimal = form.digits + "e" + std::to_string(form.k);
  const long double exact = std::strtold(decimal.c_str(), nullptr);
  constexpr long double kLargest = std::numeric_limits<long double>::max();
  if (!value) {
    Require(exact > kLargest / 2, "a real token in range was refused");
    return;
  }
  if (exact < std::numeric_limits<long double>::min() || exact > kLargest / 2) return;
  const long double error = std::fabs(std::fabs(value->value()) - exact);
  Require(error <= std::ldexp(exact, -55), "a real token's value is off by more than rounding");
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
    Require(real && real->value() == static_cast<long double>(*integer),
            "a decimal integer token reads as another real");
  }
  return 0;
}
