#include "check/checker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/legacy_text.h"
#include "check/reading_platform.h"
#include "check/source_file.h"
#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "input/reader_observer.h"
#include "model/competition_data.h"
#include "model/file_names.h"
#include "numeric/number_token.h"
#include "scoring/total_score.h"
#include "textio/console.h"
#include "textio/keyboard.h"

namespace q7r {

namespace {

constexpr std::string_view kCascadeNote = "; weitere Meldungen zu dieser Datei entfallen";
constexpr std::string_view kFixHint = " (q7r-check --fix wandelt die Datei um)";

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

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

// Whether the token is an integer in form whose value does not fit 32 bits.
bool IsLongInteger(std::string_view token) {
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) token.remove_prefix(1);
  const bool hex = !token.empty() && token[0] == '$';
  if (hex) token.remove_prefix(1);
  if (token.empty()) return false;
  return std::ranges::all_of(token, [hex](char ch) {
    const bool hexDigit = (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
    return IsDigit(ch) || (hex && hexDigit);
  });
}

// Why a token is no number of the expected form, as a hint for the scorer
// (empty when there is nothing more to say than the token itself).
std::string TokenHint(std::string_view token, bool integer) {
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
  if (letterO && !other && (digits || token.size() <= 2)) {
    return " (der Buchstabe O statt der Ziffer 0?)";
  }
  if (integer && ParseRealToken(token)) return " (hier steht nur eine ganze Zahl)";
  bool letters = false;
  for (const char ch : token)
    letters = letters || IsLetter(ch) || static_cast<unsigned char>(ch) >= 0x80;
  if (letters && !digits) return " (ein Wort statt einer Zahl: fehlt hier eine Zahl?)";
  return "";
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A label as a name in a message: the label without its blanks, when it is
// one line of text; otherwise the table's row.
std::string RowName(ItemTable table, int item, std::string_view label) {
  const std::string_view text = Trimmed(label);
  bool plain = !text.empty() && text.size() <= 40;
  for (const char ch : text) plain = plain && static_cast<unsigned char>(ch) >= 0x20;
  std::string row = std::string(TableName(table)) + ", Zeile " + std::to_string(item);
  if (plain) row += ", " + ShownText(text);
  return row;
}

// The number at the end of a label ("Flugfigur 12" gives 12), if any.
std::optional<int> TrailingNumber(std::string_view label) {
  std::size_t end = label.size();
  while (end > 0 && label[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && IsDigit(label[start - 1]) && end - start < 3) --start;
  if (start == end) return std::nullopt;
  int value = 0;
  for (std::size_t i = start; i < end; ++i) value = value * 10 + (label[i] - '0');
  return value;
}

// The common part of the rules of one file: its bytes, where the findings
// go, and the stop after a fault that makes the rest of the file meaningless.
class FileRules : public ReaderObserver {
 public:
  FileRules(const SourceFile& source, CheckReport& report) : source_(source), report_(report) {}

  bool stopped() const { return stopped_; }
  bool hadError() const { return errors_ > 0; }

  // Line ends: the run knows only CR (with or without LF after it) as a line
  // end; an LF alone is an ordinary character to it. A file without CR is
  // read as one line.
  void CheckLineEnds(std::string_view consequence) {
    const std::string_view bytes = source_.bytes();
    if (bytes.empty()) return;
    if (!source_.HasCr()) {
      const bool lf = bytes.find('\n') != std::string_view::npos;
      AddWhole(Severity::kError,
               std::string(lf ? "die Zeilen enden nur mit LF, nicht mit CR LF"
                              : "die Datei hat keine Zeilenenden (CR LF)") +
                   ": q7r liest sie als eine einzige Zeile; " + std::string(consequence) +
                   std::string(kFixHint),
               Then::kStopAndSay);
      return;
    }
    // An LF alone in a part of the file that is never read does no harm:
    // it is reported when the reader gets past it.
    loneLf_ = source_.FirstLoneLf();
  }

  // Where the reader has got to, told by every event before its rules.
  void Reached(std::uint64_t offset) {
    if (!loneLf_ || offset <= *loneLf_) return;
    const std::uint64_t at = *loneLf_;
    loneLf_.reset();
    Add(at, Severity::kError,
        "diese Zeile endet nur mit LF, nicht mit CR LF: q7r sieht hier kein Zeilenende und liest "
        "die nächste Zeile als Teil dieser" +
            std::string(kFixHint),
        Then::kStopAndSay);
  }

 protected:
  // What a finding means for the rest of the file.
  enum class Then {
    kGoOn,
    // The run stops or waits here, or reads nothing more from the file.
    kStop,
    // The fault shifts what the reader sees after it, so whatever it finds
    // later in the file says nothing: the finding says so, once.
    kStopAndSay,
  };
  void Add(std::uint64_t offset, Severity severity, std::string text, Then then = Then::kGoOn) {
    Push(source_.At(offset, severity, std::move(text)), then);
  }
  // A finding about the file as a whole.
  void AddWhole(Severity severity, std::string text, Then then) {
    Push(source_.Whole(severity, std::move(text)), then);
  }

  bool AtEndMark(std::uint64_t offset) const {
    return offset < source_.bytes().size() && source_.bytes()[offset] == kEndMark;
  }
  std::string WhereFileEnds(std::uint64_t offset) const {
    return AtEndMark(offset) ? "ein Endezeichen (0x1A) beendet die Datei hier"
                             : "die Datei endet hier";
  }

  // A number read for what; gives true when it is a valid number (for the
  // caller's further rules), and reports it otherwise.
  bool Explain(const NumberRead& read, const std::string& what, bool integer,
               std::string_view missingConsequence, std::string_view slideHint = {}) {
    if (stopped_) return false;
    const std::string_view token = read.token.text;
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
          what + ": Lesefehler (" + FailureReason(read.status) + ")" + runSays_, Then::kStop);
      return false;
    }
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

  const SourceFile& source_;
  CheckReport& report_;
  // What the run shows on the console when it stops at this file.
  std::string runSays_;

 private:
  void Push(Finding finding, Then then) {
    if (stopped_) return;
    if (then == Then::kStopAndSay) finding.text += kCascadeNote;
    stopped_ = then != Then::kGoOn;
    if (finding.severity == Severity::kError) ++errors_;
    report_.findings.push_back(std::move(finding));
  }

  bool stopped_ = false;
  int errors_ = 0;
  std::optional<std::size_t> loneLf_;
};

class CoefficientRules : public FileRules {
 public:
  CoefficientRules(const SourceFile& source, CheckReport& report) : FileRules(source, report) {
    runSays_ = "; q7r meldet \"Koeffizientendatei existiert nicht !\"";
  }

  void OpenFailed(int code) override {
    AddWhole(Severity::kError,
             "kann nicht gelesen werden: " + FailureReason(code) +
                 "; q7r meldet \"Koeffizientendatei existiert nicht !\" und bricht ab",
             Then::kStop);
  }

  void Number(const NumberRead& read) override {
    Reached(read.token.offset);
    std::string what;
    switch (read.place.kind) {
      case ValuePlace::Kind::kBuildCoefficient:
        what = "Baukoeffizient " + std::to_string(read.place.item);
        break;
      case ValuePlace::Kind::kFlightCoefficient:
        what = "Flugkoeffizient " + std::to_string(read.place.item);
        break;
      case ValuePlace::Kind::kBuildFactor:
        what = "Baufaktor";
        break;
      default:
        what = "Flugfaktor";
        break;
    }
    Explain(read, what, false, ", ebenso jede weitere Zahl dahinter");
  }
};

class InfoRules : public FileRules {
 public:
  using FileRules::FileRules;

  void OpenFailed(int code) override {
    // Without the file the reports show the default titles, which is legal.
    if (code == ENOENT) return;
    AddWhole(Severity::kWarning,
             "kann nicht gelesen werden: " + FailureReason(code) +
                 "; die Berichte zeigen die Vorgabe \"Semi-Scale Q7R-B Wettbewerb\"",
             Then::kStop);
  }

  void InfoLine(int line, std::uint64_t offset, std::string_view text) override {
    Reached(offset);
    if (!HasUtf8(text)) return;
    static constexpr std::string_view kNames[] = {"", "Titelzeile 1", "Titelzeile 2",
                                                  "Datumsbezeichnung"};
    Add(offset, Severity::kWarning,
        std::string(kNames[line]) + " enthält UTF-8-Zeichen (" + Quoted(text) +
            "); die Berichte zeigen sie falsch" + std::string(kFixHint));
  }
};

// What the checker keeps of a participant file for the checks across files.
struct ParticipantSummary {
  int number = 0;
  std::string file;
  bool readWithoutFault = false;
  std::string name;
  std::optional<std::int16_t> startNumber;
  SourcePosition startNumberAt;
  std::optional<std::int16_t> channel;
  SourcePosition channelAt;
};

class ParticipantRules : public FileRules {
 public:
  // reference: the labels of an earlier file read without fault, if any.
  ParticipantRules(const SourceFile& source, CheckReport& report, ParticipantSummary& summary,
                   const ItemLabels* reference, std::string referenceFile)
      : FileRules(source, report),
        summary_(summary),
        reference_(reference),
        referenceFile_(std::move(referenceFile)) {
    runSays_ = "; q7r meldet \"Dateien fehlerhaft\"";
  }

  void ColonMissing(HeaderField field, std::uint64_t offset) override {
    Reached(offset);
    // An end mark has been read and passed; the end of the file has not.
    if (offset > 0 && source_.bytes()[offset - 1] == kEndMark) --offset;
    Add(offset, Severity::kError,
        "das Feld " + std::string(FieldName(field)) + " fehlt: kein Doppelpunkt mehr, " +
            WhereFileEnds(offset) + runSays_,
        Then::kStop);
  }

  void TextField(HeaderField field, std::uint64_t colonOffset, std::string_view value) override {
    Reached(colonOffset + value.size());
    const std::string name(FieldName(field));
    if (field == HeaderField::kName) summary_.name = std::string(value);
    if (value.empty()) return;
    const std::uint64_t after = colonOffset + 1;
    if (value[0] == '\r' || value[0] == '\n') {
      Add(after, Severity::kError,
          "die Zeile endet direkt nach dem Doppelpunkt: q7r nimmt die nächste Zeile als " + name +
              " (" + Quoted(value) + "), und alle folgenden Felder verrutschen",
          Then::kStopAndSay);
      return;
    }
    if (value[0] == '\t') {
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

  void Number(const NumberRead& read) override {
    Reached(read.token.offset);
    if (read.place.kind == ValuePlace::Kind::kHeaderField) {
      HeaderNumber(read);
    } else {
      Mark(read);
    }
  }

  void SeparatorSearch(ItemTable table, std::uint64_t searchStart, std::uint64_t at,
                       SearchEnd end) override {
    Reached(at);
    if (end == SearchEnd::kFound) {
      if (table == ItemTable::kBuild) buildSeparator_ = at;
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
        line + why + "; " + std::string(kWaitText) + ", dann ist die Datei fehlerhaft",
        Then::kStop);
  }

  void Label(ItemTable table, int item, std::uint64_t labelStart, std::uint64_t labelEnd,
             std::string_view label, SearchEnd end) override {
    Reached(labelEnd);
    LabelsOf(table)[static_cast<std::size_t>(item)] = std::string(label);
    labelStart_ = labelStart;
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

 private:
  static constexpr std::string_view kWaitText = "q7r wartet hier auf einen Tastendruck";

  std::array<std::string, kFlightItems + 1>& LabelsOf(ItemTable table) {
    return labels_[table == ItemTable::kBuild ? 0 : 1];
  }

  void HeaderNumber(const NumberRead& read) {
    const HeaderField field = read.place.field;
    const std::string what(FieldName(field));
    std::string hint;
    // Only separators stand between the field's colon and its number, so a
    // token on a later line than that colon means the field's line had none.
    const std::size_t colon = source_.bytes().rfind(':', read.token.offset);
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

  void Mark(const NumberRead& read) {
    const ItemTable table =
        read.place.kind == ValuePlace::Kind::kBuildMark ? ItemTable::kBuild : ItemTable::kFlight;
    const std::string& label = LabelsOf(table)[static_cast<std::size_t>(read.place.item)];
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
    if (!Explain(read, what, false, ", ebenso jede weitere Wertung dahinter", hint)) return;
    const Extended value = read.score.Load();
    if (value < Extended(0) || value > Extended(10)) {
      Add(read.token.offset, Severity::kWarning,
          what + " liegt außerhalb von 0 bis 10: " + Quoted(read.token.text));
    }
  }

  // A label search that met the end of the file: the rows from item on are
  // missing.
  void RowsMissing(ItemTable table, int item, std::uint64_t offset) {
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
  std::string MissingRow(ItemTable table, int count) {
    const auto& labels = LabelsOf(table);
    if (reference_ != nullptr) {
      const auto referenceLabel = [&](int i) {
        return Trimmed(table == ItemTable::kBuild ? reference_->buildItemLabels[i].view()
                                                  : reference_->flightItemLabels[i].view());
      };
      for (int i = 1; i <= count && i < TableRows(table); ++i) {
        const std::string_view label = Trimmed(labels[static_cast<std::size_t>(i)]);
        if (label == referenceLabel(i)) continue;
        if (label != referenceLabel(i + 1)) return "";
        return "; es fehlt wohl Zeile " + std::to_string(i) + " (" + Quoted(referenceLabel(i)) +
               " wie in " + referenceFile_ + ")";
      }
      if (count < TableRows(table)) {
        return "; es fehlt wohl Zeile " + std::to_string(count + 1) + " (" +
               Quoted(referenceLabel(count + 1)) + " wie in " + referenceFile_ + ")";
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
  void SpannedLabel(ItemTable table, int item, std::uint64_t labelStart, std::string_view spanned) {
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
            "Bezeichnung (" + Quoted(spanned) + ")");
  }

  // Whether a line after the one at offset begins with "-".
  bool DashLineAfter(std::uint64_t offset) const {
    const std::string_view bytes = source_.bytes();
    for (std::size_t at = bytes.find_first_of("\r\n", offset); at != std::string_view::npos;
         at = bytes.find_first_of("\r\n", at + 1)) {
      if (at + 1 < bytes.size() && bytes[at + 1] == '-') return true;
    }
    return false;
  }

  ParticipantSummary& summary_;
  std::optional<std::uint64_t> buildSeparator_;
  const ItemLabels* reference_;
  std::string referenceFile_;
  // The labels read so far, by table and item.
  std::array<std::array<std::string, kFlightItems + 1>, 2> labels_;
  bool utf8Label_[2] = {false, false};
  std::uint64_t labelStart_ = 0;
};

class Checker {
 public:
  explicit Checker(Platform& platform)
      : reading_(platform), console_(reading_), file_(reading_, status_) {}

  CheckReport Run() {
    CheckCoefficients();
    const int walked = CheckParticipants();
    CheckAcrossParticipants(walked);
    CheckInfo();
    CheckOldSheets(walked);
    return std::move(report_);
  }

 private:
  // A file's bytes under the name the run finds it by; code is 0, or why
  // it cannot be read (the bytes are then empty).
  struct Loaded {
    SourceFile source;
    int code = 0;
  };
  Loaded Load(std::string_view name) {
    std::string bytes;
    const int code = ReadWholeFile(reading_, name, &bytes);
    std::string found = reading_.InputFileName(name);
    if (found.empty()) found = std::string(name);
    if (code == 0) ++report_.filesRead;
    if (code != 0) bytes.clear();
    return Loaded{SourceFile(std::move(found), std::move(bytes)), code};
  }

  // Whether the reader can go on: the file's bytes were read, and its line
  // ends are checked; a file that cannot be read is told to the rules.
  static bool Begin(FileRules& rules, const Loaded& loaded, std::string_view consequence) {
    if (loaded.code != 0) {
      rules.OpenFailed(loaded.code);
      return false;
    }
    rules.CheckLineEnds(consequence);
    return true;
  }

  void CheckCoefficients() {
    const Loaded loaded = Load(kCoefficientFileName);
    CoefficientRules rules(loaded.source, report_);
    if (!Begin(rules, loaded, "jeder Koeffizient wird 0, und jede Wertung zählt 0 Punkte")) return;
    const bool read = ReadCoefficientFile(file_, status_, coefficients_, &rules);
    if (!read && !rules.hadError()) {
      report_.findings.push_back(loaded.source.Whole(
          Severity::kError,
          "kann nicht gelesen werden; q7r meldet \"Koeffizientendatei existiert "
          "nicht !\""));
    }
  }

  // Participant files from 01 on, as the run walks them, up to the first
  // one missing or unreadable; the files behind that gap are checked too,
  // but the run never reads them. Gives the number of files before the gap.
  int CheckParticipants() {
    int walked = 0;
    bool gap = false;
    for (int n = 1; n <= kMaxParticipants; ++n) {
      const std::string name = ParticipantDataFileName(n);
      if (reading_.InputFileName(name).empty()) {
        gap = true;
        continue;
      }
      const Loaded loaded = Load(name);
      if (loaded.code != 0) {
        report_.findings.push_back(loaded.source.Whole(
            Severity::kError, "kann nicht gelesen werden: " + FailureReason(loaded.code) +
                                  "; q7r nimmt sie als fehlend und hört hier auf"));
        gap = true;
        continue;
      }
      if (gap) {
        report_.findings.push_back(loaded.source.Whole(
            Severity::kWarning, "wird nie gelesen: " + ParticipantDataFileName(walked + 1) +
                                    " fehlt, und q7r hört bei der ersten Lücke der Nummern auf"));
      } else {
        walked = n;
      }
      ParticipantSummary summary;
      summary.number = n;
      summary.file = loaded.source.name();
      CheckParticipant(loaded.source, summary);
      if (!gap) participants_.push_back(summary);
    }
    return walked;
  }

  void CheckParticipant(const SourceFile& source, ParticipantSummary& summary) {
    ParticipantRules rules(source, report_, summary, reference_ ? &reference_->labels : nullptr,
                           referenceFile_);
    rules.CheckLineEnds("die Felder und Wertungen verrutschen");
    // Each file is read as in a run where every file before it was in
    // order: no key has been pressed yet.
    Keyboard keyboard(reading_, console_);
    auto data = std::make_unique<CompetitionData>();
    file_.OpenForReading(source.name());
    if (const std::uint16_t code = status_.TakeFailure(); code != 0) {
      report_.findings.push_back(
          source.Whole(Severity::kError, "kann nicht gelesen werden: " + FailureReason(code)));
      return;
    }
    summary.readWithoutFault = ReadParticipantFile(
        file_, status_, keyboard, {data->participants[summary.number], data->marks, data->labels},
        &rules);
    file_.CloseTextFile();
    status_.TakeFailure();
    if (!summary.readWithoutFault) {
      if (!rules.hadError()) {
        report_.findings.push_back(
            source.Whole(Severity::kError, "q7r meldet \"Dateien fehlerhaft\""));
      }
      return;
    }
    if (!ScoresFit(*data, summary.number)) {
      summary.readWithoutFault = false;
      report_.findings.push_back(source.Whole(
          Severity::kError,
          "die Punktzahl wird zu groß für q7r (Wertungen oder Koeffizienten viel zu groß); q7r "
          "meldet \"Dateien fehlerhaft\""));
      return;
    }
    if (!rules.hadError() && reference_ == nullptr) {
      reference_ = std::move(data);
      referenceFile_ = source.name();
    }
  }

  // Whether the scores can be computed in every judging mode and with
  // every round count: judging both with all coefficients covers the other
  // modes, which only leave coefficients out.
  bool ScoresFit(const CompetitionData& data, int number) const {
    for (std::int16_t rounds = 1; rounds <= kRounds; ++rounds) {
      ParticipantEntry entry = data.participants[number];
      if (!ScoreParticipant(coefficients_, data.marks, rounds, entry)) return false;
    }
    return true;
  }

  void CheckAcrossParticipants(int walked) {
    std::map<std::int16_t, const ParticipantSummary*> channels;
    std::map<std::int16_t, const ParticipantSummary*> startNumbers;
    for (const ParticipantSummary& p : participants_) {
      if (!p.readWithoutFault) continue;
      if (p.channel) {
        const auto [other, fresh] = channels.emplace(*p.channel, &p);
        if (!fresh) {
          Add(p.file, p.channelAt,
              "Kanal " + std::to_string(*p.channel) + " hat auch " + other->second->file + " (" +
                  ShownText(Trimmed(other->second->name)) + "): ein Frequenzkonflikt am Platz");
        }
      }
      if (p.startNumber) {
        const int number = *p.startNumber;
        if (number < 1 || number > walked) {
          Add(p.file, p.startNumberAt,
              "Start-Nr " + std::to_string(number) + " liegt außerhalb von 1 bis " +
                  std::to_string(walked) + ": der Pilot fehlt in der Startliste");
        } else if (const auto [other, fresh] = startNumbers.emplace(*p.startNumber, &p); !fresh) {
          Add(p.file, p.startNumberAt,
              "Start-Nr " + std::to_string(number) + " hat auch " + other->second->file +
                  ": die Startliste zeigt beide unter dieser Nummer");
        }
      }
    }
  }

  void Add(const std::string& file, SourcePosition at, std::string text) {
    report_.findings.push_back(
        Finding{file, at.line, at.column, Severity::kWarning, std::move(text)});
  }

  void CheckInfo() {
    const Loaded loaded = Load(kInfoFileName);
    InfoRules rules(loaded.source, report_);
    if (!Begin(rules, loaded, "die zweite Titelzeile und die Datumsbezeichnung bleiben leer")) {
      return;
    }
    CompetitionInfo info;
    ReadInfoFile(file_, status_, info, &rules);
  }

  // Score sheets of an earlier run with more participants: the run writes
  // sheets only for the files it reads and leaves the others as they are.
  void CheckOldSheets(int walked) {
    for (int n = walked + 1; n <= kMaxParticipants; ++n) {
      const std::string name = ScoreSheetFileName(n);
      const std::string found = reading_.InputFileName(name);
      if (found.empty()) continue;
      report_.findings.push_back(Finding{found, 0, 0, Severity::kWarning,
                                         "ein Bericht eines früheren Laufs: q7r liest kein " +
                                             ParticipantDataFileName(n) +
                                             " und lässt den Bericht stehen"});
    }
  }

  ReadingPlatform reading_;
  Console console_;
  IoStatus status_;
  InputTextFile file_;
  CheckReport report_;
  CoefficientSet coefficients_;
  std::vector<ParticipantSummary> participants_;
  // The first participant file read without fault: its labels show which
  // row another file lacks.
  std::unique_ptr<CompetitionData> reference_;
  std::string referenceFile_;
};

}  // namespace

CheckReport CheckCompetition(Platform& platform) { return Checker(platform).Run(); }

}  // namespace q7r
