#include "check/participant_rules.h"

#include <string>

#include "check/legacy_text.h"
#include "numeric/number_token.h"
#include "textio/text_input.h"

namespace q7r {

void ParticipantRules::ColonMissing(HeaderField field, std::uint64_t offset) {
  Reached(offset);
  // An end mark has been read and passed; the end of the file has not.
  if (offset > 0 && source_.bytes()[offset - 1] == kEndMark) --offset;
  Add(offset, Severity::kError,
      "das Feld " + std::string(FieldName(field)) + " fehlt: kein Doppelpunkt mehr, " +
          WhereFileEnds(offset) + runSays_,
      Then::kStop);
}

namespace {

char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// The header field whose word the text is ("Start-Nr", "Kanal", ...), in
// any letter case; the noise field's word in code page 437 or UTF-8.
std::optional<HeaderField> FieldOfWord(std::string_view text) {
  std::string word;
  for (const char ch : Trimmed(text)) word += Lower(ch);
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

// The offset of the line after the one at offset (the end when none).
std::uint64_t NextLine(std::string_view bytes, std::uint64_t offset) {
  std::size_t at = bytes.find_first_of("\r\n", offset);
  if (at == std::string_view::npos) return bytes.size();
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
    const std::string_view line = text.substr(start, end - start);
    if (!words.empty()) words += ", dann ";
    words += line.empty() ? std::string("eine leere Zeile") : Quoted(line);
    if (end == std::string_view::npos) break;
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    if (start >= text.size()) break;
  }
  return words;
}

}  // namespace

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
  if (HasUtf8(value)) {
    Add(after, Severity::kWarning,
        name + " enthält UTF-8-Zeichen (" + Quoted(value) + "); die Berichte zeigen sie falsch" +
            std::string(kFixHint));
  }
}

void ParticipantRules::Number(const NumberRead& read) {
  Reached(read.token.offset);
  if (read.place.kind == ValuePlace::Kind::kHeaderField) {
    HeaderNumber(read);
  } else {
    Mark(read);
  }
}

void ParticipantRules::SeparatorSearch(ItemTable table, std::uint64_t searchStart, std::uint64_t at,
                                       SearchEnd end) {
  Reached(at);
  if (const std::uint64_t skipped = SkippedDashLine(searchStart, at); skipped != 0) {
    // The search reads an empty line's CR as its first character and then
    // passes over the rest of the line end and the line after it.
    Add(skipped, Severity::kError,
        "direkt über dieser Trennlinie steht eine leere Zeile: q7r überspringt die Trennlinie "
        "dann ungesehen und sucht weiter, meist bis zum Dateiende, wo es auf einen Tastendruck "
        "wartet",
        Then::kStopAndSay);
    return;
  }
  if (end == SearchEnd::kFound) {
    if (table == ItemTable::kBuild) buildSeparator_ = at;
    return;
  }
  // A line of "=" where the dashes belong: before the build table's
  // dashes taken (then those were the flight table's), or after the search
  // start.
  std::size_t other = OtherSeparatorAfter(searchStart);
  ItemTable meant = table;
  if (table == ItemTable::kFlight && buildSeparator_) {
    const std::size_t before = OtherSeparatorAfter(0);
    if (before < *buildSeparator_) {
      other = before;
      meant = ItemTable::kBuild;
    }
  }
  if (other != std::string_view::npos) {
    Add(other, Severity::kError,
        "diese Zeile soll wohl die Trennlinie vor der " + std::string(TableName(meant)) +
            " sein, aber q7r erkennt nur eine Zeile, die mit \"-\" beginnt; es sucht bis zum "
            "Dateiende weiter und wartet dort auf einen Tastendruck, dann ist die Datei "
            "fehlerhaft",
        Then::kStop);
    return;
  }
  const std::string line = "die Trennlinie (eine Zeile, die mit \"-\" beginnt) vor der " +
                           std::string(TableName(table)) + " fehlt";
  if (end == SearchEnd::kFailure) {
    Add(at, Severity::kError, line + ": Lesefehler", Then::kStop);
    return;
  }
  if (end == SearchEnd::kKeyPressed) {
    Add(at, Severity::kError,
        line + ": nach einem Tastendruck sieht q7r nur noch die erste Zeile an", Then::kStop);
    return;
  }
  std::string why = ": die Suche läuft bis zum Dateiende";
  if (table == ItemTable::kFlight && source_.LineAt(searchStart).substr(0, 1) == "-") {
    why =
        ": sie steht direkt nach der 8. Bauzeile, aber q7r überspringt die Zeile danach "
        "ungesehen (dort gehört eine Leerzeile hin)";
    at = searchStart;
  } else if (table == ItemTable::kFlight && buildSeparator_ && !DashLineAfter(*buildSeparator_)) {
    // The only line of dashes was taken for the build table's.
    Add(*buildSeparator_, Severity::kError,
        "es fehlt eine der beiden Trennlinien: q7r nimmt diese als die vor der Baubewertung, "
        "findet danach keine weitere und wartet am Dateiende auf einen Tastendruck; dann ist "
        "die Datei fehlerhaft",
        Then::kStop);
    return;
  }
  Add(at, Severity::kError,
      line + why + "; " + std::string(kWaitText) + ", dann ist die Datei fehlerhaft", Then::kStop);
}

