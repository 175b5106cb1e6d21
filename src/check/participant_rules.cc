// The participant file's rules for the lines of dashes and the rows of the
// build and flight tables, and what is told once the file is read.
#include "check/participant_rules.h"

#include <string>

#include "check/legacy_text.h"
#include "numeric/number_token.h"
#include "textio/text_input.h"

namespace q7r {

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
  // Once per table: the same characters stand in every label.
  bool& noted = utf8Label_[table == ItemTable::kBuild ? 0 : 1];
  if (!noted) noted = NoteCharacters(labelStart, "die Bezeichnung", label);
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
