#include "reports/results_list.h"

#include <string>

#include "reports/fields.h"
#include "reports/report_footer.h"
#include "reports/report_header.h"
#include "reports/score_field.h"

namespace q7r {

namespace {

void WriteRoundPart(TextWriter& file, std::int16_t roundCount) {
  file.WriteText(" nach ");
  file.WriteText(IntegerField(roundCount, 1));
  file.WriteText(roundCount == 1 ? " Flugdurchgang !" : " Flugdurchg\x84ngen !");
}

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

void WriteRow(TextWriter& file, int place, const ParticipantEntry& entry) {
  std::string row = IntegerField(place, 3);
  row += ".";
  row += IntegerField(entry.startNumber, 3);
  row += " ";
  row += PaddedText(entry.name.view(), 18);
  row += " ";
  row += PaddedText(entry.club.view(), 12);
  row += " ";
  row += PaddedText(entry.model.view(), 14);
  row += " ";
  // The build column shows the score before the missing-judge factor, while
  // the total holds the factored one.
  AppendScoreField(row, entry.buildScoreUnscaled, 7, 1);
  AppendScoreField(row, entry.flightScore, 7, 1);
  AppendScoreField(row, entry.totalScore, 8, 1);
  file.WriteText(row);
  file.WriteLineEnd();
}

}  // namespace

void WriteResultsList(OutputTextFile& file, const CompetitionData& data,
                      std::int16_t participantCount) {
  file.CreateForWriting(kResultsListName);
  ReportHeader(file, data.info, data.clock, true);
  WriteModeBlock(file, data.settings);
  file.WriteText(" Pl  Nr  Name               Verein       Modell          Bau    Flug   Gesamt");
  file.WriteLineEnd();
  file.WriteText(std::string(78, '-'));
  file.WriteLineEnd();
  for (int place = 1; place <= participantCount; ++place) {
    for (int q = 1; q <= participantCount; ++q) {
      if (data.participants[q].place == place) WriteRow(file, place, data.participants[q]);
    }
  }
  file.WriteLineEnd();
  ReportFooter(file);
  file.CloseTextFile();
}

}  // namespace q7r
