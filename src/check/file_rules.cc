/*
 * Supplies what the rules for a single file build on: wording for fields, rows and faulty numbers,
 * and the gate through which findings reach the report. Explain and CutAtEnd judge a number the
 * reader has delivered and pass their findings through Add to Push. Push lets nothing more through
 * once a finding has stopped the file, so callers need not test for that before reporting. The
 * free functions keep no state.
 */
#include "check/file_rules.h"

#include <algorithm>

#include "check/legacy_text.h"
#include "model/competition_data.h"
#include "numeric/number_token.h"
#include "textio/text_input.h"

namespace q7r {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Whether the token is an integer in form whose value does not fit 32 bits.
bool IsLongInteger(std::string_view token) {
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  const bool hex = !token.empty() && token[0] == '$';
  // A sign may stand before the "$" of a hexadecimal number, so "-$FF" passes. A sign or "$" with
  // nothing after it does not.
  if (hex) token.remove_prefix(1);
  if (token.empty()) return false;
  return std::ranges::all_of(token, [hex](char ch) {
    const bool hexDigit = (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    return IsDigit(ch) || (hex && hexDigit);
  });
}

}  // namespace

std::string Quoted(std::string_view bytes) { return "\"" + ShownText(bytes) + "\""; }

std::string_view FieldName(HeaderField field) {
  switch (field) {
    case HeaderField::kName:
      return "Name";
    case HeaderField::kClub:
      return "Verein";
    case HeaderField::kStartNumber:
      return "Start-Nr";
    case HeaderField::kModel:
      return "Modell";
    case HeaderField::kChannel:
      return "Kanal";
    case HeaderField::kNoise:
      return "Geräusch";
  }
  return "";
}

std::string_view TableName(ItemTable table) {
  return table == ItemTable::kBuild ? "Baubewertung" : "Flugbewertung";
}

int TableRows(ItemTable table) { return table == ItemTable::kBuild ? kBuildItems : kFlightItems; }

std::string TokenHint(std::string_view token, bool integer) {
  // The tests go from the most specific to the most general, and the first that fits gives the
  // hint. A comma wins over everything else, so "7,5" is never called a word.
  if (token.find(',') != std::string_view::npos) {
    return " (ein Dezimalkomma: in den Dateien steht ein Punkt, 7.5)";
  }
  bool digits = false;
  bool letterO = false;
  bool other = false;
  for (const char ch : token) {
    if (IsDigit(ch)) {
      digits = true;
    } else if (ch == 'O' || ch == 'o') {
      letterO = true;
    } else if (ch != '.' && ch != '+' && ch != '-') {
      other = true;
    }
  }
  // "1O" and a lone "O" get this hint. "Otto" does not, because its other letters set other.
  if (letterO && !other && (digits || token.size() <= 2)) {
    return " (der Buchstabe O statt der Ziffer 0?)";
  }
  // This catches a token such as "7.5" where an integer is expected.
  if (integer && ParseRealToken(token)) return " (hier steht nur eine ganze Zahl)";
  bool letters = false;
  for (const char ch : token)
    letters = letters || IsLetter(ch) || static_cast<unsigned char>(ch) >= 0x80;
  // Bytes from 0x80 up count as letters above, so a word made of umlauts is recognized too.
  if (letters && !digits) return " (ein Wort statt einer Zahl: fehlt hier eine Zahl?)";
  return "";
}

// The result points into text, which must outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string RowName(ItemTable table, int item, std::string_view label) {
  const std::string_view text = Trimmed(label);
  // A label is added only when it has 1 to 40 bytes and no control byte; one that runs over a line
  // end is left out. The cast below keeps umlaut bytes, negative in a signed char, from counting
  // as control bytes.
  bool plain = !text.empty() && text.size() <= 40;
  for (const char ch : text) plain = plain && static_cast<unsigned char>(ch) >= 0x20;
  std::string row = std::string(TableName(table)) + ", Zeile " + std::to_string(item);
  if (plain) row += ", " + ShownText(text);
  return row;
}

std::optional<int> TrailingNumber(std::string_view label) {
  std::size_t end = label.size();
  while (end > 0 && label[end - 1] == ' ') --end;
  // At most three digits are taken, so value stays within 999: "Figur 1234" gives 234. Blanks
  // behind the number are skipped, tabs are not.
  std::size_t start = end;
  while (start > 0 && IsDigit(label[start - 1]) && end - start < 3) --start;
  if (start == end) return std::nullopt;
  int value = 0;
  for (std::size_t i = start; i < end; ++i) value = value * 10 + (label[i] - '0');
  return value;
}

