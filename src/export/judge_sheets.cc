/*
 * Builds a page of empty mark sheets as one string. Build writes the head, then decides who gets a
 * sheet: numbered blanks if any are asked for, otherwise the participants in index order. Sheets
 * turns each request into one sheet or one per judge, and Sheet appends the pilot table, both mark
 * tables and the signature lines to the shared out_, so the order of calls is the order on the
 * page. The judge number in SheetFor sets the number of mark columns, and heads, boxes and
 * signatures all have to follow it.
 */
#include "export/judge_sheets.h"

#include "export/export_text.h"

namespace q7r {

namespace {

// Sized for A4 portrait: the widest sheet (nine flight columns) fits the
// page's width, and the 21 rows of boxes with the heads and the signature
// fit its height. A box is large enough for a mark such as "8.5" written
// by hand on a clipboard.
constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #000;
  background: #fff; margin: 0 auto; padding: 1rem; max-width: 190mm; font-size: 10pt; }
.sheet { border-top: 3px solid #333; padding-top: 4mm; margin-bottom: 10mm; }
.sheet header { display: flex; justify-content: space-between; align-items: baseline;
  gap: 4mm; }
.sheet h1 { font-size: 13pt; margin: 0; }
.sheet h2 { font-size: 12pt; margin: 0; white-space: nowrap; }
.sheet p.subtitle { margin: 1mm 0 2mm; }
table { border-collapse: collapse; width: 100%; }
caption { text-align: left; font-weight: bold; padding: 2mm 0 1mm; }
th, td { border: 1px solid #000; padding: 0 1.5mm; text-align: left; }
thead th { font-weight: normal; font-size: 9pt; text-align: center; height: 5mm; }
tbody th { font-weight: normal; }
td.coefficient { text-align: right; width: 10mm; }
td.box { width: 13mm; height: 8mm; }
table.single td.box { width: 26mm; }
thead th:first-child { text-align: left; }
table.pilot th { width: 22mm; font-weight: normal; font-size: 9pt; }
table.pilot td { height: 7mm; font-weight: bold; }
.signatures { display: flex; gap: 6mm; margin-top: 8mm; }
.signature { flex: 1; border-top: 1px solid #000; padding-top: 1mm; font-size: 9pt; }
p.none { font-size: 12pt; }
@media print {
  @page { size: A4 portrait; margin: 10mm; }
  body { max-width: none; padding: 0; }
  .sheet { border-top: none; padding-top: 0; margin: 0; break-inside: avoid; }
  .sheet + .sheet { break-before: page; }
}
)";

// In code page 437 as the files hold them: "Oberfläche", "Bauausführung",
// "Äußere Details", "Überflug" (octal escapes, which end after three digits).
constexpr const char* kUsualBuildLabels[kBuildItems] = {
    "Seitenansicht", "Vorderansicht", "Draufsicht",       "Farbgebung",
    "Kennzeichen",   "Oberfl\204che", "Bauausf\201hrung", "\216u\341ere Details"};
// Kept in code page 437 because these labels pass through HtmlText like those read from files, and
// it converts from that code page. The German literals written straight into the page skip that
// step and are UTF-8 already. Octal matters in "\232berflug": a hex escape would also take in the
// "be" that follows.
constexpr const char* kUsualFlightLabels[kFlightItems] = {
    "Start",       "Steigflug",   "Geradeausflug", "Achterkreis", "Wahlfigur 1",
    "Wahlfigur 2", "Wahlfigur 3", "Wahlfigur 4",   "\232berflug", "Landeanflug",
    "Landung",     "Flugbild",    "Gesamteindruck"};

// Who a sheet is for: a registered participant, or a blank sheet with its
// number; and the judge whose sheet it is (0: all three).
struct SheetFor {
  // Null marks a blank sheet. Otherwise it points into the caller's CompetitionData and owns
  // nothing.
  const ParticipantEntry* entry = nullptr;
  // Printed on blank sheets only. For a participant it holds the index, and PilotTable prints the
  // entry's startNumber instead.
  int number = 0;
  int judge = 0;
};

class SheetsPage {
 public:
  // Keeps references to all three arguments, so they must outlive the object. JudgeSheetsHtml
  // builds and uses it within one expression.
  SheetsPage(const CompetitionData& data, const MarksTable& marks, const JudgeSheetOptions& options)
      : data_(data), marks_(marks), options_(options) {}

  // Meant for one call per object: out_ is not emptied first, so a second call would append
  // another document to the first.
  std::string Build() {
    out_ +=
        "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\" />\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
        "<meta name=\"generator\" content=\"q7r-export\" />\n<title>Bewertungsbögen";
    if (!Title().empty()) out_ += ": " + Title();
    out_ += "</title>\n<style>";
    out_ += kStyle;
    out_ += "</style>\n</head>\n<body>\n<main>\n";
    // Participants count from 1, so marks_[1] is read only when there is one. The usual labels are
    // a static object, so the reference holds until the sheets are written.
    const ItemLabels& blankLabels =
        data_.participantCount > 0 ? marks_[1].labels : UsualItemLabels();
    if (options_.blankSheets > 0) {
      // Judge 0 is only the starting value, and Sheets replaces it when perJudge is set: 4 blank
      // sheets then become 12, with each of the numbers 1 to 4 on three of them.
      for (int n = 1; n <= options_.blankSheets; ++n) Sheets({nullptr, n, 0}, blankLabels);
    } else {
      for (int q = 1; q <= data_.participantCount; ++q) {
        Sheets({&data_.participants[q], q, 0}, marks_[q].labels);
      }
    }
    // The case in which neither loop wrote a sheet.
    if (options_.blankSheets <= 0 && data_.participantCount == 0) {
      out_ +=
          "<p class=\"none\">Noch kein Teilnehmer angemeldet (keine Datei TEILN_01.dat). "
          "Leere Bögen zum Ausfüllen schreibt <code>q7r-export bogen --leer N</code>, im "
          "Schreibtisch q7r-web die Adresse <code>/bogen?leer=N</code>.</p>\n";
    }
    out_ += "</main>\n</body>\n</html>\n";
    return out_;
  }

 private:
  std::string Title() const { return HtmlText(data_.info.titleLines[1]); }

  // The sheet of one participant, or one per judge.
  void Sheets(SheetFor sheet, const ItemLabels& labels) {
    if (!options_.perJudge) {
      Sheet(sheet, labels);
      return;
    }
    // sheet is this method's own copy, so the judge can be changed in it from one round of the
    // loop to the next.
    for (int judge = 1; judge <= kJudges; ++judge) {
      sheet.judge = judge;
      Sheet(sheet, labels);
    }
  }

  void Sheet(const SheetFor& sheet, const ItemLabels& labels) {
    out_ += "<section class=\"sheet\">\n<header><h1>" + Title() + "</h1><h2>Bewertungsbogen";
    if (sheet.judge > 0) out_ += " Punktrichter " + IntegerText(sheet.judge);
    out_ += "</h2></header>\n";
    const std::string subtitle = HtmlText(data_.info.titleLines[2]);
    if (!subtitle.empty()) out_ += "<p class=\"subtitle\">" + subtitle + "</p>\n";
    PilotTable(sheet);
    BuildTable(sheet, labels);
    FlightTable(sheet, labels);
    out_ += "<div class=\"signatures\">";
    // Skips the same judges as JudgeHeads: a sheet for judge 2 gets one line, for judge 2, and a
    // sheet with judge 0 gets all three.
    for (int judge = 1; judge <= kJudges; ++judge) {
      if (sheet.judge != 0 && judge != sheet.judge) continue;
      out_ += "<p class=\"signature\">Unterschrift Punktrichter " + IntegerText(judge) + "</p>";
    }
    out_ += "</div>\n</section>\n";
  }

  // Start number, name, club, model and channel; on a blank sheet only the
  // start number, the rest is for the scorer to write in.
  void PilotTable(const SheetFor& sheet) {
    const ParticipantEntry* entry = sheet.entry;
    // Takes a pointer to member so that the null test stands in one place for all text fields. A
    // blank sheet gets empty cells, and entry is not followed.
    const auto text = [entry](const ShortText ParticipantEntry::*field) {
      return entry != nullptr ? HtmlText(entry->*field) : std::string();
    };
    const std::string start = IntegerText(entry != nullptr ? entry->startNumber : sheet.number);
    const std::string channel = entry != nullptr ? IntegerText(entry->channel) : std::string();
    out_ += "<table class=\"pilot\">\n<tbody>\n";
    out_ += "<tr><th scope=\"row\">Start-Nr.</th><td class=\"start\">" + start +
            "</td><th scope=\"row\">Name</th><td class=\"name\">" + text(&ParticipantEntry::name) +
            "</td></tr>\n";
    out_ += "<tr><th scope=\"row\">Kanal</th><td class=\"channel\">" + channel +
            "</td><th scope=\"row\">Verein</th><td class=\"club\">" +
            text(&ParticipantEntry::club) + "</td></tr>\n";
    // The empty head and cell fill the first two columns, so that the model stands in line under
    // name and club.
    out_ +=
        "<tr><th scope=\"row\"></th><td></td><th scope=\"row\">Modell</th><td class=\"model\">" +
        text(&ParticipantEntry::model) + "</td></tr>\n";
    out_ += "</tbody>\n</table>\n";
  }

  // Has to write as many heads as JudgeColumns counts; otherwise the boxes below would not line up
  // with them. FlightTable calls it once per round.
  void JudgeHeads(const SheetFor& sheet) {
    for (int judge = 1; judge <= kJudges; ++judge) {
      if (sheet.judge != 0 && judge != sheet.judge) continue;
      out_ += "<th scope=\"col\">PR " + IntegerText(judge) + "</th>";
    }
  }

  void Boxes(int count) {
    for (int i = 0; i < count; ++i) out_ += "<td class=\"box\"></td>";
  }

  static int JudgeColumns(const SheetFor& sheet) { return sheet.judge != 0 ? 1 : kJudges; }

  void BuildTable(const SheetFor& sheet, const ItemLabels& labels) {
    // The class "single" doubles the box width from 13 to 26 mm, since a sheet for one judge has
    // only a third of the mark columns.
    out_ +=
        sheet.judge != 0 ? "<table class=\"marks build single\">" : "<table class=\"marks build\">";
    out_ +=
        "\n<caption>1. Baubewertung</caption>\n<thead><tr>"
        "<th scope=\"col\">Baupunkt</th><th scope=\"col\">Koeff.</th>";
    JudgeHeads(sheet);
    out_ += "</tr></thead>\n<tbody>\n";
    // The label and coefficient arrays are used from index 1, so the loop runs up to and including
    // kBuildItems.
    for (int i = 1; i <= kBuildItems; ++i) {
      out_ += "<tr><th scope=\"row\">" + HtmlText(labels.buildItemLabels[i]) +
              "</th><td class=\"coefficient\">" +
              ScoreText(data_.coefficients.buildCoefficients[i], 0) + "</td>";
      Boxes(JudgeColumns(sheet));
      out_ += "</tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
  }

  void FlightTable(const SheetFor& sheet, const ItemLabels& labels) {
    // Used for the class, the span of each round's head and the boxes in a row, which keeps them
    // in step. With three judges a row has 2 + 3 × 3 = 11 columns, with one judge 2 + 3 = 5.
    const int judges = JudgeColumns(sheet);
    out_ +=
        judges == 1 ? "<table class=\"marks flight single\">" : "<table class=\"marks flight\">";
    out_ +=
        "\n<caption>2. Flugbewertung</caption>\n<thead>\n<tr>"
        "<th scope=\"col\" rowspan=\"2\">Flugfigur</th>"
        "<th scope=\"col\" rowspan=\"2\">Koeff.</th>";
    for (int round = 1; round <= kRounds; ++round) {
      out_ += "<th scope=\"colgroup\" colspan=\"" + IntegerText(judges) + "\">" +
              IntegerText(round) + ". Durchgang</th>";
    }
    out_ += "</tr>\n<tr>";
    // The second head row holds judges only: the two heads before them span both rows, so round 1
    // starts in the third column.
    for (int round = 1; round <= kRounds; ++round) JudgeHeads(sheet);
    out_ += "</tr>\n</thead>\n<tbody>\n";
    for (int i = 1; i <= kFlightItems; ++i) {
      out_ += "<tr><th scope=\"row\">" + HtmlText(labels.flightItemLabels[i]) +
              "</th><td class=\"coefficient\">" +
              ScoreText(data_.coefficients.flightCoefficients[i], 0) + "</td>";
      Boxes(judges * kRounds);
      out_ += "</tr>\n";
    }
    out_ += "</tbody>\n</table>\n";
  }

  const CompetitionData& data_;
  const MarksTable& marks_;
  const JudgeSheetOptions& options_;
  std::string out_;
};

}  // namespace

// Checks the length, then the digits, then the range. Signs, blanks and decimal points fail the
// digit test, while a leading zero passes: "07" gives 7.
std::optional<int> BlankSheetCount(std::string_view text) {
  // Two digits keep count at 99 or below, so the arithmetic cannot overflow whatever is typed.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int count = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    // "12" goes from 0 to 1 and then to 1 * 10 + 2 = 12.
    count = count * 10 + (ch - '0');
  }
  // "0" and "00" are made of digits and are turned away only here.
  if (count < 1 || count > kMaxBlankSheets) return std::nullopt;
  return count;
}

const ItemLabels& UsualItemLabels() {
  // Filled on the first call and kept until the program ends, so callers may hold the reference.
  // C++ runs this initialisation once even when threads make the first call together.
  static const ItemLabels labels = [] {
    ItemLabels usual;
    // The label arrays count from 1 and the constant tables from 0, hence i - 1. Element 0 stays
    // as ItemLabels constructs it.
    for (int i = 1; i <= kBuildItems; ++i)
      usual.buildItemLabels[i].Assign(kUsualBuildLabels[i - 1]);
    for (int i = 1; i <= kFlightItems; ++i) {
      usual.flightItemLabels[i].Assign(kUsualFlightLabels[i - 1]);
    }
    return usual;
  }();
  return labels;
}

std::string JudgeSheetsHtml(const CompetitionData& data, const MarksTable& marks,
                            const JudgeSheetOptions& options) {
  return SheetsPage(data, marks, options).Build();
}

}  // namespace q7r
