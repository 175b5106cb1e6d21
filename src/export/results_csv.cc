#include "export/results_csv.h"

#include <initializer_list>
#include <string_view>

#include "export/export_text.h"
#include "scoring/placing.h"

namespace q7r {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class CsvRow {
 public:
  CsvRow(std::string& out, CsvStyle style)
      : out_(out),
        separator_(style == CsvStyle::kSpreadsheet ? ';' : ','),
        decimalComma_(style == CsvStyle::kSpreadsheet) {}

  // A text from the competition files. One that begins with a character a
  // spreadsheet takes as the start of a formula gets a leading apostrophe,
  // so that a name such as "=SUMME(A1)" or "-Team-" stays a text and is
  // never evaluated.
  void Text(std::string_view field) {
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    if (!field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos) {
      Field("'" + std::string(field));
    } else {
      Field(field);
    }
  }

  // A number text with the style's decimal separator; it holds no
  // character that needs quoting.
  void Number(std::string text) {
    if (decimalComma_) {
      for (char& ch : text) {
        if (ch == '.') ch = ',';
      }
    }
    Field(text);
  }

  void End() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  // The field as it stands, quoted where it holds a quote, a line end or
  // the separator.
  void Field(std::string_view field) {
    Separate();
    if (field.find_first_of(std::string_view("\"\r\n", 3)) == std::string_view::npos &&
        field.find(separator_) == std::string_view::npos) {
      out_ += field;
      return;
    }
    out_ += '"';
    for (const char ch : field) {
      if (ch == '"') out_ += '"';
      out_ += ch;
    }
    out_ += '"';
  }

  void Separate() {
    if (!first_) out_ += separator_;
    first_ = false;
  }

  std::string& out_;
  char separator_;
  bool decimalComma_;
  bool first_ = true;
};

}  // namespace

std::string ResultsCsv(const CompetitionData& data, CsvStyle style) {
  std::string out(kByteOrderMark);
  CsvRow row(out, style);
  for (const std::string_view head :
       {"Platz", "Start-Nr.", "Name", "Verein", "Modell", "Kanal", "Bau", "Bau mit Faktor", "Flug",
        "Gesamt", "1. Durchgang", "2. Durchgang", "3. Durchgang"}) {
    row.Text(head);
  }
  row.End();
  for (const int q : ParticipantsInPlaceOrder(data.participants, data.participantCount)) {
    const ParticipantEntry& entry = data.participants[q];
    row.Number(IntegerText(entry.place));
    row.Number(IntegerText(entry.startNumber));
    row.Text(ExportText(entry.name));
    row.Text(ExportText(entry.club));
    row.Text(ExportText(entry.model));
    row.Number(IntegerText(entry.channel));
    // The build column of the results list: the score before the
    // missing-judge factor; then the score the total holds, after it, so
    // that the build and flight scores a spreadsheet adds give the total.
    row.Number(ScoreText(entry.buildScoreUnscaled, 1));
    row.Number(ScoreText(entry.buildScore, 1));
    row.Number(ScoreText(entry.flightScore, 1));
    row.Number(ScoreText(entry.totalScore, 1));
    for (int round = 1; round <= kRounds; ++round) {
      row.Number(ScoreText(entry.flightRoundScore[round], 1));
    }
    row.End();
  }
  return out;
}

}  // namespace q7r
