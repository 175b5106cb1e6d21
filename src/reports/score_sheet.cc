/*
 * Writes one participant's sheet from top to bottom: header, personal data, build table, flight
 * table, total and footer. The marks and coefficients come from the shared competition data, while
 * the sums and scores are read ready-made from the participant's entry. Both must therefore be up
 * to date for the same participant before the call. Each section ends its last line, so the next
 * one starts with nothing buffered.
 */
#include "reports/score_sheet.h"

#include <string_view>

#include "reports/report_footer.h"
#include "reports/report_header.h"
#include "reports/report_line.h"
#include "scoring/item_sum.h"

namespace q7r {

namespace {

constexpr int kLabelWidth = 20;

// This goes straight to the file, past any ReportLine on it, so the callers use it only when their
// own line has been ended.
void Line(TextWriter& file, std::string_view text) {
  file.WriteText(text);
  file.WriteLineEnd();
}

void Rule(TextWriter& file, std::size_t length) { Line(file, DashRule(length)); }

// Name, club and model are written at their full length, since nothing follows them on their
// lines.
void WriteParticipantData(TextWriter& file, const ParticipantEntry& entry) {
  ReportLine line(file);
  line.Text(" Name:     ").Text(entry.name.view()).End();
  line.Text(" Verein:   ").Text(entry.club.view()).End();
  line.Text(" Start-Nr: ").Integer(entry.startNumber, 2).End();
  line.Text(" Modell:   ").Text(entry.model.view()).End();
  line.Text(" Kanal:    ").Integer(entry.channel, 4).End();
  line.Text(" Ger\x84usch: ").Integer(entry.noise, 2).End();
  file.WriteLineEnd();
}

// Marks are stored by judge and then item, but a row shows one item, so the judge index runs in
// the inner loop. Items and judges count from 1.
void WriteBuildTable(TextWriter& file, const CompetitionData& data, const ParticipantEntry& entry) {
  const CoefficientSet& coefficients = data.coefficients;
  const auto& marks = data.marks.buildMarks;
  Line(file, " 1. Baubewertung");
  Line(file, "                           Koeff.      Note         Pkte");
  Line(file, "        Punktrichter               1     2     3");
  Rule(file, 74);
  ReportLine line(file);
  for (int item = 1; item <= kBuildItems; ++item) {
    const Score coefficient = coefficients.buildCoefficients[item];
    // Item labels stand right-aligned in 20 positions; a longer one is whole.
    line.RightAligned(data.labels.buildItemLabels[item].view(), kLabelWidth);
    line.Number(coefficient, 11, 0);
    for (int judge = 1; judge <= kJudges; ++judge) line.Number(marks[judge][item], 6, 1);
    // An item's points are worked out here from the marks, whereas the sum under the table is
    // taken from the entry.
    line.Number(BuildItemPoints(coefficients, data.marks, item), 7, 1).End();
  }
  Rule(file, 74);
  // The sum ends at position 56, below the points: 6 + 44 + 6 here, and 20 + 11 + 3 * 6 + 7 in a
  // row above.
  line.Text(" Summe").Blanks(44).Number(entry.buildScoreUnscaled, 6, 1);
  // The factor is shown only where it changed the build score.
  if (!(entry.buildScore == entry.buildScoreUnscaled)) {
    line.Text(" *").Number(coefficients.buildFactor, 7, 3);
    line.Text(" =").Number(entry.buildScore, 6, 1);
  }
  line.End();
  file.WriteLineEnd();
}

// All kRounds rounds are shown with their marks and sums, whatever roundCount is; that count
// affects only the sentence below the table.
void WriteFlightTable(TextWriter& file, const CompetitionData& data,
                      const ParticipantEntry& entry) {
  const CoefficientSet& coefficients = data.coefficients;
  const auto& marks = data.marks.flightMarks;
  Line(file, " 2. Flugbewertung");
  Line(file, "                                   1.Durchgang    2.Durchgang    3.Durchgang");
  Line(file, "                           Koeff.      Note           Note           Note");
  Line(file, "        Punktrichter               1    2    3    1    2    3    1    2    3");
  Rule(file, 77);
  ReportLine line(file);
  for (int item = 1; item <= kFlightItems; ++item) {
    line.RightAligned(data.labels.flightItemLabels[item].view(), kLabelWidth);
    // Label, coefficient and blank take 32 positions and nine marks of 5 take 45, which gives the
    // 77 of the rule.
    line.Number(coefficients.flightCoefficients[item], 11, 0).Text(" ");
    for (int round = 1; round <= kRounds; ++round) {
      for (int judge = 1; judge <= kJudges; ++judge) line.Number(marks[round][judge][item], 5, 1);
    }
    line.End();
  }
  Rule(file, 77);
  line.Text("              Summe:            ");
  // A sum is 15 wide, the width of its round's three marks.
  for (int round = 1; round <= kRounds; ++round) line.Number(entry.flightRoundSum[round], 15, 1);
  line.End();
  const std::int16_t roundCount = data.settings.roundCount;
  if (roundCount == 1) {
    line.Text(" Flugwertung aus einem Durchgang *");
  } else {
    line.Text(" Flugwertung aus ").Integer(roundCount, 1).Text(" Durchg\x84ngen *");
  }
  line.Number(coefficients.flightFactor, 7, 4).Text(": ").Number(entry.flightScore, 6, 1).End();
  file.WriteLineEnd();
}

}  // namespace

void WriteScoreSheet(OutputTextFile& file, const CompetitionData& data, int p,
                     std::string_view sheetFileName) {
  const ParticipantEntry& entry = data.participants[p];
  file.CreateForWriting(sheetFileName);
  ReportHeader(file, data.info, data.clock, true);
  WriteParticipantData(file, entry);
  WriteBuildTable(file, data, entry);
  WriteFlightTable(file, data, entry);
  ReportLine(file)
      .Text(" Gesamtpunktzahl aus Bau- und Flugbewertung:")
      .Number(entry.totalScore, 8, 1)
      .End();
  file.WriteLineEnd();
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // c of the next letters would become part of the escape.
  Line(file,
       " Auf Wiedersehen bis zum n\x84"
       "chsten Jahr");
  Line(file, "            Eure VQTN");
  file.WriteLineEnd();
  ReportFooter(file);
  file.CloseTextFile();
}

}  // namespace q7r
