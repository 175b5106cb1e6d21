// The participant file's rules for the judges' marks: each mark as read,
// the form it has, and the build marks of each judge together.
#include <string>

#include "check/participant_rules.h"
#include "numeric/number_token.h"

namespace q7r {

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

}  // namespace q7r
