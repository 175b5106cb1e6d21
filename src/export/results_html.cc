/*
 * Builds the results page as one string: a table of all participants in place order, then a sheet
 * of marks for each in index order. ResultsHtml makes a Page for the call, and Build runs the
 * steps that append to the shared out_, so their order is the order of the document. Scores and
 * places are taken ready from the data; only the points of each build item are worked out here, by
 * the scoring code's own function. The table and the sheets are tied together by the ids from
 * SheetId. Text from the files is escaped before it reaches the cell helpers, which write what
 * they get as markup.
 */
#include "export/results_html.h"

#include <string_view>

#include "export/export_text.h"
#include "scoring/item_sum.h"
#include "scoring/placing.h"

namespace q7r {

namespace {

// Its own rules, behind those every page shares.
constexpr std::string_view kStyle = R"(
thead th.group { text-align: center; }
tfoot th, tfoot td { border-top: 2px solid #333; font-weight: bold; }
.sheet tbody th { font-weight: normal; }
a { color: #0645ad; }
.sheet { border-top: 3px solid #333; margin-top: 2rem; }
dl.pilot { display: grid; grid-template-columns: max-content 1fr; gap: .1rem 1rem; }
dl.pilot dt { font-weight: bold; }
dl.pilot dd { margin: 0; }
p.score { margin: .25rem 0; }
p.competition { margin: .5rem 0 0; color: #555; font-size: .85rem; }
p.note { margin: -.5rem 0 1rem; font-size: .9rem; }
/* The sign stands beside the number, which stays in line with the others. */
.results td.factored { position: relative; }
.results sup { line-height: 0; position: absolute; margin-left: .1em; }
@media (max-width: 40rem) {
  /* On a phone the total stays at the right edge and the name at the left
     while the columns between them are scrolled sideways. */
  .results .total, .results .name { position: sticky; z-index: 1; background: #fff; }
  .results .total { right: 0; box-shadow: -2px 0 0 #bbb; }
  .results .name { left: 0; }
  .results tbody tr:nth-child(even) > .total, .results tbody tr:nth-child(even) > .name {
    background: #f2f2f2; }
}
@media print {
  @page { size: A4; margin: 12mm; }
  body { line-height: 1.25; }
  th, td { padding: .12rem .4rem; }
  h2 { margin: 0 0 .3rem; }
  .sheet { break-before: page; border-top: none; margin-top: 0; }
  .sheet table, tr { break-inside: avoid; }
  thead { display: table-header-group; }
  tbody tr:nth-child(even) { background: none; }
  a { color: inherit; text-decoration: none; }
}
)";

// 7 gives "07" and 12 stays "12"; a number of three digits is not cut.
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + IntegerText(value); }

// Built from the participant's index, not from place or start number, so that no two sheets share
// an id. The link in the results table and the section in Sheet must both use it; the ids of the
// sheet's heading and tables are this one with an ending.
std::string SheetId(int q) { return "teiln-" + TwoDigits(q); }

// "Gesamtwertung nach 3 Flugdurchgängen", as the results list names the
// judging; empty when neither judging counts.
std::string ModeText(const RunSettings& settings) {
  // The number of rounds goes only with a judging that includes the flight, so the build-only text
  // below leaves it out. One round takes the singular.
  const std::string rounds = " nach " + IntegerText(settings.roundCount) +
                             (settings.roundCount == 1 ? " Flugdurchgang" : " Flugdurchgängen");
  if (settings.judgeBuild && settings.judgeFlight) return "Gesamtwertung" + rounds;
  if (settings.judgeBuild) return "Nur Baubewertung";
  if (settings.judgeFlight) return "Nur Flugbewertung" + rounds;
  return "";
}

// Where the factor for a missing third judge changed the build score, the
// sheet shows the factored sum and the results mark the build column.
bool FactorChangedBuild(const ParticipantEntry& entry) {
  // Compares the two stored scores, not the factor or the judges' marks. Where the factor leaves
  // the score as it was, as with a score of 0, neither the sign in the table nor the extra line on
  // the sheet appears.
  return !(entry.buildScore == entry.buildScoreUnscaled);
}

class Page {
 public:
  // Only references are kept, so data and marks must live as long as the page.
  Page(const CompetitionData& data, const MarksTable& marks) : data_(data), marks_(marks) {}

  // For one call per object, as out_ is not emptied at the start.
  std::string Build() {
    Head();
    out_ += "<body>\n";
    Header();
    out_ += "<main>\n";
    ResultsTable();
    for (int q = 1; q <= data_.participantCount; ++q) Sheet(q);
    out_ += "</main>\n<footer><p>Datenauswerteprogramm Q7R-B</p></footer>\n</body>\n</html>\n";
    return out_;
  }

 private:
  // Never empty, since it fills the title element and the main heading as well as the line on each
  // sheet. The result is escaped already and must not be escaped again.
  std::string Title() const {
    const std::string title = HtmlText(data_.info.titleLines[1]);
    return title.empty() ? "Ergebnis" : title;
  }

  void Head() {
    out_ +=
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<meta name=\"generator\" content=\"q7r-export\" />\n<title>";
    out_ += Title();
    out_ += "</title>\n<style>";
    out_ += kPageStyle;
    // Has to follow kPageStyle: between rules of equal weight the later one wins, which is how
    // this page's print padding for cells replaces the shared one.
    out_ += kStyle;
    out_ += "</style>\n</head>\n";
  }

  void Header() {
    const RunClock& clock = data_.clock;
    out_ += "<header>\n<h1>" + Title() + "</h1>\n";
    const std::string subtitle = HtmlText(data_.info.titleLines[2]);
    if (!subtitle.empty()) out_ += "<p class=\"subtitle\">" + subtitle + "</p>\n";
    const std::string label = HtmlText(data_.info.dateLabel);
    // The blank belongs to the label, so without a label the line starts with the date itself.
    out_ += "<p class=\"date\">" + label + (label.empty() ? "" : " ");
    // The attribute is for programs and needs year, month, day order with two digits each; the
    // visible text follows German habit. Day 3 of month 5 is "05-03" here and "3.5." below.
    out_ += "<time datetime=\"" + IntegerText(clock.year) + "-" + TwoDigits(clock.month) + "-" +
            TwoDigits(clock.day) + "T" + TwoDigits(clock.hour) + ":" + TwoDigits(clock.minute) +
            ":" + TwoDigits(clock.second) + "\">";
    out_ += IntegerText(clock.day) + "." + IntegerText(clock.month) + "." +
            IntegerText(clock.year) + " " + TwoDigits(clock.hour) + ":" + TwoDigits(clock.minute) +
            ":" + TwoDigits(clock.second) + " Uhr</time></p>\n";
    out_ += "</header>\n";
  }

  // This helper and the ones after it insert text unescaped. That lets JudgeHeads pass an abbr
  // element, but text from the files has to go through HtmlText first.
  void RowHead(std::string_view text) {
    out_ += "<th scope=\"row\">" + std::string(text) + "</th>";
  }
  void Cell(std::string_view text) { out_ += "<td>" + std::string(text) + "</td>"; }
  void NumberCell(std::string_view text) {
    out_ += "<td class=\"num\">" + std::string(text) + "</td>";
  }
  void ColumnHead(std::string_view text, bool number = false, std::string_view kind = "") {
    out_ += "<th scope=\"col\"";
    // Writes a class attribute only when there is something to put in it. A number column with a
    // kind gets both, parted by a blank: "num total".
    if (number || !kind.empty()) {
      out_ += " class=\"";
      out_ += number ? "num" : "";
      out_ += number && !kind.empty() ? " " : "";
      out_ += kind;
      out_ += "\"";
    }
    out_ += ">";
    out_ += text;
    out_ += "</th>";
  }
  void JudgeHeads() {
    for (int judge = 1; judge <= kJudges; ++judge) {
      const std::string j = IntegerText(judge);
      ColumnHead("<abbr title=\"Punktrichter " + j + "\">PR " + j + "</abbr>", true);
    }
  }
  void OpenTable(std::string_view id, std::string_view kind, std::string_view caption) {
    OpenTableFrame(out_, id, kind, caption);
  }
  void CloseTable() { out_ += "</table>\n</div>\n"; }

  void ResultsTable() {
    const std::string mode = ModeText(data_.settings);
    out_ += "<section class=\"results\" aria-labelledby=\"ergebnisliste\">\n";
    OpenTable("ergebnisliste", "results",
              mode.empty() ? "Ergebnisliste" : "Ergebnisliste: " + mode);
    out_ += "<thead><tr>";
    ColumnHead("Platz", true);
    ColumnHead("Start-Nr.", true);
    ColumnHead("Name", false, "name");
    ColumnHead("Verein");
    ColumnHead("Modell");
    ColumnHead("Bau", true);
    ColumnHead("Flug", true);
    ColumnHead("Gesamt", true, "total");
    out_ += "</tr></thead>\n<tbody>\n";
    // Set in the loop and read after the table, so the note is written once, and only if at least
    // one row links to it.
    bool factored = false;
    // The list gives indices into participants, not places, so q serves for the entry and for its
    // sheet's id alike.
    for (const int q : ParticipantsInPlaceOrder(data_.participants, data_.participantCount)) {
      const ParticipantEntry& entry = data_.participants[q];
      out_ += "<tr>";
      NumberCell(IntegerText(entry.place));
      NumberCell(IntegerText(entry.startNumber));
      out_ += "<th scope=\"row\" class=\"name\"><a href=\"#" + SheetId(q) + "\">" +
              HtmlText(entry.name) + "</a></th>";
      Cell(HtmlText(entry.club));
      Cell(HtmlText(entry.model));
      // The build column of the results list: the score before the
      // missing-judge factor, while the total holds the factored one. Where
      // the factor changed it (as the pilot's sheet shows), a sign leads to
      // the note under the table, so that nobody adds up the columns in vain.
      const std::string build = ScoreText(entry.buildScoreUnscaled, 1);
      // Both branches write exactly one cell, which keeps the row at eight columns. The sign is
      // placed outside the text flow by the style, so the digits stay in line with the rows that
      // have none.
      if (FactorChangedBuild(entry)) {
        factored = true;
        out_ += "<td class=\"num factored\">" + build +
                "<sup><a href=\"#faktor\" title=\"Gesamt mit Bau \xC3\x97 " + FactorText() +
                "\">*</a></sup></td>";
      } else {
        NumberCell(build);
      }
      NumberCell(ScoreText(entry.flightScore, 1));
      out_ += "<td class=\"num total\">" + ScoreText(entry.totalScore, 1) + "</td>";
      out_ += "</tr>\n";
    }
    if (data_.participantCount == 0) {
      // The span equals the eight column heads above and has to change with them.
      out_ += "<tr><td colspan=\"8\">Kein Teilnehmer ausgewertet.</td></tr>\n";
    }
    out_ += "</tbody>\n";
    CloseTable();
    if (factored) {
      out_ +=
          "<p class=\"note\" id=\"faktor\">* Punktrichter 3 hat keine Baunoten gegeben: "
          "die Gesamtpunktzahl enth\xC3\xA4lt die Baubewertung \xC3\x97 " +
          FactorText() +
          " (Faktor aus koeff.dat), die Spalte Bau zeigt die Baubewertung vor dem Faktor.</p>\n";
    }
    out_ += "</section>\n";
  }

  // The build factor as koeff.dat gives it: its digits up to the sixth
  // decimal, without trailing zeros ("1.5", "1.25", "2").
  std::string FactorText() const {
    // With six decimals a factor of 1.5 arrives as "1.500000" and loses its zeros to become "1.5";
    // 2 arrives as "2.000000", shrinks to "2." and then loses the point.
    std::string text = ScoreText(data_.coefficients.buildFactor, 6);
    // Zeros may go only behind a decimal point: without one "10" would turn into "1", and in the
    // exponent form the last zeros belong to the exponent. The point also stops the loop below
    // before the text runs empty.
    if (text.find('.') == std::string::npos || text.find('E') != std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }

  void Sheet(int q) {
    const ParticipantEntry& entry = data_.participants[q];
    const std::string id = SheetId(q);
    std::string name = HtmlText(entry.name);
    // Gives the heading a text when the name is blank, as the section takes its accessible name
    // from it: index 4 becomes "Teilnehmer 4".
    if (name.empty()) name = "Teilnehmer " + IntegerText(q);
    out_ += "<section class=\"sheet\" id=\"" + id + "\" aria-labelledby=\"" + id + "-name\">\n";
    // A printed sheet stands on its own page, so it names the competition.
    out_ += "<p class=\"competition\">" + Title() + "</p>\n";
    out_ += "<h2 id=\"" + id + "-name\">" + name + "</h2>\n<dl class=\"pilot\">\n";
    // Only the term is a fixed text; value is inserted as markup, so the callers below escape
    // names and pass numbers as they are.
    const auto item = [this](std::string_view term, const std::string& value) {
      out_ += "<dt>" + std::string(term) + "</dt><dd>" + value + "</dd>\n";
    };
    item("Platz", IntegerText(entry.place));
    item("Verein", HtmlText(entry.club));
    item("Start-Nr.", IntegerText(entry.startNumber));
    item("Modell", HtmlText(entry.model));
    item("Kanal", IntegerText(entry.channel));
    item("Geräusch", IntegerText(entry.noise));
    out_ += "</dl>\n";
    // The same index q picks entry and marks, so both tables of a sheet belong to one participant.
    BuildTable(id, entry, marks_[q]);
    FlightTable(id, entry, marks_[q]);
    out_ += "<p class=\"score total\">Gesamtpunktzahl aus Bau- und Flugbewertung: <strong>" +
            ScoreText(entry.totalScore, 1) + "</strong></p>\n</section>\n";
  }

  void BuildTable(const std::string& id, const ParticipantEntry& entry,
                  const ParticipantMarks& sheet) {
    const CoefficientSet& coefficients = data_.coefficients;
    const auto& marks = sheet.marks.buildMarks;
    OpenTable(id + "-bau", "build", "1. Baubewertung");
    out_ += "<thead><tr>";
    ColumnHead("Baupunkt");
    ColumnHead("Koeff.", true);
    JudgeHeads();
    ColumnHead("Pkte", true);
    out_ += "</tr></thead>\n<tbody>\n";
    // Each row has six cells: label, coefficient, three marks and the points. Build marks are
    // indexed by judge first, then by item.
    for (int i = 1; i <= kBuildItems; ++i) {
      const Score coefficient = coefficients.buildCoefficients[i];
      out_ += "<tr>";
      RowHead(HtmlText(sheet.labels.buildItemLabels[i]));
      NumberCell(ScoreText(coefficient, 0));
      for (int judge = 1; judge <= kJudges; ++judge) NumberCell(ScoreText(marks[judge][i], 1));
      // The item's points exactly as the score sheet shows them.
      NumberCell(ScoreText(BuildItemPoints(coefficients, sheet.marks, i), 1));
      out_ += "</tr>\n";
    }
    // The label spans the five columns before the points (item, coefficient, three judges), so the
    // sum stands under the points it belongs to. The 5 is fixed and depends on kJudges being 3.
    out_ += "</tbody>\n<tfoot>\n<tr><th scope=\"row\" colspan=\"5\">Summe</th>";
    // The sum before the factor, so that it matches the points above it; the factored score, which
    // the total holds, gets a line of its own.
    NumberCell(ScoreText(entry.buildScoreUnscaled, 1));
    out_ += "</tr>\n";
    // The factor for a missing third judge, shown where it changed the
    // build score.
    if (FactorChangedBuild(entry)) {
      out_ += "<tr><th scope=\"row\" colspan=\"5\">Summe × " +
              ScoreText(coefficients.buildFactor, 3) + " (Faktor ohne Punktrichter 3)</th>";
      NumberCell(ScoreText(entry.buildScore, 1));
      out_ += "</tr>\n";
    }
    out_ += "</tfoot>\n";
    CloseTable();
  }

  void FlightTable(const std::string& id, const ParticipantEntry& entry,
                   const ParticipantMarks& sheet) {
    const CoefficientSet& coefficients = data_.coefficients;
    const auto& marks = sheet.marks.flightMarks;
    OpenTable(id + "-flug", "flight", "2. Flugbewertung");
    out_ += "<colgroup span=\"2\"></colgroup>";
    // One group for label and coefficient, then one of three columns per round. The 3 here, in the
    // round heads and in the foot stands for the judges of a round and must agree with kJudges.
    for (int round = 1; round <= kRounds; ++round) out_ += "<colgroup span=\"3\"></colgroup>";
    out_ +=
        "\n<thead>\n<tr><th scope=\"col\" rowspan=\"2\">Flugfigur</th>"
        "<th scope=\"col\" rowspan=\"2\" class=\"num\">Koeff.</th>";
    for (int round = 1; round <= kRounds; ++round) {
      out_ += "<th scope=\"colgroup\" colspan=\"3\" class=\"group\">" + IntegerText(round) +
              ". Durchgang</th>";
    }
    out_ += "</tr>\n<tr>";
    // The first two heads reach down into this row, so it holds the judges alone, once per round.
    for (int round = 1; round <= kRounds; ++round) JudgeHeads();
    out_ += "</tr>\n</thead>\n<tbody>\n";
    for (int i = 1; i <= kFlightItems; ++i) {
      out_ += "<tr>";
      RowHead(HtmlText(sheet.labels.flightItemLabels[i]));
      NumberCell(ScoreText(coefficients.flightCoefficients[i], 0));
      // Rounds outside and judges inside, the order of the two head rows. Every round gets its
      // columns, even when roundCount is lower.
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          NumberCell(ScoreText(marks[round][judge][i], 1));
        }
      }
      out_ += "</tr>\n";
    }
    out_ += "</tbody>\n<tfoot>\n<tr><th scope=\"row\" colspan=\"2\">Summe</th>";
    // Each sum spans its round's three judge columns. It is flightRoundSum, whereas the CSV export
    // writes flightRoundScore; the flight factor comes in the line under the table.
    for (int round = 1; round <= kRounds; ++round) {
      out_ +=
          "<td class=\"num\" colspan=\"3\">" + ScoreText(entry.flightRoundSum[round], 1) + "</td>";
    }
    out_ += "</tr>\n</tfoot>\n";
    CloseTable();
    const std::int16_t roundCount = data_.settings.roundCount;
    out_ += "<p class=\"score flight\">Flugwertung aus ";
    // German needs the singular in words for one round; other counts are written as digits, such
    // as "3 Durchgängen".
    out_ +=
        roundCount == 1 ? std::string("einem Durchgang") : IntegerText(roundCount) + " Durchgängen";
    out_ += " × " + ScoreText(coefficients.flightFactor, 4) + ": <strong>" +
            ScoreText(entry.flightScore, 1) + "</strong></p>\n";
  }

  const CompetitionData& data_;
  const MarksTable& marks_;
  // The document so far. The methods only append to it, so an element opened in one step has to be
  // closed before the next one begins its own.
  std::string out_;
};

}  // namespace

std::string ResultsHtml(const CompetitionData& data, const MarksTable& marks) {
  return Page(data, marks).Build();
}

}  // namespace q7r
