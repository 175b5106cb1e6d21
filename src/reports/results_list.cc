/*
 * Creates the results file, writes header, judging mode, table and footer, and closes it. The rows
 * come out in order of place without sorting: the participants are scanned once for each place, so
 * the data stays unchanged. Fixed lines go straight to the file and rows through a ReportLine that
 * is emptied at each row's end, which keeps the two in order.
 */
#include "reports/results_list.h"

#include <string_view>

#include "reports/report_footer.h"
#include "reports/report_header.h"
#include "reports/report_line.h"

namespace q7r {

namespace {

void WriteRoundPart(TextWriter& file, std::int16_t roundCount) {
  ReportLine(file)
      .Text(" nach ")
      .Integer(roundCount, 1)
      .Text(roundCount == 1 ? " Flugdurchgang !" : " Flugdurchg\x84ngen !")
      .Write();
}

// The block closes with one empty line when flights are judged, and with two when only the build
// is. With neither, it is just two empty lines.
void WriteModeBlock(TextWriter& file, const RunSettings& settings) {
  if (settings.judgeBuild && settings.judgeFlight) {
    file.WriteText(" Gesamtwertung");
    WriteRoundPart(file, settings.roundCount);
    file.WriteLineEnd();
  } else if (settings.judgeBuild) {
    file.WriteText(" Nur Baubewertung !");
    file.WriteLineEnd();
    file.WriteLineEnd();
  } else if (settings.judgeFlight) {
    file.WriteText(" Nur Flugbewertung");
    WriteRoundPart(file, settings.roundCount);
    file.WriteLineEnd();
  } else {
    file.WriteLineEnd();
  }
  file.WriteLineEnd();
}

// The fields add up to 77 characters; a number too wide for its field is written whole and moves
// the rest of its row to the right.
void WriteRow(ReportLine& row, int place, const ParticipantEntry& entry) {
  row.Integer(place, 3).Text(".").Integer(entry.startNumber, 3).Text(" ");
  row.Padded(entry.name.view(), 18).Text(" ");
  row.Padded(entry.club.view(), 12).Text(" ");
  row.Padded(entry.model.view(), 14).Text(" ");
  // The build column shows the score before the missing-judge factor, while
  // the total holds the factored one.
  row.Number(entry.buildScoreUnscaled, 7, 1);
  row.Number(entry.flightScore, 7, 1);
  row.Number(entry.totalScore, 8, 1).End();
}

}  // namespace

void WriteResultsList(OutputTextFile& file, const CompetitionData& data,
                      std::int16_t participantCount) {
  file.CreateForWriting(kResultsListName);
  ReportHeader(file, data.info, data.clock, true);
  WriteModeBlock(file, data.settings);
  file.WriteText(" Pl  Nr  Name               Verein       Modell          Bau    Flug   Gesamt");
  file.WriteLineEnd();
  file.WriteText(DashRule(78));
  file.WriteLineEnd();
  ReportLine row(file);
  // Participants who share a place all appear, in index order. With places 1, 2, 2 and 4, the pass
  // for 3 writes nothing. A place outside 1..participantCount gets no row.
  for (int place = 1; place <= participantCount; ++place) {
    for (int q = 1; q <= participantCount; ++q) {
      if (data.participants[q].place == place) WriteRow(row, place, data.participants[q]);
    }
  }
  file.WriteLineEnd();
  ReportFooter(file);
  file.CloseTextFile();
}

}  // namespace q7r
