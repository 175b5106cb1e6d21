// The participant file's rules for its header: the six fields before the
// build table, each found by the colon after its word.
#include <optional>
#include <string>

#include "check/legacy_text.h"
#include "check/participant_rules.h"
#include "platform/name_case.h"
#include "textio/text_input.h"

namespace q7r {

namespace {

// The header field whose word the text is ("Start-Nr", "Kanal", ...), in
// any letter case; the noise field's word in code page 437 or UTF-8.
std::optional<HeaderField> FieldOfWord(std::string_view text) {
  std::string word;
  for (const char ch : Trimmed(text)) word += FoldNameCase(ch);
  if (word == "name") return HeaderField::kName;
  if (word == "verein") return HeaderField::kClub;
  if (word == "start-nr") return HeaderField::kStartNumber;
  if (word == "modell") return HeaderField::kModel;
  if (word == "kanal") return HeaderField::kChannel;
  if (word.starts_with("ger") && word.ends_with("usch") && word.size() <= 9) {
    return HeaderField::kNoise;
  }
  return std::nullopt;
}

}  // namespace

void ParticipantRules::ColonMissing(HeaderField field, std::uint64_t offset) {
  Reached(offset);
  // An end mark has been read and passed; the end of the file has not.
  if (offset > 0 && source_.bytes()[offset - 1] == kEndMark) --offset;
  Add(offset, Severity::kError,
      "das Feld " + std::string(FieldName(field)) + " fehlt: kein Doppelpunkt mehr, " +
          WhereFileEnds(offset) + runSays_,
      Then::kStop);
}

bool ParticipantRules::HeaderSlid(HeaderField field, std::uint64_t colon) {
  const std::string_view bytes = source_.bytes();
  const std::uint64_t from = headerPosition_;
  headerPosition_ = NextLine(bytes, colon);
  if (colon >= bytes.size() || stopped()) return false;
  const std::string_view line = source_.LineAt(colon);
  const auto lineStart = static_cast<std::uint64_t>(line.data() - bytes.data());
  const std::optional<HeaderField> owner = FieldOfWord(line.substr(0, colon - lineStart));
  bool dashes = false;
  for (std::uint64_t at = from; at < lineStart; at = NextLine(bytes, at)) {
    dashes = dashes || bytes[at] == '-';
  }
  // The field's own word before the colon is always right, whatever stands
  // above it; another field's word, or a line behind a line of dashes, is
  // not.
  if (owner ? *owner == field : !dashes) return false;
  const std::string name(FieldName(field));
  std::string taken = owner ? "den Doppelpunkt von " + std::string(FieldName(*owner))
                            : "den Doppelpunkt hinter der Trennlinie";
  taken += " in Zeile " + std::to_string(source_.PositionOf(colon).line);
  // The field's own line, if it is there without its colon.
  for (std::uint64_t at = from; at < lineStart; at = NextLine(bytes, at)) {
    const std::string_view own = source_.LineAt(at);
    std::size_t end = 0;
    while (end < own.size() && own[end] != ';' && own[end] != ' ' && own[end] != '\t' &&
           own[end] != '.' && own[end] != '=') {
      ++end;
    }
    if (FieldOfWord(own.substr(0, end)) != field) continue;
    const std::string mark =
        end < own.size() && own[end] == ';' ? " (ein Semikolon statt des Doppelpunkts)" : "";
    Add(at + end, Severity::kError,
        "nach " + name + " steht kein Doppelpunkt" + mark + ": q7r nimmt " + taken +
            " als den von " + name + ", und alle folgenden Felder verrutschen",
        Then::kStopAndSay);
    return true;
  }
  Add(lineStart, Severity::kError,
      "das Feld " + name + " fehlt: q7r nimmt " + taken + " als den von " + name +
          ", und alle folgenden Felder verrutschen",
      Then::kStopAndSay);
  return true;
}

void ParticipantRules::TextField(HeaderField field, std::uint64_t colonOffset,
                                 std::string_view value) {
  Reached(colonOffset + value.size());
  const std::string name(FieldName(field));
  if (field == HeaderField::kName) summary_.name = std::string(value);
  if (HeaderSlid(field, colonOffset)) return;
  if (value.empty()) return;
  const std::uint64_t after = colonOffset + 1;
  if (value[0] == '\r' || value[0] == '\n') {
    Add(after, Severity::kError,
        "die Zeile endet direkt nach dem Doppelpunkt: q7r nimmt die nächste Zeile (" +
            LinesInWords(value.substr(value.substr(0, 2) == "\r\n" ? 2 : 1)) + ") als " + name +
            ", und alle folgenden Felder verrutschen",
        Then::kStopAndSay);
    return;
  }
  const std::size_t blanks = value.find_first_not_of(' ');
  if (blanks != std::string_view::npos && blanks > 1) {
    Add(after, Severity::kWarning,
        std::to_string(blanks) + " Leerzeichen nach dem Doppelpunkt von " + name +
            ": q7r übernimmt sie in den Text, der in den Berichten um " +
            std::to_string(blanks - 1) + (blanks == 2 ? " Stelle" : " Stellen") +
            " nach rechts rückt und hinten abgeschnitten wird");
  } else if (value[0] == '\t') {
    Add(after, Severity::kWarning,
        "ein Tabulator nach dem Doppelpunkt von " + name +
            ": er steht im Bericht mit im Text und verschiebt die Spalten");
  } else if (value[0] != ' ') {
    Add(after, Severity::kWarning,
        "kein Leerzeichen nach dem Doppelpunkt von " + name +
            ": die Spalten der Berichte verschieben sich um eine Stelle");
  }
  NoteCharacters(after, name, value);
}

void ParticipantRules::HeaderNumber(const NumberRead& read) {
  const HeaderField field = read.place.field;
  const std::string what(FieldName(field));
  std::string hint;
  // Only separators stand between the field's colon and its number, so a
  // token on a later line than that colon means the field's line had none.
  const std::size_t colon = source_.bytes().rfind(':', read.token.offset);
  if (colon != std::string_view::npos && HeaderSlid(field, colon)) return;
  if (read.status != 0 && !read.token.text.empty() && colon != std::string_view::npos &&
      source_.PositionOf(read.token.offset).line > source_.PositionOf(colon).line) {
    hint = " (die Zeile von " + what + " hat keine Zahl, das Wort stammt aus der nächsten Zeile)";
  }
  if (!Explain(read, what, true, "", hint)) return;
  const auto stored = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(read.integer) & 0xFFFFU));
  if (stored != read.integer) {
    Add(read.token.offset, Severity::kWarning,
        what + " " + Quoted(read.token.text) + " passt nicht in 16 Bit: q7r speichert " +
            std::to_string(stored));
  }
  if (field == HeaderField::kStartNumber) {
    summary_.startNumber = stored;
    summary_.startNumberAt = source_.PositionOf(read.token.offset);
  } else if (field == HeaderField::kChannel) {
    summary_.channel = stored;
    summary_.channelAt = source_.PositionOf(read.token.offset);
  }
}

}  // namespace q7r
