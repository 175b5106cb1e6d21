/*
 * Renders one evaluated series as fixed-column text, as CSV rows and as an HTML page. The three
 * builders walk the same finished table, in which places, totals and dropped marks are already
 * set; nothing is ranked here. Shared helpers build the sentences on rules, ties, competitions and
 * matched names as UTF-8, which then pass through Legacy for the text or HtmlEscaped for the page.
 * Competition infos are read by the index of the definition's competitions, so both lists must run
 * in the same order.
 */
#include "series/series_report.h"

#include <cstdio>
#include <vector>

#include "export/csv_row.h"
#include "export/export_text.h"
#include "reports/fields.h"
#include "reports/report_footer.h"
#include "reports/report_header.h"
#include "reports/report_line.h"
#include "textio/io_status.h"
#include "textio/text_output.h"

namespace q7r {

namespace {

// The widths of Serie.txt's columns.
constexpr int kNameWidth = 18;
constexpr int kClubWidth = 12;
// Eight characters and a ninth for a blank or the closing bracket, so the digits line up: "
// 1000.0 " above " (1000.0)".
constexpr int kCellWidth = 9;
constexpr int kTotalWidth = 9;

// The text a report is built of, collected in memory; the caller writes
// the whole of it, so a report is never left half written by a failure
// that only showed on its last block.
class CollectedText : public TextWriter {
 public:
  explicit CollectedText(IoStatus& status) : TextWriter(status) {}
  std::string bytes;

