/*
 * Judges how a file's bytes stand for characters and line ends, and words the findings together
 * with what --fix can do about them. CheckCharacters has to run before the reader starts: it
 * stores the encoding, the backup's name, the fix hint and the first lone LF. Reached and
 * NoteCharacters then work from that state as the reader moves on; without it they would assume
 * code page 437 and give no hint. UTF-16 and a file without any CR end the findings for the file
 * at once.
 */
#include "check/encoding_rules.h"

#include <utility>

#include "check/file_rules.h"

namespace q7r {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

}  // namespace

std::string FixHint(std::string_view bytes) {
  // This is a trial of the same conversion that --fix performs, so the hint agrees with it about
  // the file's contents. It speaks for the bytes alone: an existing .bak or a symbolic link can
  // still make --fix refuse.
  const LegacyConversion conversion = ConvertToLegacy(bytes);
  if (conversion.encoding == TextEncoding::kPartlyUtf8) {
    return " (die Datei ist nur zum Teil UTF-8: q7r-check --fix wandelt sie nicht um, bitte von "
           "Hand korrigieren)";
  }
  if (conversion.unconvertibleAt) {
    return " (q7r-check --fix wandelt sie nicht um: das Zeichen in Zeile " +
           std::to_string(conversion.line) + ", Spalte " + std::to_string(conversion.column) +
           " gibt es in Codepage 437 nicht)";
  }
  // CheckCharacters searches the hint for "wandelt die Datei um" to learn whether --fix converts
  // the file. Only this text may contain these words; the refusals above say "wandelt sie nicht
  // um".
  return " (q7r-check --fix wandelt die Datei um)";
}

std::optional<std::string> CharactersNote(std::string_view what, std::string_view text,
                                          TextEncoding encoding, std::string_view backup,
                                          std::string_view fixHint) {
  const std::string name(what);
  // The text's own bytes are tested before the file's encoding, so a UTF-8 name is also found in a
  // file that is only partly UTF-8.
  if (HasUtf8(text)) {
    // The replacement character is itself valid UTF-8 and must be caught first: a conversion
    // cannot bring the lost letter back, so the usual hint would mislead.
    if (text.find(kReplacementUtf8) != std::string_view::npos) {
      return name + " enthält das Ersatzzeichen \"" + std::string(kReplacementUtf8) + "\" (" +
             Quoted(text) +
             "): ein Editor konnte hier ein Zeichen (meist einen Umlaut) nicht lesen und hat es "
             "ersetzt, das Zeichen ist verloren" +
             (backup.empty() ? "; bitte von Hand korrigieren"
                             : "; " + std::string(backup) + " enthält es vielleicht noch");
    }
    return name + " enthält UTF-8-Zeichen (" + Quoted(text) + "); die Berichte zeigen sie falsch" +
           std::string(fixHint);
  }
  if (encoding == TextEncoding::kUtf8 || encoding == TextEncoding::kUtf16Le ||
      encoding == TextEncoding::kUtf16Be) {
    return std::nullopt;
  }
  const std::optional<std::size_t> at = FirstWindows1252Letter(text);
  if (!at) return std::nullopt;
  // char may be signed, and a byte from 0x80 up would then be negative without the cast.
  const auto byte = static_cast<unsigned char>(text[*at]);
  // The file's own hint fits only when the file as a whole is Windows-1252. In another file --fix
  // leaves such a byte alone, and the text says so instead.
  const std::string hint = encoding == TextEncoding::kWindows1252
                               ? std::string(fixHint)
                               : " (die Datei hat auch Umlaute in Codepage 437: q7r-check --fix "
                                 "wandelt diese Zeichen nicht um, "
                                 "bitte von Hand korrigieren)";
  return name + " enthält Zeichen in Windows-1252 (ANSI) (" + Quoted(text) + "): \"" +
         ShownText(text.substr(*at, 1)) + "\" steht dort für \"" +
         Utf8Of(Windows1252Character(byte)) + "\"; die Berichte zeigen sie falsch" + hint;
}

void FileRules::CheckCharacters(std::string_view consequence, std::string backup) {
  const std::string_view bytes = source_.bytes();
  // An empty file keeps the default state and gets no finding here.
  if (bytes.empty()) return;
  encoding_ = DetectEncoding(bytes);
  backup_ = std::move(backup);
  // This is set before the first finding, since the texts below end with it.
  fixHint_ = FixHint(bytes);
  // The check returns before the line-end tests, which look at single bytes and say nothing useful
  // about two-byte characters.
  if (encoding_ == TextEncoding::kUtf16Le || encoding_ == TextEncoding::kUtf16Be) {
    AddWhole(Severity::kError,
             "die Datei ist in " + std::string(EncodingName(encoding_)) +
                 " gespeichert (im Editor \"Unicode\"): jedes Zeichen hat zwei Bytes, oft eines "
                 "davon 0, und q7r liest nichts davon richtig" +
                 fixHint_,
             Then::kStopAndSay);
    return;
  }
  // Only the first no-break space is reported, and the checks go on after it.
  if (const std::optional<std::size_t> at = FirstNoBreakSpace(bytes, encoding_)) {
    Add(*at, Severity::kWarning,
        "ein geschütztes Leerzeichen (aus einer E-Mail oder Textverarbeitung): es sieht aus wie "
        "ein Leerzeichen, q7r nimmt es aber als ein Zeichen des Textes, und eine Zahl mit ihm "
        "ist keine Zahl" +
            std::string(fixHint_.find("wandelt die Datei um") != std::string::npos
                            ? " (q7r-check --fix macht daraus ein Leerzeichen)"
                            : " (bitte durch ein Leerzeichen ersetzen)"));
  }
  // Line ends: the run knows only CR (with or without LF after it) as a line
  // end; an LF alone is an ordinary character to it. A file without CR is
  // read as one line.
  if (!source_.HasCr()) {
    const bool lf = bytes.find('\n') != std::string_view::npos;
    AddWhole(Severity::kError,
             std::string(lf ? "die Zeilen enden nur mit LF, nicht mit CR LF"
                            : "die Datei hat keine Zeilenenden (CR LF)") +
                 ": q7r liest sie als eine einzige Zeile; " + std::string(consequence) + fixHint_,
             Then::kStopAndSay);
    return;
  }
  // An LF alone in a part of the file that is never read does no harm:
  // it is reported when the reader gets past it.
  loneLf_ = source_.FirstLoneLf();
}

void FileRules::Reached(std::uint64_t offset) {
  // The reader has to be past the LF, not just at it: for an LF at offset 120, Reached(120) is
  // silent and Reached(121) reports.
  if (!loneLf_ || offset <= *loneLf_) return;
  const std::uint64_t at = *loneLf_;
  // Clearing it makes the report a single one; the finding is placed at the LF, not where the
  // reader stands.
  loneLf_.reset();
  Add(at, Severity::kError,
      "diese Zeile endet nur mit LF, nicht mit CR LF: q7r sieht hier kein Zeilenende und liest "
      "die nächste Zeile als Teil dieser" +
          fixHint_,
      Then::kStopAndSay);
}

// The result tells whether the text has such characters. It is true even after a stop, when Add
// drops the warning.
bool FileRules::NoteCharacters(std::uint64_t offset, std::string_view what, std::string_view text) {
  std::optional<std::string> note = CharactersNote(what, text, encoding_, backup_, fixHint_);
  if (!note) return false;
  Add(offset, Severity::kWarning, std::move(*note));
  return true;
}

}  // namespace q7r
