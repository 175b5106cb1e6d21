// The character side of the competition files: they are code page 437 with
// CR LF line ends, while today's editors write UTF-8 with LF. Helpers to
// recognise UTF-8, to show file bytes in a message, and to convert a file
// back to the legacy form.
#ifndef Q7R_CHECK_LEGACY_TEXT_H_
#define Q7R_CHECK_LEGACY_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace q7r {

// The length of the valid UTF-8 sequence of two to four bytes that starts at
// text[at], or 0 when none starts there (a single code page 437 byte).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether the text is UTF-8 throughout (plain ASCII is).
bool IsValidUtf8(std::string_view text);

// Whether the text holds a valid UTF-8 sequence of more than one byte.
bool HasUtf8(std::string_view text);

// File bytes for a message on a UTF-8 terminal: UTF-8 sequences as they
// are, every other byte as its code page 437 character, control bytes
// written as \r, \n, \t or \xNN; cut after maxCharacters with "...".
std::string ShownText(std::string_view bytes, std::size_t maxCharacters = 40);

// The code page 437 byte of a Unicode character, if it has one.
std::optional<unsigned char> Cp437Byte(char32_t character);

// A file converted to code page 437 with CR LF line ends.
struct LegacyConversion {
  std::string bytes;
  // Set when a character has no code page 437 equivalent: its offset in the
  // original and the character.
  std::optional<std::size_t> unconvertibleAt;
  char32_t unconvertible = 0;
};

// UTF-8 sequences (only in a file that is valid UTF-8 throughout; any other
// file is taken as code page 437 already) become their code page 437 bytes,
// a byte order mark at the start is dropped, and every LF or CR that is not
// part of a CR LF becomes CR LF. Other bytes stay as they are.
LegacyConversion ConvertToLegacy(std::string_view bytes);

}  // namespace q7r

#endif  // Q7R_CHECK_LEGACY_TEXT_H_