// The offset of the line after the one at offset (the end when none).
std::uint64_t NextLine(std::string_view bytes, std::uint64_t offset) {
  std::size_t at = bytes.find_first_of("\r\n", offset);
  if (at == std::string_view::npos) return bytes.size();
  // CR LF counts as one line end. In "12\r\n34" the line after offset 0 starts at 4, not at 3.
  if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
  return at + 1;
}

// A text of one or more lines as a scorer reads it: each line in quotes,
// an empty one named as such.
std::string LinesInWords(std::string_view text) {
  std::string words;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n", start);
    // When no line end follows, end is npos and substr cuts the oversized length down to the rest
    // of the text.
    const std::string_view line = text.substr(start, end - start);
    if (!words.empty()) words += ", dann ";
    words += line.empty() ? std::string("eine leere Zeile") : Quoted(line);
    if (end == std::string_view::npos) break;
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    // A line end at the very end opens no further line: "a\r\n" gives one line, not a second,
    // empty one.
    if (start >= text.size()) break;
  }
  return words;
}

bool FileRules::AtEndMark(std::uint64_t offset) const {
  // The bound is tested first, as the offset may be that of the file's end.
  return offset < source_.bytes().size() && source_.bytes()[offset] == kEndMark;
}

std::string FileRules::WhereFileEnds(std::uint64_t offset) const {
  return AtEndMark(offset) ? "ein Endezeichen (0x1A) beendet die Datei hier"
                           : "die Datei endet hier";
}

bool FileRules::Explain(const NumberRead& read, const std::string& what, bool integer,
                        std::string_view missingConsequence, std::string_view slideHint) {
  // After a stop the answer is false, which also keeps the caller's further rules from running.
  if (stopped_) return false;
  const std::string_view token = read.token.text;
  // Success with an empty token means the file ended before the number. The run takes it as 0, but
  // here it is an error.
  if (read.status == 0 && token.empty()) {
    Add(read.token.offset, Severity::kError,
        what + " fehlt: " + WhereFileEnds(read.token.offset) + ", q7r liest 0" +
            std::string(missingConsequence),
        Then::kStop);
    return false;
  }
  if (read.status == 0) return true;
  if (read.status != io_code::kInvalidNumber) {
    Add(read.token.offset, Severity::kError,
        what + ": Lesefehler (" + source_.Reason(read.status) + ")" + runSays_, Then::kStop);
    return false;
  }
  // A refused token that still has the form of a number failed on its size: "99999999999" is too
  // large for an integer, whereas "7.5" is reported as no number, with a hint.
  const bool tooLarge = integer ? IsLongInteger(token) : ParseRealToken(token).has_value();
  if (tooLarge) {
    Add(read.token.offset, Severity::kError, what + " ist zu groß: " + Quoted(token) + runSays_,
        Then::kStop);
  } else {
    Add(read.token.offset, Severity::kError,
        what + " ist keine Zahl: " + Quoted(token) +
            (slideHint.empty() ? TokenHint(token, integer) : std::string(slideHint)) + runSays_,
        Then::kStop);
  }
  return false;
}

bool FileRules::CutAtEnd(const NumberRead& read, const std::string& what) {
  const std::string_view token = read.token.text;
  // The token must touch the file's end: 3 bytes at offset 200 in a file of 203. A single line end
  // behind it makes the number count as complete.
  if (token.empty() || read.token.offset + token.size() != source_.bytes().size()) return false;
  // A trailing point suggests missing decimals: for "7." the message says that 7 is read.
  const bool dot = token.back() == '.';
  Add(read.token.offset, Severity::kWarning,
      what + " " + Quoted(token) + " ist das Letzte in der Datei, ohne Zeilenende danach: " +
          (dot ? "die Datei ist wohl mitten in der Zahl abgeschnitten; q7r liest "
               : "ist die Datei abgeschnitten? q7r liest ") +
          std::string(dot ? token.substr(0, token.size() - 1) : token));
  return true;
}

void FileRules::Push(Finding finding, Then then) {
  // Dropped findings do not count as errors either, so hadError speaks only of what was reported.
  // This return also means the assignment below can set a stop but not undo one.
  if (stopped_) return;
  if (then == Then::kStopAndSay) finding.text += kCascadeNote;
  stopped_ = then != Then::kGoOn;
  if (finding.severity == Severity::kError) ++errors_;
  report_.findings.push_back(std::move(finding));
}

}  // namespace q7r
