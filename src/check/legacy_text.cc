/*
 * Guesses how the bytes of a text file encode their characters and rewrites them as code page 437
 * with CR LF line ends, or makes them readable in a message. The guess comes first: byte order
 * marks, NUL counts, UTF-8 sequences and the neighbours of single high bytes are weighed in that
 * order. The conversion then reads the file one character at a time in the encoding found, looks
 * each up in a reversed code page table and stops at the first character that has no place there.
 * The functions keep no state between calls except that table, which is built once.
 */
#include "check/legacy_text.h"

#include <array>

#include "textio/console.h"

namespace q7r {

namespace {

constexpr unsigned char kCp437NoBreakSpace = 0xFF;
constexpr char32_t kNoBreakSpace = 0xA0;
constexpr char32_t kByteOrderMark = 0xFEFF;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes the sequence of length n at text[at].
char32_t Decode(std::string_view text, std::size_t at, std::size_t n) {
  // The mask strips the length marker from the lead byte, and each further byte adds six bits. C3
  // A4 gives 3, then 3 * 64 + 0x24 = 0xE4 (ä). Nothing is checked here: the caller must pass a
  // length from 2 to 4 that lies inside the text.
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
  // C0 and C1 could only start overlong two-byte forms and nothing above F4 starts a valid
  // character, so they get 0 like a stray continuation byte. The caller must pass an offset inside
  // the text.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as none, and this test must come before the
  // reads below.
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
  }
  // The lead and continuation bytes alone do not settle it: E0 80 80 decodes to 0, ED A0 80 to the
  // surrogate 0xD800 and F4 90 80 80 to 0x110000.
  const char32_t value = Decode(text, at, n);
  // Overlong forms, surrogates and values beyond Unicode are no characters.
  if ((n == 3 && value < 0x800) || (n == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return n;
}

bool IsValidUtf8(std::string_view text) { return !FirstNonUtf8Byte(text).has_value(); }

bool HasUtf8(std::string_view text) {
  // Stepping by single bytes is enough, because the first valid sequence ends the search.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (static_cast<unsigned char>(text[at]) >= 0x80 && Utf8SequenceLength(text, at) > 0) {
      return true;
    }
  }
  return false;
}

std::string ShownText(std::string_view bytes, std::size_t maxCharacters) {
  // Without a valid sequence anywhere the lookup below would give 0 at each byte, so this only
  // saves the work.
  const bool utf8 = HasUtf8(bytes);
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // The limit is tested before a character is taken, so a text of exactly maxCharacters gets no
    // "...". A sequence or an escape such as \x1F counts as one character, however wide it is
    // shown.
    if (characters == maxCharacters) {
      out += "...";
      break;
    }
    ++characters;
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const std::size_t n = utf8 && byte >= 0x80 ? Utf8SequenceLength(bytes, at) : 0;
    if (n > 0) {
      if (bytes.substr(at, n) == "\xC2\xA0") {
        out += kShownNoBreakSpace;
      } else {
        out.append(bytes.substr(at, n));
      }
      at += n;
      continue;
    }
    ++at;
    if (byte == kCp437NoBreakSpace) {
      out += kShownNoBreakSpace;
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else if (byte == '"' || byte == '\\') {
      // Escaping the backslash keeps a real CR, shown as \r, apart from a backslash and an r in
      // the file, shown as \\r.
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
    // Entry i holds the character of byte 0x80 + i, so ä (0xE4), at index 4, is found as 0x84.
    // Decode needs each entry of the console's table to be a single sequence of two to four bytes.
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

std::string Utf8Of(char32_t character) {
  std::string out;
  if (character < 0x80) {
    out += static_cast<char>(character);
  } else if (character < 0x800) {
    // The inverse of Decode. For 0x20AC the three-byte branch gives 0xE0 | 2, 0x80 | 2 and 0x80 |
    // 0x2C, that is E2 82 AC.
    out += static_cast<char>(0xC0U | (character >> 6));
    out += static_cast<char>(0x80U | (character & 0x3FU));
  } else if (character < 0x10000) {
    out += static_cast<char>(0xE0U | (character >> 12));
    out += static_cast<char>(0x80U | ((character >> 6) & 0x3FU));
    out += static_cast<char>(0x80U | (character & 0x3FU));
  } else {
    out += static_cast<char>(0xF0U | (character >> 18));
    out += static_cast<char>(0x80U | ((character >> 12) & 0x3FU));
    out += static_cast<char>(0x80U | ((character >> 6) & 0x3FU));
    out += static_cast<char>(0x80U | (character & 0x3FU));
  }
  return out;
}

namespace {

bool IsAsciiLetter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}
bool IsAsciiSmallLetter(unsigned char byte) { return byte >= 'a' && byte <= 'z'; }

// Letters of German and French names in Windows-1252 whose code page 437
// meaning (Σ ÷ ⁿ ─ ╓ ▄ ▀ Φ Θ) makes no sense inside a word.
bool IsWindows1252Letter(unsigned char byte) {
  switch (byte) {
    case 0xE4:  // ä
    case 0xF6:  // ö
    case 0xFC:  // ü
    case 0xC4:  // Ä
    case 0xD6:  // Ö
    case 0xDC:  // Ü
    case 0xDF:  // ß
    case 0xE8:  // è
    case 0xE9:  // é
      return true;
    default:
      return false;
  }
}

bool IsUpperUmlaut(unsigned char byte) { return byte == 0xC4 || byte == 0xD6 || byte == 0xDC; }

// Letters of code page 437: Ç ü é ... Ü, í ó ú ñ Ñ (á, 0xA0, is left out:
// it is the no-break space of Windows-1252, which stands between words).
bool IsCp437Letter(unsigned char byte) {
  // The ß of code page 437, 0xE1, is not in these ranges; LooksLikeCp437Letter tests it
  // separately.
  return (byte >= 0x80 && byte <= 0x9A) || (byte >= 0xA1 && byte <= 0xA5);
}

unsigned char ByteAt(std::string_view text, std::size_t at) {
  // The 0 past the end is neither letter nor digit, so a word that closes the text counts as ended
  // in the tests below.
  return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
}

// Whether text[at], a Windows-1252 letter, stands where a letter belongs.
bool LooksLikeWindows1252Letter(std::string_view text, std::size_t at) {
  const unsigned char before = at > 0 ? ByteAt(text, at - 1) : 0;
  const unsigned char after = ByteAt(text, at + 1);
  const auto letter = [](unsigned char byte) {
    return IsAsciiLetter(byte) || IsWindows1252Letter(byte);
  };
  const unsigned char byte = ByteAt(text, at);
  // A run of one sign (──── or ▄▄▄▄) is drawing, no word has such letters.
  if (before == byte || after == byte) return false;
  // One neighbour must be an ASCII letter, as in M FC ller. C4 DF DC, three different signs in a
  // row, could just as well be drawing, so its middle byte is refused.
  if (letter(before) && letter(after)) return IsAsciiLetter(before) || IsAsciiLetter(after);
  // A word that begins with Ä, Ö or Ü.
  if (!letter(before) && IsUpperUmlaut(byte) && IsAsciiSmallLetter(after)) return true;
  // A word that ends in ß (in code page 437 a block, ▀).
  const bool wordEnd = after < 0x80 && !IsAsciiLetter(after) && (after < '0' || after > '9');
  return byte == 0xDF && IsAsciiSmallLetter(before) && wordEnd;
}

// Whether text[at] is a code page 437 letter inside a word, or its ß
// (0xE1) at a word's end.
bool LooksLikeCp437Letter(std::string_view text, std::size_t at) {
  const unsigned char before = at > 0 ? ByteAt(text, at - 1) : 0;
  const unsigned char after = ByteAt(text, at + 1);
  const unsigned char byte = ByteAt(text, at);
  // The ß needs only a small letter before it, since it often ends a word; the other letters need
  // an ASCII letter on both sides, as in M 81 ller.
  if (byte == 0xE1) return IsAsciiSmallLetter(before);
  return IsCp437Letter(byte) && IsAsciiLetter(before) && IsAsciiLetter(after);
}

// The characters of the file, each with the offset of its first byte.
class Characters {
 public:
  Characters(std::string_view bytes, TextEncoding encoding) : bytes_(bytes), encoding_(encoding) {
    const bool utf16 = encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
    // A mark is skipped but still counts in the offsets Next reports, which are positions in the
    // whole file. UTF-16 recognised by its NULs alone has no mark and starts at 0.
    if (utf16 && bytes.size() >= 2 && Unit(0) == kByteOrderMark) at_ = 2;
    if (encoding == TextEncoding::kUtf8 && bytes.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }

  // Each call that returns true moves at least one byte on, so a loop over it ends. When it
  // returns false, both outputs are left as they were.
  bool Next(char32_t* character, std::size_t* offset) {
    if (at_ >= bytes_.size()) return false;
    *offset = at_;
    const auto byte = static_cast<unsigned char>(bytes_[at_]);
    switch (encoding_) {
      case TextEncoding::kUtf8: {
        const std::size_t n = byte >= 0x80 ? Utf8SequenceLength(bytes_, at_) : 0;
        *character = n > 0 ? Decode(bytes_, at_, n) : byte;
        at_ += n > 0 ? n : 1;
        return true;
      }
      case TextEncoding::kUtf16Le:
      case TextEncoding::kUtf16Be:
        *character = NextUtf16();
        return true;
      case TextEncoding::kWindows1252:
        *character = Windows1252Character(byte);
        ++at_;
        return true;
      default:
        // Code page 437 bytes stay bytes; only the no-break space is known.
        *character = byte == kCp437NoBreakSpace ? kNoBreakSpace : byte;
        ++at_;
        return true;
    }
  }

 private:
  // Reads two bytes, so the caller must know that at + 1 is still inside the text. E4 00 is 0x00E4
  // in little endian, 00 E4 is the same in big endian.
  char32_t Unit(std::size_t at) const {
    const auto first = static_cast<unsigned char>(bytes_[at]);
    const auto second = static_cast<unsigned char>(bytes_[at + 1]);
    return encoding_ == TextEncoding::kUtf16Le ? first | (char32_t{second} << 8)
                                               : second | (char32_t{first} << 8);
  }

  char32_t NextUtf16() {
    // A last odd byte is no character.
    if (at_ + 2 > bytes_.size()) {
      at_ = bytes_.size();
      return kReplacementCharacter;
    }
    const char32_t unit = Unit(at_);
    at_ += 2;
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // A high surrogate joins the low one behind it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. If no low one follows, only the first unit is used up and the next call reads the
    // following unit afresh.
    if (unit <= 0xDBFF && at_ + 2 <= bytes_.size()) {
      const char32_t low = Unit(at_);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at_ += 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    // Code page 437 has no such character, so a broken pair makes ConvertToLegacy stop here and
    // report the place.
    return kReplacementCharacter;
  }

  std::string_view bytes_;
  TextEncoding encoding_;
  std::size_t at_ = 0;
};

}  // namespace

char32_t Windows1252Character(unsigned char byte) {
  // 0x80 to 0x9F; the five places Windows leaves free keep the control
  // character of ISO-8859-1.
  static constexpr std::array<char32_t, 32> kWindowsPart = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // 0x96 picks entry 22, the dash 0x2013. Outside this range the byte value is already the Unicode
  // value.
  if (byte >= 0x80 && byte <= 0x9F) return kWindowsPart[byte - 0x80];
  return byte;
}

std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(text, at);
    // For a broken sequence this is the offset of its first byte: "a" followed by a lone C3 gives
    // 1.
    if (n == 0) return at;
    at += n;
  }
  return std::nullopt;
}

std::optional<std::size_t> FirstWindows1252Letter(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The same two tests as in DetectEncoding, but here a code page 437 letter elsewhere in the
    // text does not overrule the find.
    if (IsWindows1252Letter(ByteAt(text, at)) && LooksLikeWindows1252Letter(text, at)) return at;
  }
  return std::nullopt;
}

TextEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") return TextEncoding::kUtf16Le;
  if (bytes.substr(0, 2) == "\xFE\xFF") return TextEncoding::kUtf16Be;
  // UTF-16 without a byte order mark: Latin letters, digits and line ends
  // have a NUL as their other byte, which a text in code page 437 never has.
  std::size_t evenNuls = 0;
  std::size_t oddNuls = 0;
  // The bytes are taken in pairs from the start; a last odd byte is not counted.
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    evenNuls += bytes[at] == '\0' ? 1U : 0U;
    oddNuls += bytes[at + 1] == '\0' ? 1U : 0U;
  }
  // "A" with CR LF in little endian is 41 00 0D 00 0A 00: three pairs, three NULs at odd places
  // and none at even ones. The NULs must fill at least half the pairs on one side and be more than
  // eight times as many as on the other.
  const std::size_t pairs = bytes.size() / 2;
  // Two such characters at least: a single NUL says nothing.
  if (oddNuls >= 2 && oddNuls * 2 >= pairs && evenNuls * 8 < oddNuls) return TextEncoding::kUtf16Le;
  if (evenNuls >= 2 && evenNuls * 2 >= pairs && oddNuls * 8 < evenNuls) {
    return TextEncoding::kUtf16Be;
  }
  // One valid sequence is enough to leave the single-byte guesses below out of play; a UTF-8 byte
  // order mark counts as one, even before plain ASCII.
  if (HasUtf8(bytes)) return IsValidUtf8(bytes) ? TextEncoding::kUtf8 : TextEncoding::kPartlyUtf8;
  bool windows = false;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // A single code page 437 letter settles the matter, even after bytes that looked like
    // Windows-1252, so the Windows answer has to wait until the whole file has been seen.
    if (LooksLikeCp437Letter(bytes, at)) return TextEncoding::kCp437;
    windows = windows ||
              (IsWindows1252Letter(ByteAt(bytes, at)) && LooksLikeWindows1252Letter(bytes, at));
  }
  return windows ? TextEncoding::kWindows1252 : TextEncoding::kCp437;
}

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kCp437:
      return "Codepage 437";
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kPartlyUtf8:
      return "teilweise UTF-8";
    case TextEncoding::kUtf16Le:
      return "UTF-16 LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16 BE";
    case TextEncoding::kWindows1252:
      return "Windows-1252 (ANSI)";
  }
  return "";
}