void ParticipantRules::Label(ItemTable table, int item, std::uint64_t labelStart,
                             std::uint64_t labelEnd, std::string_view label, SearchEnd end) {
  Reached(labelEnd);
  LabelsOf(table)[static_cast<std::size_t>(item)] = std::string(label);
  labelStart_ = labelStart;
  rowStarts_[Index(table)][static_cast<std::size_t>(item)] = labelStart;
  colons_[Index(table)][static_cast<std::size_t>(item)] = labelEnd;
  if (end == SearchEnd::kFound) rowsFound_[Index(table)] = item;
  if (stopped()) return;
  if (end == SearchEnd::kFailure) {
    Add(labelStart, Severity::kError, RowName(table, item, label) + ": Lesefehler", Then::kStop);
    return;
  }
  if (end == SearchEnd::kKeyPressed) {
    Add(labelStart, Severity::kError,
        RowName(table, item, label) +
            ": nach einem Tastendruck liest q7r nur noch ein Zeichen als "
            "Bezeichnung",
        Then::kStop);
    return;
  }
  if (end == SearchEnd::kEndOfFile) {
    RowsMissing(table, item, labelStart);
    return;
  }
  const std::string_view spanned = source_.bytes().substr(labelStart, labelEnd - 1 - labelStart);
  if (spanned.find_first_of("\r\n") != std::string_view::npos) {
    SpannedLabel(table, item, labelStart, spanned);
    if (stopped()) return;
  }
  if (HasUtf8(label) && !utf8Label_[table == ItemTable::kBuild ? 0 : 1]) {
    utf8Label_[table == ItemTable::kBuild ? 0 : 1] = true;
    Add(labelStart, Severity::kWarning,
        "die Bezeichnung enthält UTF-8-Zeichen (" + Quoted(label) +
            "); die Berichte zeigen sie falsch" + std::string(kFixHint));
  }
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

void ParticipantRules::Mark(const NumberRead& read) {
  const ItemTable table =
      read.place.kind == ValuePlace::Kind::kBuildMark ? ItemTable::kBuild : ItemTable::kFlight;
  const auto item = static_cast<std::size_t>(read.place.item);
  const std::string& label = LabelsOf(table)[item];
  std::string what = "Wertung von Punktrichter " + std::to_string(read.place.judge);
  if (table == ItemTable::kFlight)
    what += " im " + std::to_string(read.place.round) + ". Durchgang";
  what += " (" + RowName(table, read.place.item, label) + ")";
  std::string hint;
  // Line numbers cost a pass over the file: only for a token in error.
  if (read.status != 0 && !read.token.text.empty()) {
    const int labelLine = source_.PositionOf(labelStart_).line;
    const int tokenLine = source_.PositionOf(read.token.offset).line;
    if (tokenLine > labelLine) {
      hint = "; das Wort steht schon in Zeile " + std::to_string(tokenLine) + ": in Zeile " +
             std::to_string(tokenLine - 1) + " fehlt wohl eine Wertung";
    }
  }
  // A row whose label is not the one the other files have there, such as
  // a remark after a table that lacks a row: name the row left out.
  std::string missing;
  const RowLabels& reference = references_.Of(table).labels;
  const bool faulty = read.status != 0 || read.token.text.empty();
  if (faulty && !reference.empty() && Trimmed(label) != reference[item - 1]) {
    missing = MissingRow(table, read.place.item);
    if (!missing.empty()) missing += ", die Wertungen verrutschen";
  }
  if (read.status != 0 && !read.token.text.empty()) hint += missing;
  if (!Explain(read, what, false,
               ", ebenso jede weitere Wertung dahinter" +
                   (read.token.text.empty() ? missing : std::string()),
               hint)) {
    return;
  }
  // A mark from another line has its form from there: nothing more to say.
  if (!MarkFromLaterLine(read, what, table)) {
    MarkForm(read, what);
    MarksBeyondTheLast(read, table);
  } else {
    ++summary_.marks;
  }
  const Extended value = read.score.Load();
  if (table == ItemTable::kBuild) {
    const auto judge = static_cast<std::size_t>(read.place.judge);
    if (read.place.item == 1) firstBuildMarks_[judge] = read.token.offset;
    buildZeros_[judge] = buildZeros_[judge] && value == Extended(0);
    buildSums_[judge] = buildSums_[judge] + value;
    if (read.place.item == kBuildItems && read.place.judge == kJudges) AbsentJudge();
  }
  if (value < Extended(0) || value > Extended(10)) {
    Add(read.token.offset, Severity::kWarning,
        what + " liegt außerhalb von 0 bis 10: " + Quoted(read.token.text));
  }
}

bool ParticipantRules::MarkFromLaterLine(const NumberRead& read, const std::string& what,
                                         ItemTable table) {
  const std::string_view bytes = source_.bytes();
  const std::uint64_t colon = colons_[Index(table)][static_cast<std::size_t>(read.place.item)];
  const std::uint64_t at = read.token.offset;
  if (at <= colon || at > bytes.size()) return false;
  if (bytes.substr(colon, at - colon).find_first_of("\r\n") == std::string_view::npos) return false;
  // Marks may go on on the next line; a line with anything but numbers on
  // it is another line of the file, such as a heading or the next row.
  const std::string_view line = source_.LineAt(at);
  bool onlyNumbers = true;
  for (std::size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
    const std::size_t end = line.find_first_of(" \t", start);
    const std::string_view word = line.substr(start, end - start);
    onlyNumbers = onlyNumbers && ParseRealToken(word).has_value();
    start = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  }
  if (onlyNumbers) return false;
  // The finding stands where the mark is missing: after the last word
  // before the line the reader took it from.
  std::size_t end = bytes.find_last_not_of(" \t\r\n", bytes.rfind('\n', at));
  end = end == std::string_view::npos ? colon : end + 1;
  Add(end, Severity::kError,
      what + " fehlt in ihrer Zeile: q7r liest dafür " + Quoted(read.token.text) + " aus Zeile " +
          std::to_string(source_.PositionOf(at).line) + " (" + Quoted(Trimmed(line)) +
          "), ohne Meldung");
  return true;
}

// A label search that met the end of the file: the rows from item on are
// missing.
void ParticipantRules::RowsMissing(ItemTable table, int item, std::uint64_t offset) {
  std::string text = "die Datei endet in der " + std::string(TableName(table)) + " vor Zeile " +
                     std::to_string(item) + " von " + std::to_string(TableRows(table));
  text += MissingRow(table, item - 1);
  text += "; " + std::string(kWaitText);
  // The key press counts for the rest of the run: every later separator
  // search looks at one line only, so the next file usually fails.
  text += table == ItemTable::kFlight
              ? " und wertet danach die fehlenden Flugfiguren mit 0, ohne Meldung; der "
                "Tastendruck gilt für den Rest des Laufs, und q7r meldet meist schon die "
                "nächste Datei als \"Dateien fehlerhaft\""
              : ", danach ist die Datei fehlerhaft";
  Add(offset, Severity::kError, text, Then::kStop);
}

// Which row of the table seems to be left out, judged from the first
// count labels: against the labels of a file read without fault, where
// there is one, else from labels numbered in steps of one ("Wahlfigur 1",
// "Wahlfigur 3"). Empty when nothing can be said.
std::string ParticipantRules::MissingRow(ItemTable table, int count) {
  // Before the first row nothing shows which row is left out.
  if (count == 0) return "";
  const auto& labels = LabelsOf(table);
  const TableReference& reference = references_.Of(table);
  const std::string& referenceFile = reference.file;
  if (!reference.labels.empty()) {
    const auto referenceLabel = [&](int i) -> std::string_view {
      return reference.labels[static_cast<std::size_t>(i) - 1];
    };
    for (int i = 1; i <= count && i < TableRows(table); ++i) {
      const std::string_view label = Trimmed(labels[static_cast<std::size_t>(i)]);
      if (label == referenceLabel(i)) continue;
      if (label != referenceLabel(i + 1)) return "";
      return "; es fehlt wohl Zeile " + std::to_string(i) + " (" + Quoted(referenceLabel(i)) +
             " wie in " + referenceFile + ")";
    }
    if (count < TableRows(table)) {
      return "; es fehlt wohl Zeile " + std::to_string(count + 1) + " (" +
             Quoted(referenceLabel(count + 1)) + " wie in " + referenceFile + ")";
    }
  }
  for (int i = 1; i < count; ++i) {
    const std::string_view label = Trimmed(labels[static_cast<std::size_t>(i)]);
    const std::string_view next = Trimmed(labels[static_cast<std::size_t>(i) + 1]);
    const std::optional<int> number = TrailingNumber(label);
    const std::optional<int> nextNumber = TrailingNumber(next);
    if (number && nextNumber && *nextNumber == *number + 2 &&
        label.substr(0, label.size() - std::to_string(*number).size()) ==
            next.substr(0, next.size() - std::to_string(*nextNumber).size())) {
      return "; es fehlt wohl die Zeile zwischen " + Quoted(label) + " und " + Quoted(next);
    }
  }
  return "";
}

// A label that runs over line ends: a line without colon before it. When
// the lines it swallowed hold a line of dashes, the table has a row too
// few and the marks slide into the next table.
void ParticipantRules::SpannedLabel(ItemTable table, int item, std::uint64_t labelStart,
                                    std::string_view spanned) {
  const std::string row = RowName(table, item, "");
  bool separator = false;
  for (std::size_t at = spanned.find_first_of("\r\n"); at != std::string_view::npos;
       at = spanned.find_first_of("\r\n", at + 1)) {
    if (at + 1 < spanned.size() && spanned[at + 1] == '-') separator = true;
  }
  if (separator) {
    const std::size_t lastLine = spanned.find_last_of("\r\n");
    Add(labelStart, Severity::kError,
        row + ": die Bezeichnung läuft über die Trennlinie der nächsten Tabelle bis " +
            Quoted(spanned.substr(lastLine + 1)) + ": der " + std::string(TableName(table)) +
            " fehlt eine Zeile" + MissingRow(table, item - 1) + ", die Wertungen verrutschen",
        Then::kStopAndSay);
    return;
  }
  Add(labelStart, Severity::kWarning,
      row + ": die Zeile hat keinen Doppelpunkt, q7r nimmt sie mit der nächsten Zeile als eine " +
          "Bezeichnung (" + LinesInWords(spanned) + ")");
}

// Whether a line after the one at offset begins with "-".
std::uint64_t ParticipantRules::SkippedDashLine(std::uint64_t searchStart, std::uint64_t at) const {
  const std::string_view bytes = source_.bytes();
  // The first line the search looks at is the one after searchStart's.
  std::uint64_t previous = NextLine(bytes, searchStart);
  for (std::uint64_t line = NextLine(bytes, previous); line < at && line < bytes.size();
       line = NextLine(bytes, line)) {
    const bool empty = bytes[previous] == '\r' || bytes[previous] == '\n';
    if (empty && bytes[line] == '-') return line;
    previous = line;
  }
  return 0;
}

std::size_t ParticipantRules::OtherSeparatorAfter(std::uint64_t offset) const {
  const std::string_view bytes = source_.bytes();
  for (std::uint64_t line = NextLine(bytes, offset); line < bytes.size();
       line = NextLine(bytes, line)) {
    const std::string_view text = source_.LineAt(line);
    if (text.size() >= 3 && (text.starts_with("===") || text.starts_with("___"))) return line;
  }
  return std::string_view::npos;
}

bool ParticipantRules::DashLineAfter(std::uint64_t offset) const {
  const std::string_view bytes = source_.bytes();
  for (std::size_t at = bytes.find_first_of("\r\n", offset); at != std::string_view::npos;
       at = bytes.find_first_of("\r\n", at + 1)) {
    if (at + 1 < bytes.size() && bytes[at + 1] == '-') return true;
  }
  return false;
}
void ParticipantRules::MarkForm(const NumberRead& read, const std::string& what) {
  ++summary_.marks;
  std::string_view token = read.token.text;
  if (CutAtEnd(read, what)) return;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  if (token.find_first_not_of("0123456789.") != std::string_view::npos) return;
  if (token.size() > 1 && token[0] == '0' && token[1] != '.') {
    const std::size_t digits = token.find_first_not_of('0');
    std::string value(digits == std::string_view::npos ? "0" : token.substr(digits));
    if (value[0] == '.') value.insert(0, "0");
    Add(read.token.offset, Severity::kWarning,
        what + " " + Quoted(read.token.text) +
            " beginnt mit einer 0, wie eine Tabellenkalkulation Zahlen schreibt: q7r liest " +
            value + "; gemeint war wohl eine andere Zahl");
    return;
  }
  if (token.back() == '.') {
    Add(read.token.offset, Severity::kWarning,
        what + " " + Quoted(read.token.text) + " endet mit einem Punkt: q7r liest " +
            std::string(token.substr(0, token.size() - 1)) + "; fehlt die Ziffer dahinter?");
    return;
  }
  // A whole or half point: no digits after the point but a 5 and zeros.
  const std::size_t point = token.find('.');
  if (point == std::string_view::npos) return;
  std::string_view fraction = token.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (fraction.empty() || fraction == "5") return;
  summary_.oddMarks.push_back(
      {source_.PositionOf(read.token.offset), what + " " + Quoted(read.token.text)});
}

void ParticipantRules::MarksBeyondTheLast(const NumberRead& read, ItemTable table) {
  const bool last =
      read.place.judge == kJudges && (table == ItemTable::kBuild || read.place.round == kRounds);
  const std::string_view bytes = source_.bytes();
  const std::uint64_t after = read.token.offset + read.token.text.size();
  if (!last || after >= bytes.size()) return;
  // In a row that is not the competition's the marks have slid: that has
  // its own finding.
  const auto item = static_cast<std::size_t>(read.place.item);
  const RowLabels& reference = references_.Of(table).labels;
  if (!reference.empty() && Trimmed(LabelsOf(table)[item]) != reference[item - 1]) return;
  std::string_view rest = bytes.substr(after);
  rest = rest.substr(0, rest.find_first_of("\r\n"));
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return;
  const std::string_view word = rest.substr(start, rest.find_first_of(" \t", start) - start);
  if (!ParseRealToken(word)) return;
  // Told only for a file read without fault: where the marks slide
  // further on, many rows have a number left over.
  beyondTheLast_.push_back(
      source_.At(after + start, Severity::kWarning,
                 RowName(table, read.place.item, LabelsOf(table)[item]) +
                     ": hinter der Wertung des letzten Punktrichters steht noch " + Quoted(word) +
                     "; q7r übergeht den Rest der Zeile"));
}

void ParticipantRules::AbsentJudge() {
  if (!(buildSums_[kJudges] > Extended(0))) return;
  for (std::size_t judge = 1; judge < kJudges; ++judge) {
    if (!buildZeros_[judge]) continue;
    const std::string name = "Punktrichter " + std::to_string(judge);
    Add(firstBuildMarks_[judge], Severity::kWarning,
        name +
            " gibt in der Baubewertung überall 0, Punktrichter 3 aber Wertungen: q7r rechnet "
            "mit dem Baufaktor für einen fehlenden Punktrichter nur, wenn die Baunoten von "
            "Punktrichter 3 zusammen 0 sind; so zählen die Nullen von " +
            name + " voll mit (fehlte ein Punktrichter, gehören seine Nullen in die Spalte 3)");
  }
}

void ParticipantRules::Finish() {
  if (stopped() || hadError()) return;
  for (Finding& finding : beyondTheLast_) report_.findings.push_back(std::move(finding));
  CompareTableRows();
}

void ParticipantRules::CompareTableRows() {
  for (const ItemTable table : {ItemTable::kBuild, ItemTable::kFlight}) {
    const TableReference& reference = references_.Of(table);
    if (reference.labels.empty() || rowsFound_[Index(table)] < TableRows(table)) continue;
    RowLabels labels;
    bool spanned = false;
    for (int item = 1; item <= TableRows(table); ++item) {
      labels.emplace_back(Trimmed(LabelsOf(table)[static_cast<std::size_t>(item)]));
      spanned = spanned || labels.back().find_first_of("\r\n") != std::string::npos;
    }
    // A label over line ends has its own finding.
    if (spanned) continue;
    const RowDifference difference = CompareRows(labels, reference.labels);
    if (difference.slip == RowSlip::kNone) continue;
    const auto row = static_cast<std::size_t>(difference.row);
    const std::string name = std::string(TableName(table)) + ", Zeile " + std::to_string(row);
    const std::string there =
        " in " + reference.file + " steht hier " + Quoted(reference.labels[row - 1]);
    const std::string last = Quoted(reference.labels.back());
    const std::string slide =
        ": die Wertungen ab hier bekommen die Koeffizienten der Zeile danach, und q7r liest " +
        last + " (Zeile " + std::to_string(TableRows(table)) + ") nicht";
    const std::uint64_t at = rowStarts_[Index(table)][row];
    switch (difference.slip) {
      case RowSlip::kSwapped:
        Add(at, Severity::kError,
            name + " und " + std::to_string(row + 1) + " sind vertauscht (" +
                Quoted(labels[row - 1]) + " vor " + Quoted(labels[row]) + ", in " + reference.file +
                " umgekehrt): q7r wertet jede Zeile mit dem Koeffizienten ihrer Stelle, so bekommt "
                "jede der beiden den der anderen");
        break;
      case RowSlip::kRepeated:
        Add(at, Severity::kError,
            name + ": " + Quoted(labels[row - 1]) + " steht schon in Zeile " +
                std::to_string(difference.other) + "," + there + slide);
        break;
      case RowSlip::kExtra:
        Add(at, Severity::kError,
            name + ": " + Quoted(labels[row - 1]) + " gibt es in " + reference.file +
                " nicht (dort steht hier " + Quoted(reference.labels[row - 1]) +
                "), eine Zeile zu viel" + slide);
        break;
      case RowSlip::kMissing:
        Add(at, Severity::kError,
            name + ": es fehlt " + Quoted(reference.labels[row - 1]) + " (Zeile " +
                std::to_string(row) + " wie in " + reference.file +
                "): die Wertungen ab hier bekommen die Koeffizienten der Zeile davor, und q7r "
                "liest als Zeile " +
                std::to_string(TableRows(table)) + " " + Quoted(labels.back()));
        break;
      default:
        Add(at, Severity::kWarning,
            name + " heißt " + Quoted(labels[row - 1]) + "," + there +
                ": q7r wertet sie mit dem Koeffizienten von " + Quoted(reference.labels[row - 1]));
        break;
    }
  }
}

}  // namespace q7r
