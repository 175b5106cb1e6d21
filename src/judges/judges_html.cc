/*
 * Renders a JudgeComparison as one HTML page, and can first evaluate and compare the competition
 * in a set of files. JudgesHtmlOfFiles passes both results to JudgesHtml, which builds a Page; the
 * Page's methods append to the one string out_, so the order of their calls is the order of the
 * document. Titles, names and item labels go through HtmlText on their way in, while the small
 * cell helpers write what they are given unchanged.
 */
#include "judges/judges_html.h"

#include <memory>

#include "evaluation/evaluation.h"
#include "export/export_text.h"
#include "model/file_names.h"

namespace q7r {

namespace {

// Its own rules, behind those every page shares.
constexpr std::string_view kStyle = R"(
h3 { font-size: 1.05rem; margin: 1rem 0 .25rem; }
p.note { font-weight: bold; }
table.summary thead th { white-space: normal; vertical-align: bottom; }
thead th.group { text-align: center; border-bottom: 1px solid #333; }
tbody th { font-weight: normal; }
.dev { color: #444; }
.far { font-weight: bold; background: #ffe08a; }
section.pilot { border-top: 3px solid #333; margin-top: 2rem; }
@media (max-width: 40rem) {
  .marks .dev { display: block; }
}
@media print {
  table, tr { break-inside: avoid; }
}
)";

// A mean, or a dash where there was nothing to compare.
std::string MeanCell(std::int64_t sum, int count) {
  return count == 0 ? "–" : JudgeMeanText(sum, count);
}

// Build alone leaves the round count out, as no flight was compared. With both judged and 2 rounds
// the result is "Bau und Flug, 2 Flugdurchgänge"; only a count of 1 takes the singular.
std::string JudgingText(const JudgeComparison& comparison) {
  const std::string rounds = IntegerText(comparison.rounds) +
                             (comparison.rounds == 1 ? " Flugdurchgang" : " Flugdurchgänge");
  if (comparison.buildJudged && comparison.flightJudged) return "Bau und Flug, " + rounds;
  if (comparison.buildJudged) return "nur Bau";
  if (comparison.flightJudged) return "nur Flug, " + rounds;
  return "weder Bau noch Flug";
}

// Keeps references to the data and the comparison, so both must outlive it.
class Page {
 public:
  Page(const CompetitionData& data, const JudgeComparison& comparison)
      : data_(data), comparison_(comparison) {}

  // To be called once per Page: out_ is appended to and not cleared, so a second call would return
  // two documents in a row. The html element opened by Head is closed here, along with body and
  // main.
  std::string Build() {
    Head();
    out_ += "<body>\n";
    Header();
    out_ += "<main>\n";
    Summary();
    for (const PilotComparison& pilot : comparison_.pilots) Pilot(pilot);
    out_ += "</main>\n<footer><p>Datenauswerteprogramm Q7R-B</p></footer>\n</body>\n</html>\n";
    return out_;
  }

 private:
  // Returns text that is already escaped, so Head and Header insert it as it is. The fallback
  // keeps the page's title and heading from ending in nothing when the first title line is empty.
  std::string Title() const {
    const std::string title = HtmlText(data_.info.titleLines[1]);
    return title.empty() ? "Punktrichter" : title;
  }

  // The result is ready markup: the name is escaped, the rest is digits and fixed characters.
  // Participant 7 with start number 12 and no name gives "Start-Nr. 12 (TEILN_07)".
  std::string PilotName(int q) const {
    const ParticipantEntry& entry = data_.participants[q];
    const std::string name = HtmlText(entry.name);
    return "Start-Nr. " + IntegerText(entry.startNumber) + (name.empty() ? "" : " " + name) + " (" +
           ParticipantFileStem(q) + ")";
  }

  void Head() {
    out_ +=
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<meta name=\"generator\" content=\"q7r-export\" />\n<title>Punktrichter: ";
    out_ += Title();
    out_ += "</title>\n<style>";
    // The shared rules go in first: of two CSS rules with equal specificity the later one wins, so
    // kStyle can override kPageStyle.
    out_ += kPageStyle;
    out_ += kStyle;
    out_ += "</style>\n</head>\n";
  }

  void Header() {
    out_ += "<header>\n<h1>Punktrichterbericht: " + Title() + "</h1>\n";
    const std::string subtitle = HtmlText(data_.info.titleLines[2]);
    if (!subtitle.empty()) out_ += "<p class=\"subtitle\">" + subtitle + "</p>\n";
    out_ += "<p>Verglichen: " + JudgingText(comparison_) + ", " +
            IntegerText(static_cast<int>(comparison_.pilots.size())) + " Teilnehmer.</p>\n";
    out_ += "<p class=\"note\">" + std::string(kChangesNoScore) + "</p>\n";
    out_ +=
        "<p>Jede Note steht neben dem Median der drei Noten für denselben Baupunkt oder "
        "dieselbe Flugfigur im selben Durchgang, dahinter ihre Abweichung davon. Die mittlere "
        "Abweichung ist der Durchschnitt dieser Abweichungen mit Vorzeichen (+ heißt: höher "
        "als die anderen), genau gerechnet und einmal auf eine Nachkommastelle gerundet. "
        "Eine Note, die mehr als 2 Punkte vom Median abweicht, ist markiert (!) und "
        "gezählt. Gab Punktrichter 3 einem Teilnehmer keine Baunoten (Summe 0, dann zählt "
        "der Baufaktor), wird dessen Bau nicht verglichen, ebenso ein Durchgang, der nicht "
        "geflogen wurde (alle Noten 0).</p>\n";
    out_ += "</header>\n";
  }

  void OpenTable(std::string_view id, std::string_view caption, std::string_view kind) {
    OpenTableFrame(out_, id, kind, caption);
  }
  // Ends the tbody, which the caller must have opened itself after writing the thead, then the
  // table and the div around it.
  void CloseTable() { out_ += "</tbody>\n</table>\n</div>\n"; }
  // The text is not escaped, because MarkTable passes an abbr element in it.
  void ColumnHead(std::string_view text, bool number = true) {
    out_ += number ? "<th scope=\"col\" class=\"num\">" : "<th scope=\"col\">";
    out_ += text;
    out_ += "</th>";
  }
  void NumberCell(std::string_view text) {
    out_ += "<td class=\"num\">" + std::string(text) + "</td>";
  }

  std::string WithoutBuildMarksText(const JudgeFigures& figures) const {
    std::string text = "keine Baunoten bei ";
    bool first = true;
    for (const int q : figures.pilotsWithoutBuildMarks) {
      text += (first ? "" : ", ") + PilotName(q);
      first = false;
    }
    return text;
  }

  void Summary() {
    out_ += "<section aria-labelledby=\"uebersicht\">\n";
    OpenTable("uebersicht", "Die Punktrichter im Vergleich", "summary");
    // A group of three columns for each judging compared.
    std::vector<std::string_view> groups;
    // The body rows test the same two flags in the same order, so that each group's three cells
    // stand under its head.
    if (comparison_.buildJudged) groups.emplace_back("Bau");
    if (comparison_.flightJudged) groups.emplace_back("Flug");
    // The judge column spans both head rows, so the second row starts directly with the groups'
    // columns.
    out_ += "<thead><tr><th scope=\"col\" rowspan=\"2\">Punktrichter</th>";
    for (const std::string_view group : groups) {
      out_ +=
          "<th scope=\"colgroup\" colspan=\"3\" class=\"group\">" + std::string(group) + "</th>";
    }
    out_ += "</tr>\n<tr>";
    for (std::size_t i = 0; i < groups.size(); ++i) {
      ColumnHead("mittlere Abweichung");
      ColumnHead("Noten");
      ColumnHead("mehr als 2 vom Median");
    }
    out_ += "</tr></thead>\n<tbody>\n";
    for (int judge = 1; judge <= kJudges; ++judge) {
      const JudgeFigures& figures = comparison_.judges[judge];
      out_ += "<tr><th scope=\"row\">Punktrichter " + IntegerText(judge) + "</th>";
      if (comparison_.buildJudged) {
        // Not one build mark of this judge was compared, and at least one pilot has none from the
        // judge: a single cell across the group's three columns says so. If other pilots' marks
        // were compared, the figures cover those, and the paragraph below the table names the
        // pilots left out. A judge with no marks compared and an empty list gets a dash and zeros.
        if (figures.buildMarks == 0 && !figures.pilotsWithoutBuildMarks.empty()) {
          out_ += "<td class=\"num\" colspan=\"3\">keine Baunoten</td>";
        } else {
          NumberCell(MeanCell(figures.buildDeviationSum, figures.buildMarks));
          NumberCell(IntegerText(figures.buildMarks));
          NumberCell(IntegerText(figures.buildFarOff));
        }
      }
      if (comparison_.flightJudged) {
        NumberCell(MeanCell(figures.flightDeviationSum, figures.flightMarks));
        NumberCell(IntegerText(figures.flightMarks));
        NumberCell(IntegerText(figures.flightFarOff));
      }
      out_ += "</tr>\n";
    }
    CloseTable();
    for (int judge = 1; judge <= kJudges; ++judge) {
      const JudgeFigures& figures = comparison_.judges[judge];
      if (comparison_.buildJudged && !figures.pilotsWithoutBuildMarks.empty()) {
        out_ += "<p>Punktrichter " + IntegerText(judge) + ": " + WithoutBuildMarksText(figures) +
                ".</p>\n";
      }
    }
    out_ += "</section>\n";
  }

  // The labels are the pilot's own from the comparison, not data_.labels, which the run holds only
  // for the participant being processed.
  void MarkTable(std::string_view id, const std::string& caption, const std::vector<MarkRow>& rows,
                 bool build, const ItemLabels& labels) {
    OpenTable(id, caption, "marks");
    out_ += "<thead><tr>";
    ColumnHead(build ? "Baupunkt" : "Flugfigur", false);
    for (int judge = 1; judge <= kJudges; ++judge) {
      const std::string j = IntegerText(judge);
      ColumnHead("<abbr title=\"Punktrichter " + j + "\">PR " + j + "</abbr>");
    }
    ColumnHead("Median");
    out_ += "</tr></thead>\n<tbody>\n";
    for (const MarkRow& row : rows) {
      const std::string shown =
          HtmlText(build ? labels.buildItemLabels[row.item] : labels.flightItemLabels[row.item]);
      // An empty label would leave the row without a head, so item 4 then shows as "Zeile 4".
      out_ += "<tr><th scope=\"row\">" +
              (shown.empty() ? "Zeile " + IntegerText(row.item) : shown) + "</th>";
      for (int judge = 1; judge <= kJudges; ++judge) {
        const std::string mark = HalfPointsText(row.mark[static_cast<std::size_t>(judge - 1)]);
        // The median of an uncompared row is only its initial 0, so the deviation would come out
        // as the mark itself; the bare mark is shown instead.
        if (!row.compared) {
          NumberCell(mark);
          continue;
        }
        // Marks of 14, 15 and 20 half points have the median 15: the third is 5 off, more than 4,
        // and shows as "10.0 (+2.5) !". At 19 it would be exactly 2 points off and stay unmarked.
        const HalfPoints deviation = row.Deviation(judge);
        const bool far = IsFarOff(deviation);
        out_ += far ? "<td class=\"num far\">" : "<td class=\"num\">";
        out_ += mark + " <span class=\"dev\">(" + DeviationText(deviation) + ")</span>";
        if (far) out_ += " !";
        out_ += "</td>";
      }
      NumberCell(row.compared ? HalfPointsText(row.median) : "–");
      out_ += "</tr>\n";
    }
    CloseTable();
  }

  void Pilot(const PilotComparison& pilot) {
    const int q = pilot.participant;
    // Drops the six characters "TEILN_" and keeps the two digits, so participant 7 gets
    // "teiln-07". The table ids extend it, as in "teiln-07-flug-2", which keeps them apart between
    // pilots and rounds.
    const std::string id = "teiln-" + ParticipantFileStem(q).substr(6);
    out_ += "<section class=\"pilot\" aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">" +
            PilotName(q) + "</h2>\n";
    if (!pilot.build.empty()) {
      if (pilot.withoutJudge3Build) {
        out_ +=
            "<p>Punktrichter 3: keine Baunoten. Der Bau dieses Teilnehmers wird nicht "
            "verglichen.</p>\n";
      }
      MarkTable(id + "-bau", "Bau", pilot.build, true, pilot.labels);
    }
    for (const RoundRows& round : pilot.flight) {
      // The table still follows: its rows are not compared, so it shows the zeros without
      // deviations.
      if (!round.flown) {
        out_ += "<p>" + IntegerText(round.round) +
                ". Durchgang nicht geflogen (alle Noten 0), nicht verglichen.</p>\n";
      }
      MarkTable(id + "-flug-" + IntegerText(round.round),
                "Flug, " + IntegerText(round.round) + ". Durchgang", round.rows, false,
                pilot.labels);
    }
    out_ += "</section>\n";
  }

  const CompetitionData& data_;
  const JudgeComparison& comparison_;
  std::string out_;
};

}  // namespace

std::string JudgesHtml(const CompetitionData& data, const JudgeComparison& comparison) {
  return Page(data, comparison).Build();
}

bool JudgesHtmlOfFiles(Files& files, Clock& clock, const RunSettings& settings, std::string& page,
                       std::string& fault) {
  const std::unique_ptr<Evaluation> evaluation = EvaluateCompetition(files, clock, settings);
  // Stops before any comparison and sets the reason here; when CompareJudges fails, the reason is
  // the one it wrote itself. In both cases page keeps what it held, as it is assigned only after
  // the last check.
  if (!evaluation->coefficientsRead) {
    fault = "koeff.dat fehlt oder ist fehlerhaft";
    return false;
  }
  const auto comparison = std::make_unique<JudgeComparison>();
  if (!CompareJudges(evaluation->data, evaluation->marks, *comparison, fault)) return false;
  page = JudgesHtml(evaluation->data, *comparison);
  return true;
}

}  // namespace q7r
