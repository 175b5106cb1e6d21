#include "reports/score_sheet.h"

#include <string>

#include "reports/fields.h"
#include "reports/report_footer.h"
#include "reports/report_header.h"
#include "reports/score_field.h"
#include "scoring/item_sum.h"

namespace q7r {

namespace {

constexpr int kLabelWidth = 20;

void Line(TextWriter& file, std::string_view text) {
  file.WriteText(text);
  file.WriteLineEnd();
}

// Item labels stand right-aligned in 20 positions; a longer one is whole.
void AppendLabel(std::string& line, const ShortText& label) {
  AppendRightAligned(line, label.view(), kLabelWidth);
}

void Rule(TextWriter& file, std::size_t length) { Line(file, std::string(length, '-')); }

void WriteParticipantData(TextWriter& file, const ParticipantEntry& entry) {
  Line(file, std::string(" Name:     ").append(entry.name.view()));
  Line(file, std::string(" Verein:   ").append(entry.club.view()));
  Line(file, " Start-Nr: " + IntegerField(entry.startNumber, 2));
  Line(file, std::string(" Modell:   ").append(entry.model.view()));
  Line(file, " Kanal:    " + IntegerField(entry.channel, 4));
  Line(file, " Ger\x84usch: " + IntegerField(entry.noise, 2));
  file.WriteLineEnd();
}

void WriteBuildTable(TextWriter& file, const CompetitionData& data, const ParticipantEntry& entry) {
  const CoefficientSet& coefficients = data.coefficients;
  const auto& marks = data.marks.buildMarks;
  Line(file, " 1. Baubewertung");
  Line(file, std::string(26, ' ') + " Koeff.      Note         Pkte");
  Line(file, "        Punktrichter               1     2     3");
  Rule(file, 74);
  std::string line;
  for (int item = 1; item <= kBuildItems; ++item) {
    const Score coefficient = coefficients.buildCoefficients[item];
    line.clear();
    AppendLabel(line, data.labels.buildItemLabels[item]);
    AppendScoreField(line, coefficient, 11, 0);
    for (int judge = 1; judge <= kJudges; ++judge) AppendScoreField(line, marks[judge][item], 6, 1);
    AppendScoreField(line, BuildItemPoints(coefficients, data.marks, item), 7, 1);
    Line(file, line);
  }
  Rule(file, 74);
  file.WriteText(" Summe" + std::string(44, ' '));
  file.WriteText(ScoreField(entry.buildScoreUnscaled, 6, 1));
  // The factor is shown only where it changed the build score.
  if (!(entry.buildScore == entry.buildScoreUnscaled)) {
    file.WriteText(" *");
    file.WriteText(ScoreField(coefficients.buildFactor, 7, 3));
    file.WriteText(" =");
    file.WriteText(ScoreField(entry.buildScore, 6, 1));
  }
  file.WriteLineEnd();
  file.WriteLineEnd();
}

void WriteFlightTable(TextWriter& file, const CompetitionData& data,
                      const ParticipantEntry& entry) {
  const CoefficientSet& coefficients = data.coefficients;
  const auto& marks = data.marks.flightMarks;
  Line(file, " 2. Flugbewertung");
  Line(file, std::string(35, ' ') + "1.Durchgang    2.Durchgang    3.Durchgang");
  Line(file, std::string(26, ' ') + " Koeff.      Note           Note           Note");
  Line(file, "        Punktrichter               1    2    3    1    2    3    1    2    3");
  Rule(file, 77);
  std::string line;
  for (int item = 1; item <= kFlightItems; ++item) {
    line.clear();
    AppendLabel(line, data.labels.flightItemLabels[item]);
    AppendScoreField(line, coefficients.flightCoefficients[item], 11, 0);
    line += ' ';
    for (int round = 1; round <= kRounds; ++round) {
      for (int judge = 1; judge <= kJudges; ++judge) {
        AppendScoreField(line, marks[round][judge][item], 5, 1);
      }
    }
    Line(file, line);
  }
  Rule(file, 77);
  file.WriteText("              Summe:            ");
  for (int round = 1; round <= kRounds; ++round) {
    file.WriteText(ScoreField(entry.flightRoundSum[round], 15, 1));
  }
  file.WriteLineEnd();
  const std::int16_t roundCount = data.settings.roundCount;
  if (roundCount == 1) {
    file.WriteText(" Flugwertung aus einem Durchgang *");
  } else {
    file.WriteText(" Flugwertung aus ");
    file.WriteText(IntegerField(roundCount, 1));
    file.WriteText(" Durchg\x84ngen *");
  }
  file.WriteText(ScoreField(coefficients.flightFactor, 7, 4));
  file.WriteText(": ");
  file.WriteText(ScoreField(entry.flightScore, 6, 1));
  file.WriteLineEnd();
  file.WriteLineEnd();
}

}  // namespace

void WriteScoreSheet(OutputTextFile& file, const CompetitionData& data, int p) {
  const ParticipantEntry& entry = data.participants[p];
  file.CreateForWriting(data.sheetFileName.view());
  ReportHeader(file, data.info, data.clock, true);
  WriteParticipantData(file, entry);
  WriteBuildTable(file, data, entry);
  WriteFlightTable(file, data, entry);
  file.WriteText(" Gesamtpunktzahl aus Bau- und Flugbewertung:");
  file.WriteText(ScoreField(entry.totalScore, 8, 1));
  file.WriteLineEnd();
  file.WriteLineEnd();
  Line(file,
       " Auf Wiedersehen bis zum n\x84"
       "chsten Jahr");
  Line(file, "            Eure VQTN");
  file.WriteLineEnd();
  ReportFooter(file);
  file.CloseTextFile();
}

}  // namespace q7r
