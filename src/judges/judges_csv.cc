/*
 * Flattens a finished JudgeComparison into a CSV text of ten columns. JudgesCsv writes the heads,
 * then walks each pilot's build rows and flight rounds; MarkRows turns one MarkRow into a line per
 * judge through the one CsvRow they share. Names and start numbers are looked up in the
 * competition data, so it must be the data the comparison was made from.
 */
#include "judges/judges_csv.h"

#include <initializer_list>

#include "export/csv_row.h"
#include "export/export_text.h"

namespace q7r {

namespace {

// The three rows of one build item (round 0) or one manoeuvre of a round.
void MarkRows(CsvRow& row, const CompetitionData& data, const PilotComparison& pilot,
              std::string_view judging, int round, const MarkRow& marks) {
  const ParticipantEntry& entry = data.participants[pilot.participant];
  // Build item 3 and manoeuvre 3 share the number 3, so the round decides which label table is
  // read.
  const ShortText& label = round == 0 ? pilot.labels.buildItemLabels[marks.item]
                                      : pilot.labels.flightItemLabels[marks.item];
  for (int judge = 1; judge <= kJudges; ++judge) {
    row.Number(IntegerText(entry.startNumber));
    row.Text(ExportText(entry.name));
    row.Text(judging);
    if (round == 0) {
      row.Text("");
    } else {
      row.Number(IntegerText(round));
    }
    row.Text(ExportText(label));
    row.Number(IntegerText(judge));
    row.Number(HalfPointsText(marks.mark[static_cast<std::size_t>(judge - 1)]));
    // Both branches write three cells, so the line keeps to the ten heads. Without a comparison
    // the median is only its initial 0 and is left blank.
    if (marks.compared) {
      const HalfPoints deviation = marks.Deviation(judge);
      row.Number(HalfPointsText(marks.median));
      row.Number(HalfPointsText(deviation));
      // A deviation of 4 half points, exactly 2 points, gets no remark; 5 does.
      row.Text(IsFarOff(deviation) ? "mehr als 2 Punkte vom Median" : "");
    } else {
      row.Text("");
      row.Text("");
      if (round != 0) {
        row.Text("nicht verglichen: Durchgang nicht geflogen (alle Noten 0)");
      } else {
        row.Text(judge == kJudges ? "keine Baunoten"
                                  : "nicht verglichen: Punktrichter 3 gab keine Baunoten");
      }
    }
    row.End();
  }
}

}  // namespace

std::string JudgesCsv(const CompetitionData& data, const JudgeComparison& comparison,
                      CsvStyle style) {
  std::string out(kCsvByteOrderMark);
  CsvRow row(out, style);
  for (const std::string_view head : {"Start-Nr.", "Name", "Bewertung", "Durchgang", "Punkt",
                                      "Punktrichter", "Note", "Median", "Abweichung", "Hinweis"}) {
    row.Text(head);
  }
  row.End();
  for (const PilotComparison& pilot : comparison.pilots) {
    for (const MarkRow& marks : pilot.build) MarkRows(row, data, pilot, "Bau", 0, marks);
    for (const RoundRows& round : pilot.flight) {
      for (const MarkRow& marks : round.rows) {
        MarkRows(row, data, pilot, "Flug", round.round, marks);
      }
    }
  }
  return out;
}

}  // namespace q7r
