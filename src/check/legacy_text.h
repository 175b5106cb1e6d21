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
// written as \r, \n, \t or \xNN, a no-break space (which looks like a
// blank) as <geschütztes Leerzeichen>; cut after maxCharacters with "...".
std::string ShownText(std::string_view bytes, std::size_t maxCharacters = 40);

// What a no-break space shows as in a message.
inline constexpr std::string_view kShownNoBreakSpace = "<geschütztes Leerzeichen>";

// The code page 437 byte of a Unicode character, if it has one.
std::optional<unsigned char> Cp437Byte(char32_t character);

// A character as UTF-8.
std::string Utf8Of(char32_t character);

// The replacement character an editor writes for a byte it could not read.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// How a file's characters are written, as far as its bytes tell.
enum class TextEncoding {
  kCp437,        // the legacy form (also plain ASCII)
  kUtf8,         // valid UTF-8 throughout, with at least one sequence
  kPartlyUtf8,   // UTF-8 sequences beside bytes that are no UTF-8
  kUtf16Le,      // a byte order mark FF FE, or a NUL after every character
  kUtf16Be,      // a byte order mark FE FF, or a NUL before every character
  kWindows1252,  // umlauts as Windows ("ANSI") writes them, no code page 437 ones
};

TextEncoding DetectEncoding(std::string_view bytes);

// The encoding's name for a message ("UTF-16 LE", "Windows-1252 (ANSI)").
std::string_view EncodingName(TextEncoding encoding);

// Where the first byte that is part of no valid UTF-8 sequence stands.
std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text);

// Where the first byte stands that reads as a letter in Windows-1252 (ä as
// 0xE4) but as a Greek or drawing sign in code page 437 (Σ), where the bytes
// around it make the letter the likely meaning: between letters, an Ä, Ö
// or Ü before a small letter, an ß or umlaut at the end of a word.
std::optional<std::size_t> FirstWindows1252Letter(std::string_view text);

// The character a byte stands for in Windows-1252 (ISO-8859-1 beyond it).
char32_t Windows1252Character(unsigned char byte);

// Where the first no-break space stands: the byte 0xFF (code page 437), or
// C2 A0 in a UTF-8 file.
std::optional<std::size_t> FirstNoBreakSpace(std::string_view text, TextEncoding encoding);

// A file converted to code page 437 with CR LF line ends.
struct LegacyConversion {
  std::string bytes;
  // What the original was taken as.
  TextEncoding encoding = TextEncoding::kCp437;
  // Set when a character has no code page 437 equivalent: its offset in the
  // original, its line and column there (counting characters), and the
  // character.
  std::optional<std::size_t> unconvertibleAt;
  int line = 0;
  int column = 0;
  char32_t unconvertible = 0;
};

// The file's characters, taken in the encoding DetectEncoding finds (a file
// partly in UTF-8 is taken as code page 437), become their code page 437
// bytes; a byte order mark at the start is dropped, a no-break space becomes
// a blank, and every LF or CR that is not part of a CR LF becomes CR LF.
// Other bytes of a code page 437 file stay as they are.
LegacyConversion ConvertToLegacy(std::string_view bytes);

}  // namespace q7r

#endif  // Q7R_CHECK_LEGACY_TEXT_H_