std::optional<std::size_t> FirstNoBreakSpace(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) {
    const std::size_t at = text.find("\xC2\xA0");
    return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
  }
  // In a partly UTF-8 file only the byte 0xFF is sought, not C2 A0, as such a file is read byte by
  // byte. For UTF-16 and Windows-1252 the answer is nullopt whatever the text holds.
  if (encoding == TextEncoding::kCp437 || encoding == TextEncoding::kPartlyUtf8) {
    const std::size_t at = text.find(static_cast<char>(kCp437NoBreakSpace));
    return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
  }
  return std::nullopt;
}

LegacyConversion ConvertToLegacy(std::string_view bytes) {
  LegacyConversion result;
  result.encoding = DetectEncoding(bytes);
  const bool legacy =
      result.encoding == TextEncoding::kCp437 || result.encoding == TextEncoding::kPartlyUtf8;
  // Room for the CR that each lone LF gains; with more line ends than that the string simply
  // grows.
  result.bytes.reserve(bytes.size() + bytes.size() / 16);
  Characters characters(bytes, result.encoding);
  int line = 1;
  int column = 1;
  bool afterCr = false;
  char32_t character = 0;
  std::size_t offset = 0;
  while (characters.Next(&character, &offset)) {
    // The LF of a CR LF has been written with the CR.
    if (afterCr && character == '\n') {
      // Clearing the flag lets a second LF count as a line end of its own: CR LF LF becomes CR LF
      // CR LF.
      afterCr = false;
      continue;
    }
    afterCr = character == '\r';
    if (character == '\r' || character == '\n') {
      result.bytes += "\r\n";
      ++line;
      column = 1;
      continue;
    }
    std::optional<unsigned char> byte;
    if (character == kNoBreakSpace) {
      byte = static_cast<unsigned char>(' ');
    } else if (legacy) {
      // The value is still a byte of the file here, not a Unicode character. Cp437Byte would take
      // 0x84 for the control character U+0084, find no place for it and stop the conversion.
      byte = static_cast<unsigned char>(character);
    } else {
      byte = Cp437Byte(character);
    }
    if (!byte) {
      // The bytes written so far stay in the result, so a caller must test unconvertibleAt before
      // it uses them. Line and column count from 1 and are set only here; after a full conversion
      // they remain 0.
      result.unconvertibleAt = offset;
      result.line = line;
      result.column = column;
      result.unconvertible = character;
      return result;
    }
    result.bytes += static_cast<char>(*byte);
    ++column;
  }
  return result;
}

}  // namespace q7r
