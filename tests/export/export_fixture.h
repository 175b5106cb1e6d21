// A small competition made by hand for the export tests: three
// participants whose texts hold code page 437 letters and the characters
// that CSV and HTML give a meaning, and scores that reach the number
// formats' edges (a factored build score, a negative round, the exponent
// form).
#ifndef Q7R_TESTS_EXPORT_EXPORT_FIXTURE_H_
#define Q7R_TESTS_EXPORT_EXPORT_FIXTURE_H_

#include <memory>

#include "model/competition_data.h"
#include "model/participant_marks.h"
#include "numeric/score.h"
#include "support/scores.h"

namespace q7r {

using q7r::testing::S;

struct ExportFixture {
  std::unique_ptr<CompetitionData> data = std::make_unique<CompetitionData>();
  std::unique_ptr<MarksTable> marks = std::make_unique<MarksTable>();

  ExportFixture() {
    CompetitionData& d = *data;
    d.settings = {true, true, 3};
    d.clock = {2025, 6, 14, 9, 5, 3};
    d.info.titleLines[1].Assign(" Gro\xE1\x65r Preis & <Pokal>");
    d.info.titleLines[2].Assign("Flugplatz M\x94hren");
    d.info.dateLabel.Assign("Datum ");
    d.participantCount = 3;
    for (int i = 1; i <= kBuildItems; ++i) d.coefficients.buildCoefficients[i] = S(i);
    for (int i = 1; i <= kFlightItems; ++i) d.coefficients.flightCoefficients[i] = S(1);
    d.coefficients.buildFactor = S("1.5");
    d.coefficients.flightFactor = S("0.5");

    ParticipantEntry& a = d.participants[1];
    a.name.Assign(" J\x94rg \"Joe\" Gro\xE1");
    a.club.Assign(" MFC Nord; S\x81\x64");
    a.model.Assign(" Ka, 8\t");
    a.startNumber = 7;
    a.channel = 35;
    a.noise = 80;
    a.place = 2;
    a.buildScoreUnscaled = S("789.5");
    a.buildScore = S("1184.25");
    a.flightRoundSum[1] = S("-6.5");
    a.flightRoundScore[1] = S("-3.25");
    a.flightRoundSum[2] = S(200);
    a.flightRoundScore[2] = S(100);
    a.flightScore = S("48.375");
    a.totalScore = S("1232.625");

    ParticipantEntry& b = d.participants[2];
    b.name.Assign(" <Anna> & 'Bo'");
    b.club.Assign(" \x8E\x99\x9A");
    b.model.Assign("");
    b.startNumber = -1;
    b.channel = 1000;
    b.place = 3;
    b.buildScoreUnscaled = S("0.05");
    b.buildScore = S("0.05");
    b.totalScore = S("0.05");

    ParticipantEntry& c = d.participants[3];
    c.name.Assign(" Zoe");
    c.place = 1;
    c.totalScore = S(testing::Exact(1, 120));
    c.flightScore = S(testing::Exact(1, 120));
    c.flightRoundScore[3] = S(testing::Exact(1, 120));

    // Participant 1's sheet: a negative mark sum on a 0 coefficient gives
    // points of -0.0; participant 2's judge 3 gave marks, so no factor.
    d.coefficients.buildCoefficients[8] = S(0);
    (*marks)[1].marks.buildMarks[1][8] = S(-1);
    for (int i = 1; i <= kBuildItems; ++i) {
      (*marks)[1].labels.buildItemLabels[i].Assign(" Baupunkt \x84 " + std::to_string(i));
      (*marks)[1].marks.buildMarks[2][i] = S("7.5");
      (*marks)[2].marks.buildMarks[3][i] = S(1);
    }
    for (int i = 1; i <= kFlightItems; ++i) {
      (*marks)[1].labels.flightItemLabels[i].Assign("Figur " + std::to_string(i));
      (*marks)[1].marks.flightMarks[2][3][i] = S("6.25");
    }
  }
};

}  // namespace q7r

#endif  // Q7R_TESTS_EXPORT_EXPORT_FIXTURE_H_
