#include "numeric/number_token.h"

#include <array>
#include <cstddef>

namespace q7r {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Any integer of up to 18 decimal digits is below 2^63.
constexpr int kExactDigits = kPlainDigitLimit;

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// 10^0 .. 10^7, exact.
const std::array<Extended, 8> kSmallPowers = {
    Extended(1),     Extended(10),     Extended(100),     Extended(1000),
    Extended(10000), Extended(100000), Extended(1000000), Extended(10000000),
};

// The positive extended value significand * 2^binaryExponent, the leading
// significand bit set.
Extended Positive(std::uint64_t significand, int binaryExponent) {
  return Extended::Compose(
      {false, static_cast<std::uint16_t>(binaryExponent + kExtendedBias + 63), significand});
}

// 10^8, 10^16, ..., 10^4096: the extended values nearest to the exact powers.
const std::array<Extended, 10> kLargePowers = {
    Positive(0xBEBC200000000000, -37),     // 1e8
    Positive(0x8E1BC9BF04000000, -10),     // 1e16
    Positive(0x9DC5ADA82B70B59E, +43),     // 1e32
    Positive(0xC2781F49FFCFA6D5, +149),    // 1e64
    Positive(0x93BA47C980E98CE0, +362),    // 1e128
    Positive(0xAA7EEBFB9DF9DE8E, +787),    // 1e256
    Positive(0xE319A0AEA60E91C7, +1637),   // 1e512
    Positive(0xC976758681750C17, +3338),   // 1e1024
    Positive(0x9E8B3B5DC53D5DE5, +6740),   // 1e2048
    Positive(0xC46052028A20979B, +13543),  // 1e4096
};

// 10^n in extended precision: the exact 10^(n mod 8) times the table powers
// that the binary digits of n div 8 select, in ascending order, each product
// rounded to extended. A count beyond the table scales by 10^4096 as often as
// needed. The result may overflow to infinity.
Extended PowerOfTen(std::uint32_t n) {
  Extended power = kSmallPowers[n % 8];
  std::uint32_t steps = n / 8;
  for (std::size_t bit = 0; bit + 1 < kLargePowers.size() && steps != 0; ++bit) {
    if ((steps & 1U) != 0) power = power * kLargePowers[bit];
    steps >>= 1U;
  }
  for (; steps != 0; --steps) power = power * kLargePowers.back();
  return power;
}

}  // namespace

Extended PlainDecimalValue(std::uint64_t digits, int fractionDigits) {
  const Extended number(static_cast<std::int64_t>(digits));
  if (fractionDigits == 0) return number;
  return number / PowerOfTen(static_cast<std::uint32_t>(fractionDigits));
}

std::optional<std::int32_t> ParseIntegerToken(std::string_view token) {
  std::size_t at = 0;
  bool negative = false;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
    negative = token[at] == '-';
    ++at;
  }
  if (at < token.size() && token[at] == '$') {
    ++at;
    if (at == token.size()) return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (; at < token.size(); ++at) {
      const int digit = HexDigitValue(token[at]);
      if (digit < 0) return std::nullopt;
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return std::nullopt;
      pattern = (pattern << 4U) | static_cast<std::uint32_t>(digit);
    }
    if (negative) pattern = 0U - pattern;
    return static_cast<std::int32_t>(pattern);
  }
  if (at == token.size()) return std::nullopt;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t magnitude = 0;
  for (; at < token.size(); ++at) {
    if (!IsDigit(token[at])) return std::nullopt;
    magnitude = magnitude * 10 + (token[at] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::optional<Extended> ParseRealToken(std::string_view token) {
  std::size_t at = 0;
  bool negative = false;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
    negative = token[at] == '-';
    ++at;
  }
  // The digits are accumulated by number * 10 + digit in extended. While
  // fewer than 19 digits have come, every step is exact, so a 64-bit integer
  // gives the same value; the extended steps take over from there.
  std::int64_t small = 0;
  int smallDigits = 0;
  Extended number;
  auto accumulate = [&](char digit) {
    if (smallDigits < kExactDigits) {
      small = small * 10 + (digit - '0');
      if (++smallDigits == kExactDigits) number = Extended(small);
    } else {
      number = number * kSmallPowers[1] + Extended(digit - '0');
    }
  };
  bool mantissa = false;
  int fractionDigits = 0;
  for (; at < token.size() && IsDigit(token[at]); ++at) {
    accumulate(token[at]);
    mantissa = true;
  }
  if (at < token.size() && token[at] == '.') {
    mantissa = true;
    for (++at; at < token.size() && IsDigit(token[at]); ++at) {
      accumulate(token[at]);
      ++fractionDigits;
    }
  }
  if (!mantissa) return std::nullopt;
  if (smallDigits < kExactDigits) {
    if (at == token.size()) {
      const Extended plain = PlainDecimalValue(static_cast<std::uint64_t>(small), fractionDigits);
      return negative ? -plain : plain;
    }
    number = Extended(small);
  }
  std::int32_t exponent = 0;
  if (at < token.size()) {
    if (token[at] != 'E' && token[at] != 'e') return std::nullopt;
    const std::optional<std::int32_t> written = ParseIntegerToken(token.substr(at + 1));
    if (!written || *written < -4998 || *written > 4998) return std::nullopt;
    exponent = *written;
  }
  const std::int32_t k = exponent - fractionDigits;
  if (k != 0) {
    const Extended power = PowerOfTen(static_cast<std::uint32_t>(k > 0 ? k : -k));
    if (!power.IsFinite()) {
      // A power beyond the extended range: upwards no number can result (not
      // even from zero digits), downwards the value vanishes.
      if (k > 0) return std::nullopt;
      number = Extended();
    } else {
      number = k > 0 ? number * power : number / power;
    }
  }
  if (!number.IsFinite()) return std::nullopt;
  return negative ? -number : number;
}

}  // namespace q7r
