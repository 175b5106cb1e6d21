#include "check/legacy_text.h"

#include <array>

#include "textio/console.h"

namespace q7r {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes the sequence of length n at text[at].
char32_t Decode(std::string_view text, std::size_t at, std::size_t n) {
  const auto lead = static_cast<unsigned char>(text[at]);
  char32_t value = n == 2 ? (lead & 0x1FU) : n == 3 ? (lead & 0x0FU) : (lead & 0x07U);
  for (std::size_t i = 1; i < n; ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
  }
  return value;
}

void AppendHex(std::string& out, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0FU];
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t n = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  const char32_t value = Decode(text, at, n);
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return n;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(text, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

bool HasUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80 && Utf8SequenceLength(text, at) > 0) {
      return true;
    }
  }
  return false;
}

std::string ShownText(std::string_view bytes, std::size_t maxCharacters) {
  const bool utf8 = HasUtf8(bytes);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (characters == maxCharacters) {
      out += "...";
      break;
    }
    ++characters;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const std::size_t n = utf8 && byte >= 0x80 ? Utf8SequenceLength(bytes, at) : 0;
    if (n > 0) {
      out.append(bytes.substr(at, n));
      at += n;
      continue;
    }
    ++at;
    if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      out.append(Cp437ToUtf8(byte));
    }
  }
  return out;
}

std::optional<unsigned char> Cp437Byte(char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  // The reverse of the console's table, made once from it.
  static const std::array<char32_t, 128> kUpperHalf = [] {
    std::array<char32_t, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string_view utf8 = Cp437ToUtf8(static_cast<unsigned char>(0x80 + i));
      table[i] = Decode(utf8, 0, utf8.size());
    }
    return table;
  }();
  for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

LegacyConversion ConvertToLegacy(std::string_view bytes) {
  LegacyConversion result;
  const bool utf8 = IsValidUtf8(bytes) && HasUtf8(bytes);
  std::size_t at = 0;
  if (utf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  result.bytes.reserve(bytes.size() + bytes.size() / 16);
  while (at < bytes.size()) {
    const char ch = bytes[at];
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\r') {
      result.bytes += "\r\n";
      at += at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2U : 1U;
    } else if (ch == '\n') {
      result.bytes += "\r\n";
      ++at;
    } else if (utf8 && byte >= 0x80) {
      const std::size_t n = Utf8SequenceLength(bytes, at);
      const char32_t character = Decode(bytes, at, n);
      const std::optional<unsigned char> legacy = Cp437Byte(character);
      if (!legacy) {
        result.unconvertibleAt = at;
        result.unconvertible = character;
        return result;
      }
      result.bytes += static_cast<char>(*legacy);
      at += n;
    } else {
      result.bytes += ch;
      ++at;
    }
  }
  return result;
}

}  // namespace q7r
