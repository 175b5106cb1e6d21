#include "export/results_csv.h"

#include <initializer_list>
#include <string_view>

#include "export/csv_row.h"
#include "export/export_text.h"
#include "scoring/placing.h"

namespace q7r {

std::string ResultsCsv(const CompetitionData& data, CsvStyle style) {
  std::string out(kCsvByteOrderMark);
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