 private:
  bool Writable() override { return true; }
  void Put(std::string_view text) override { bytes.append(text); }
  void PutLineEnd() override { bytes.append("\r\n"); }
};

// A text of this program (UTF-8) for the code page 437 report.
std::string Legacy(std::string_view utf8) {
  std::string out;
  // Each round converts the text up to the first character the code page lacks, puts one '?' in
  // its place and goes on behind it. At least one byte goes per round, so the loop ends.
  while (!utf8.empty()) {
    std::size_t failedAt = 0;
    if (const std::optional<std::string> done = Cp437Text(utf8, &failedAt)) {
      return out + *done;
    }
    out += *Cp437Text(utf8.substr(0, failedAt));
    out += '?';
    std::size_t skip = failedAt + 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. A three-byte character at offset 1
    // moves skip from 2 to 4 and so costs one '?', not three.
    while (skip < utf8.size() && (static_cast<unsigned char>(utf8[skip]) & 0xC0U) == 0x80U) {
      ++skip;
    }
    utf8.remove_prefix(skip);
  }
  return out;
}

// A text after one blank, broken at blanks into lines of at most 78
// characters; the lines after the first begin with the indent.
void WriteWrapped(ReportLine& line, std::string_view text, std::string_view indent) {
  // Sizes are bytes, which equal characters because callers pass text already put through Legacy.
  // An empty text writes no line.
  constexpr std::size_t kWidth = 78;
  std::string_view lead = " ";
  while (!text.empty()) {
    const std::size_t room = kWidth - lead.size();
    std::size_t cut = text.size();
    if (cut > room) {
      // The search includes offset room, so a word ending exactly at the margin stays whole: after
      // a lead of one blank, a blank at offset 77 leaves 77 characters. Without a usable blank the
      // word is cut at room.
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;
    }
    line.Text(lead).Text(text.substr(0, cut)).End();
    text.remove_prefix(cut);
    if (text.starts_with(' ')) text.remove_prefix(1);
    lead = indent;
  }
}

std::string ColumnName(std::size_t competition) { return "W" + std::to_string(competition + 1); }

std::string RuleText(const SeriesDefinition& definition) {
  std::string text;
  if (definition.rule == PointsRule::kPerMille) {
    text = "Punkte: Promille der Gesamtpunkte des Siegers, Sieger 1000.0";
  } else {
    text = "Punkte nach Platz:";
    // Points 25, 20, 16 give "Punkte nach Platz: 25, 20, 16, dahinter 0"; the ending matches
    // PointsFor, which gives 0 beyond the table.
    for (std::size_t i = 0; i < definition.placePoints.size(); ++i) {
      text += (i == 0 ? " " : ", ") + std::to_string(definition.placePoints[i]);
    }
    text += ", dahinter 0";
  }
  return text;
}

std::string CountedText(const SeriesDefinition& definition) {
  std::string text;
  const int counted = definition.CountedResults();
  const auto all = static_cast<int>(definition.competitions.size());
  if (counted >= all) {
    text += "Es zählen alle Ergebnisse.";
  } else {
    text += "Es zählen die besten " + std::to_string(counted) + " von " + std::to_string(all) +
            " Ergebnissen.";
  }
  return text;
}

// The wording follows the order in which Compare in series_table.cc decides, so the two must
// change together.
constexpr std::string_view kTieRule =
    "Gleichstand: Bei gleicher Summe steht vorn, wer das bessere Streichergebnis hat, dann, wer "
    "das beste Einzelergebnis hat. Ist auch das gleich, teilen sich die Piloten den Platz.";

constexpr std::string_view kDroppedLegend =
    "(Punkte) Streichergebnis, zählt nicht zur Summe; - nicht teilgenommen";

std::string PlaceOrder(const SeriesPilot& first, const SeriesPilot& second) {
  return "Platz " + std::to_string(first.place) + " vor Platz " + std::to_string(second.place) +
         " (" + ExportText(first.name) + " und " + ExportText(second.name) + "): ";
}

// How each tie of the table was settled; the pilots who share a place in
// one line.
std::vector<std::string> TieTexts(const SeriesTable& table) {
  std::vector<std::string> texts;
  const std::vector<TieNote>& ties = table.ties;
  // The notes pair neighbours of the sorted table from the top down. A tie settled by a result
  // gets its own sentence; shared places are gathered into groups.
  for (std::size_t i = 0; i < ties.size(); ++i) {
    const SeriesPilot& first = table.pilots[ties[i].first];
    const SeriesPilot& second = table.pilots[ties[i].second];
    if (ties[i].step == TieStep::kDroppedResult) {
      texts.push_back(PlaceOrder(first, second) + "gleiche Summe, das bessere Streichergebnis");
      continue;
    }
    if (ties[i].step == TieStep::kBestResult) {
      texts.push_back(PlaceOrder(first, second) +
                      "gleiche Summe und gleiche Streichergebnisse, das bessere Einzelergebnis");
      continue;
    }
    std::vector<std::string> names{ExportText(first.name), ExportText(second.name)};
    // A place shared by three pilots is stored as two notes, (0,1) and (1,2). A note starting
    // where the last one ended belongs to the same group: its second pilot joins the names, and
    // the outer loop passes over it. The result is "Platz 1 geteilt: A, B und C sind nach allen
    // Regeln gleichauf".
    while (i + 1 < ties.size() && ties[i + 1].step == TieStep::kShared &&
           ties[i + 1].first == ties[i].second) {
      ++i;
      names.push_back(ExportText(table.pilots[ties[i].second].name));
    }
    std::string text = "Platz " + std::to_string(first.place) + " geteilt: ";
    for (std::size_t n = 0; n < names.size(); ++n) {
      if (n > 0) text += n + 1 == names.size() ? " und " : ", ";
      text += names[n];
    }
    texts.push_back(text + " sind nach allen Regeln gleichauf");
  }
  return texts;
}

// Names pass through ExportText because the sentence is UTF-8; for the text report, Legacy
// converts the finished sentence back.
std::string MatchText(const NameMatch& match) {
  return ColumnName(match.competition) + ": \"" + ExportText(match.written) + "\" als \"" +
         ExportText(match.shownAs) + "\"" +
         (match.throughSpelling ? " (Schreibweise aus " + std::string(kSeriesFileName) + ")"
                                : std::string(" (Groß-/Kleinschreibung oder Leerzeichen)"));
}

std::string CompetitionText(const SeriesCompetitionInfo& info, std::size_t index) {
  std::string text = ColumnName(index) + " = " + info.folder + " (" + info.modeText + ", " +
                     std::to_string(info.pilots) + " Teilnehmer)";
  if (!info.title.empty()) text += ": " + ExportText(info.title);
  return text;
}

// What a cell shows: the points, in brackets when dropped, "-" when the
// pilot did not fly there.
std::string CellText(const SeriesCell& cell, PointsRule rule) {
  // Presence is tested before the points, so a pilot who flew and earned nothing shows 0 and not
  // the dash.
  if (!cell.present) return "-";
  const std::string points = PointsText(cell.points, rule);
  return cell.dropped ? "(" + points + ")" : points;
}

std::string DateText(const RunClock& clock) {
  char text[32];
  std::snprintf(text, sizeof text, "%02u.%02u.%04u %02u:%02u", clock.day, clock.month, clock.year,
                clock.hour, clock.minute);
  return text;
}

// The classes table, p and gestrichen are written by SeriesHtml and have to be renamed in both
// places.
constexpr std::string_view kStyle = R"(
body { font-family: sans-serif; margin: 1em; color: #111; }
h1 { font-size: 1.4em; margin-bottom: 0.2em; }
.table { overflow-x: auto; }
table { border-collapse: collapse; }
th, td { padding: 0.2em 0.6em; border-bottom: 1px solid #ccc; text-align: left; }
td.p, th.p { text-align: right; font-variant-numeric: tabular-nums; }
td.gestrichen { color: #777; }
caption { text-align: left; font-weight: bold; padding: 0.4em 0; }
@media print { body { margin: 0; } }
)";

}  // namespace

std::string PointsText(std::int64_t tenths, PointsRule rule) {
  const bool negative = tenths < 0;
  // The sign is split off first, since -5 / 10 is 0 and would lose it: -5 tenths become "-0.5".
  // Negating as unsigned also covers the smallest 64-bit value, which has no signed counterpart.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10);
  // For points by place the last digit is left off without loss, as PointsFor gives multiples of
  // ten there.
  if (rule == PointsRule::kPerMille) text += "." + std::to_string(magnitude % 10);
  return text;
}

std::string SeriesText(const Series& series) {
  const SeriesDefinition& definition = series.definition;
  const SeriesTable& table = series.table;
  IoStatus status;
  CollectedText file(status);
  CompetitionInfo info;
  // The title and the pilots' names go in unconverted, being held in the report's code page; the
  // program's own sentences need Legacy.
  info.titleLines[1].Assign(definition.title);
  info.titleLines[2].Assign("Serienwertung");
  info.dateLabel.Assign("Ausgewertet am");
  ReportHeader(file, info, series.clock, true);
  ReportLine line(file);
  WriteWrapped(line, Legacy(RuleText(definition)), "   ");
  line.Text(" ").Text(Legacy(CountedText(definition))).End();
  file.WriteLineEnd();

  const std::size_t competitions = definition.competitions.size();
  // Five characters, like the place below: three for the number and two for ". " or "= ".
  line.Text(" Pl  ").Padded("Name", kNameWidth).Text(" ").Padded("Verein", kClubWidth);
  for (std::size_t c = 0; c < competitions; ++c) {
    line.RightAligned(ColumnName(c), kCellWidth - 1).Text(" ");
  }
  line.RightAligned("Summe", kTotalWidth).End();
  // As long as a table row: 5 + 18 + 1 + 12 for place, name and club, 9 per competition and 9 for
  // the total, so 72 with three competitions.
  const std::size_t width = 5 + kNameWidth + 1 + kClubWidth +
                            static_cast<std::size_t>(kCellWidth) * competitions + kTotalWidth;
  line.Text(std::string(width, '-')).End();
  for (const SeriesPilot& pilot : table.pilots) {
    line.Integer(pilot.place, 3).Text(pilot.sharedPlace ? "= " : ". ");
    line.Padded(pilot.name, kNameWidth).Text(" ").Padded(pilot.club, kClubWidth);
    for (const SeriesCell& cell : pilot.cells) {
      if (cell.present && cell.dropped) {
        line.RightAligned(CellText(cell, definition.rule), kCellWidth);
      } else {
        line.RightAligned(CellText(cell, definition.rule), kCellWidth - 1).Text(" ");
      }
    }
    line.RightAligned(PointsText(pilot.total, definition.rule), kTotalWidth).End();
  }
  file.WriteLineEnd();
  for (std::size_t c = 0; c < competitions; ++c) {
    WriteWrapped(line, Legacy(CompetitionText(series.competitions[c], c)), "   ");
  }
  line.Text(" ").Text(Legacy(kDroppedLegend)).End();
  file.WriteLineEnd();
  WriteWrapped(line, Legacy(kTieRule), " ");
  for (const std::string& tie : TieTexts(table)) WriteWrapped(line, Legacy(tie), "   ");
  if (!table.matches.empty()) {
    file.WriteLineEnd();
    line.Text(" Zugeordnete Namen:").End();
    for (const NameMatch& match : table.matches) {
      WriteWrapped(line, Legacy(MatchText(match)), "   ");
    }
  }
  file.WriteLineEnd();
  ReportFooter(file);
  return file.bytes;
}

std::string SeriesCsv(const Series& series, CsvStyle style) {
  const SeriesDefinition& definition = series.definition;
  // The byte order mark must come first in the file, so it is there before a row is appended.
  std::string out(kCsvByteOrderMark);
  CsvRow row(out, style);
  row.Text("Platz");
  row.Text("geteilt");
  row.Text("Name");
  row.Text("Verein");
  // A competition takes two columns, in the heading and in the pilot rows alike; three
  // competitions make 4 + 6 + 1 = 11 columns. The two loops must stay in step.
  for (std::size_t c = 0; c < definition.competitions.size(); ++c) {
    const std::string column = ColumnName(c) + " " + series.competitions[c].folder;
    row.Text(column);
    row.Text(column + " gestrichen");
  }
  row.Text("Summe");
  row.End();
  for (const SeriesPilot& pilot : series.table.pilots) {
    row.Number(std::to_string(pilot.place));
    row.Text(pilot.sharedPlace ? "ja" : "");
    row.Text(ExportText(pilot.name));
    row.Text(ExportText(pilot.club));
    for (const SeriesCell& cell : pilot.cells) {
      // An absent pilot leaves the field empty, which differs from 0 points. Dropped points stay a
      // plain number, since the next column carries the mark instead of brackets.
      row.Number(cell.present ? PointsText(cell.points, definition.rule) : std::string());
      row.Text(cell.dropped ? "ja" : "");
    }
    row.Number(PointsText(pilot.total, definition.rule));
    row.End();
  }
  return out;
}

std::string SeriesHtml(const Series& series) {
  const SeriesDefinition& definition = series.definition;
  const SeriesTable& table = series.table;
  // Text from the files is turned into UTF-8 first and escaped last, just before it joins the
  // markup. Column names and points hold nothing that needs escaping.
  const std::string title = HtmlEscaped(ExportText(definition.title));
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\" />\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n";
  out += "<title>" + title + " – Serienwertung</title>\n<style>" + std::string(kStyle) +
         "</style>\n</head>\n<body>\n";
  out += "<header>\n<h1>" + title + "</h1>\n<p>Serienwertung, Stand " + DateText(series.clock) +
         "</p>\n<p>" + HtmlEscaped(RuleText(definition)) + "<br />" +
         HtmlEscaped(CountedText(definition)) +
         "</p>\n</header>\n<main>\n<div class=\"table\">\n<table>\n";
  out +=
      "<caption>Serienwertung</caption>\n<thead>\n<tr><th scope=\"col\">Platz</th>"
      "<th scope=\"col\">Name</th><th scope=\"col\">Verein</th>";
  for (std::size_t c = 0; c < definition.competitions.size(); ++c) {
    out += "<th scope=\"col\" class=\"p\" title=\"" + HtmlEscaped(series.competitions[c].folder) +
           "\">" + ColumnName(c) + "</th>";
  }
  out += "<th scope=\"col\" class=\"p\">Summe</th></tr>\n</thead>\n<tbody>\n";
  for (const SeriesPilot& pilot : table.pilots) {
    out += "<tr><td>" + std::to_string(pilot.place) + (pilot.sharedPlace ? "=" : ".") +
           "</td><th scope=\"row\">" + HtmlEscaped(ExportText(pilot.name)) + "</th><td>" +
           HtmlEscaped(ExportText(pilot.club)) + "</td>";
    for (const SeriesCell& cell : pilot.cells) {
      out += std::string(cell.dropped ? "<td class=\"p gestrichen\">" : "<td class=\"p\">") +
             CellText(cell, definition.rule) + "</td>";
    }
    out += "<td class=\"p\">" + PointsText(pilot.total, definition.rule) + "</td></tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n<p>" + HtmlEscaped(kDroppedLegend) +
         (table.pilots.empty() ? "" : "; Platz mit \"=\": geteilter Platz") + "</p>\n";
  out += "<h2>Wettbewerbe</h2>\n<ul>\n";
  for (std::size_t c = 0; c < series.competitions.size(); ++c) {
    out += "<li>" + HtmlEscaped(CompetitionText(series.competitions[c], c)) + "</li>\n";
  }
  out += "</ul>\n<h2>Gleichstand</h2>\n<p>" + HtmlEscaped(kTieRule) + "</p>\n";
  // The rule is printed in any case, the list just when there is a tie, so no empty list is
  // written.
  if (!table.ties.empty()) {
    out += "<ul>\n";
    for (const std::string& tie : TieTexts(table)) out += "<li>" + HtmlEscaped(tie) + "</li>\n";
    out += "</ul>\n";
  }
  if (!table.matches.empty()) {
    out += "<h2>Zugeordnete Namen</h2>\n<ul>\n";
    for (const NameMatch& match : table.matches) {
      out += "<li>" + HtmlEscaped(MatchText(match)) + "</li>\n";
    }
    out += "</ul>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace q7r
