/*
 * Checks the score sheet of one participant, line by line and byte by byte. A test fills the
 * fixture's CompetitionData, Write passes it to WriteScoreSheet for participant 4, and the bytes
 * are read back from the FakePlatform and split into 58 lines. The sheet works out the build
 * points of an item from its coefficient and marks, but takes the build and flight scores from the
 * participant's entry, so the tests set those by hand.
 */
#include "reports/score_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using testing::Exact;
using testing::Number;

// The two footer lines after the program's name, shared with the results list.
constexpr const char* kAuthorsLine = " --- Q7R-B Entwicklerteam, freie Software ---";
constexpr const char* kSourceLine = " --- Quelltext und Anleitung liegen dem Programm bei ---";

using q7r::testing::Lines;

// Starts each test with a clock, a date label and two rounds. GoogleTest builds a new fixture for
// each TEST_F, so nothing carries over from one test to the next, but within a test data and
// status keep what earlier calls left in them.
class ScoreSheetTest : public ::testing::Test {
 protected:
  ScoreSheetTest() {
    data.clock = RunClock{2000, 3, 5, 14, 5, 9};
    data.info.dateLabel.Assign("Datum ");
    data.settings.roundCount = 2;
  }

  // Writes the sheet of participant 4 and gives the file's bytes.
  std::string Write() {
    OutputTextFile file(platform, status);
    WriteScoreSheet(file, data, 4, "TEILN_04.out");
    // The returned string is copied before file is destroyed, so WriteScoreSheet itself must have
    // delivered all bytes. at() throws if the sheet was never created, and gives an empty string
    // if it was created without text.
    return platform.files.at("TEILN_04.out");
  }
  // Writes the sheet anew on each call, so a change to data made just before shows up. The number
  // counts from 1: Line(27) reads element 26.
  std::string Line(int number) {
    const std::vector<std::string> lines = Lines(Write());
    // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is reported
    // here and the test goes on; at() then throws if the line does not exist.
    EXPECT_EQ(lines.size(), 58U);
    return lines.at(static_cast<std::size_t>(number - 1));
  }
  // The 4 must match the participant number in Write, otherwise the tests would fill an entry that
  // the sheet does not show.
  ParticipantEntry& entry() { return data.participants[4]; }

  FakePlatform platform;
  IoStatus status;
  CompetitionData data;
};

TEST_F(ScoreSheetTest, WholeSheet) {
  data.info.titleLines[1].Assign("Modellflugtag 2000");
  data.info.titleLines[2].Assign("Semi-Scale");
  entry().name.Assign("Erika Mustermann");
  entry().club.Assign("MFV Beispiel");
  entry().startNumber = 7;
  entry().model.Assign("Piper J-3 Cub");
  entry().channel = 61;
  entry().noise = 78;

  // The third judge gave no build marks: the build factor 1.5 applies.
  const char* buildLabels[] = {"Genauigkeit",
                               "Rumpf",
                               "Tragwerk",
                               "Leitwerk",
                               "Fahrwerk",
                               ("Oberfl\x84"
                                "che"),
                               "Detailtreue",
                               "Gesamteindruck"};
  // Coefficients print without decimals, so 2.5 shows as 3, but the points use the stored value:
  // 2.5 * (7 + 8 + 0) = 37.5.
  const Number buildCoefficients[] = {"2.5", 2, 1, 1, "1.5", 1, 3, 2};
  const Number buildMarks[8][3] = {{7, 8, 0},     {"6.5", 7, 0}, {8, 8, 0},      {"5.5", 6, 0},
                                   {7, "7.5", 0}, {9, "8.5", 0}, {6, "6.25", 0}, {8, 7, 0}};
  for (int item = 1; item <= kBuildItems; ++item) {
    const auto i = static_cast<std::size_t>(item - 1);
    // The sixth label is written as two literals because a hex escape takes in every hex digit
    // after it: in one piece, the c of "che" would become part of \x84.
    data.labels.buildItemLabels[item].Assign(buildLabels[i]);
    data.coefficients.buildCoefficients[item] = S(buildCoefficients[i]);
    for (int judge = 1; judge <= kJudges; ++judge) {
      // Each row of buildMarks lists the three judges of one item, while the data is indexed by
      // judge first and counts judges and items from 1.
      data.marks.buildMarks[judge][item] = S(buildMarks[i][judge - 1]);
    }
  }
  data.coefficients.buildFactor = S("1.5");
  // The exact points 37.5 + 27 + 16 + 11.5 + 21.75 + 17.5 + 36.75 + 30 make 198. The printed
  // column adds up to 198.1, because 21.75 and 36.75 show as 21.8 and 36.8.
  entry().buildScoreUnscaled = S(198);
  entry().buildScore = S(297);

  const char* flightLabels[] = {"Start",
                                "Steigflug",
                                "Kreis links",
                                "Kreis rechts",
                                "Acht",
                                "Looping",
                                "Rolle",
                                "Turn",
                                "Sonderfigur 1",
                                "Sonderfigur 2",
                                "Landeanflug",
                                "Landung",
                                "Realismus im Flug"};
  const Number flightCoefficients[] = {1, 2, 1, 1, 2, 2, 2, 3, 1, 1, 2, 3, 2};
  // [item][round][judge]; round 3 was flown only in part.
  const Number flightMarks[13][3][3] = {
      {{7, "7.5", 8}, {8, 8, "8.5"}, {9, "9.5", 10}},
      {{6, "6.5", 6}, {7, 7, "7.5"}, {0, 0, 0}},
      {{5, "5.5", 6}, {6, 6, 6}, {0, 0, 0}},
      {{6, 6, "6.5"}, {"6.5", 7, "6.5"}, {0, 0, 0}},
      {{7, "6.5", 7}, {"7.5", 7, 7}, {0, 0, 0}},
      {{8, 8, "7.5"}, {"8.5", 8, 8}, {0, 0, 0}},
      {{5, "4.5", 5}, {6, "5.5", 6}, {0, 0, 0}},
      {{7, 7, 7}, {"7.5", "7.5", 8}, {0, 0, 0}},
      {{6, "6.5", 7}, {0, 0, 0}, {0, 0, 0}},
      {{8, "7.5", 8}, {7, 7, "7.5"}, {0, 0, 0}},
      {{"6.5", 6, 6}, {7, "7.5", 7}, {0, 0, 0}},
      {{5, "5.5", 5}, {8, "8.5", 8}, {0, 0, 0}},
      {{7, 7, "7.5"}, {"7.5", 8, "7.5"}, {-1, 0, "0.25"}},
  };
  for (int item = 1; item <= kFlightItems; ++item) {
    const auto i = static_cast<std::size_t>(item - 1);
    data.labels.flightItemLabels[item].Assign(flightLabels[i]);
    data.coefficients.flightCoefficients[item] = S(flightCoefficients[i]);
    for (int round = 1; round <= kRounds; ++round) {
      for (int judge = 1; judge <= kJudges; ++judge) {
        // Each row of flightMarks holds one item's nine marks in print order; the indices are
        // turned round here to [round][judge][item], all counted from 1.
        data.marks.flightMarks[round][judge][item] =
            S(flightMarks[i][static_cast<std::size_t>(round - 1)][judge - 1]);
      }
    }
  }
  data.coefficients.flightFactor = S("0.5");
  entry().flightRoundSum[1] = S(444);
  entry().flightRoundSum[2] = S("485.5");
  // The first item gives 1 * (9 + 9.5 + 10) = 28.5 and the last 2 * (-1 + 0 + 0.25) = -1.5,
  // together 27.
  entry().flightRoundSum[3] = S(27);
  entry().flightScore = S("242.75");  // the better round of two, 485.5 * 0.5
  entry().totalScore = S("539.75");

  const std::vector<std::string> expected = {
      "",
      std::string(28, ' ') + "Modellflugtag 2000",  // (75 - 18) div 2 blanks
      std::string(32, ' ') + "Semi-Scale",
      "",
      " Datum   5. 3.2000  14: 5: 9 Uhr",
      "",
      " Name:     Erika Mustermann",
      " Verein:   MFV Beispiel",
      " Start-Nr:  7",
      " Modell:   Piper J-3 Cub",
      " Kanal:      61",
      " Ger\x84usch: 78",
      "",
      " 1. Baubewertung",
      std::string(26, ' ') + " Koeff.      Note         Pkte",
      "        Punktrichter               1     2     3",
      std::string(74, '-'),
      // label (20), coefficient (11, 0), three marks (6, 1), points (7, 1)
      "         Genauigkeit          3   7.0   8.0   0.0   37.5",
      "               Rumpf          2   6.5   7.0   0.0   27.0",
      "            Tragwerk          1   8.0   8.0   0.0   16.0",
      "            Leitwerk          1   5.5   6.0   0.0   11.5",
      "            Fahrwerk          2   7.0   7.5   0.0   21.8",
      ("          Oberfl\x84"
       "che          1   9.0   8.5   0.0   17.5"),
      "         Detailtreue          3   6.0   6.3   0.0   36.8",
      "      Gesamteindruck          2   8.0   7.0   0.0   30.0",
      std::string(74, '-'),
      " Summe" + std::string(44, ' ') + " 198.0" + " *" + "  1.500" + " =" + " 297.0",
      "",
      " 2. Flugbewertung",
      std::string(35, ' ') + "1.Durchgang    2.Durchgang    3.Durchgang",
      std::string(26, ' ') + " Koeff.      Note           Note           Note",
      "        Punktrichter               1    2    3    1    2    3    1    2    3",
      std::string(77, '-'),
      // label (20), coefficient (11, 0), a blank, nine marks (5, 1)
      "               Start          1   7.0  7.5  8.0  8.0  8.0  8.5  9.0  9.5 10.0",
      "           Steigflug          2   6.0  6.5  6.0  7.0  7.0  7.5  0.0  0.0  0.0",
      "         Kreis links          1   5.0  5.5  6.0  6.0  6.0  6.0  0.0  0.0  0.0",
      "        Kreis rechts          1   6.0  6.0  6.5  6.5  7.0  6.5  0.0  0.0  0.0",
      "                Acht          2   7.0  6.5  7.0  7.5  7.0  7.0  0.0  0.0  0.0",
      "             Looping          2   8.0  8.0  7.5  8.5  8.0  8.0  0.0  0.0  0.0",
      "               Rolle          2   5.0  4.5  5.0  6.0  5.5  6.0  0.0  0.0  0.0",
      "                Turn          3   7.0  7.0  7.0  7.5  7.5  8.0  0.0  0.0  0.0",
      "       Sonderfigur 1          1   6.0  6.5  7.0  0.0  0.0  0.0  0.0  0.0  0.0",
      "       Sonderfigur 2          1   8.0  7.5  8.0  7.0  7.0  7.5  0.0  0.0  0.0",
      "         Landeanflug          2   6.5  6.0  6.0  7.0  7.5  7.0  0.0  0.0  0.0",
      "             Landung          3   5.0  5.5  5.0  8.0  8.5  8.0  0.0  0.0  0.0",
      "   Realismus im Flug          2   7.0  7.0  7.5  7.5  8.0  7.5 -1.0  0.0  0.3",
      std::string(77, '-'),
      ("              Summe:            "
       "          444.0"
       "          485.5"
       "           27.0"),
      " Flugwertung aus 2 Durchg\x84ngen * 0.5000:  242.8",
      "",
      " Gesamtpunktzahl aus Bau- und Flugbewertung:   539.8",
      "",
      (" Auf Wiedersehen bis zum n\x84"
       "chsten Jahr"),
      "            Eure VQTN",
      "",
      " --- Datenauswerteprogramm Q7R-B ---",
      kAuthorsLine,
      kSourceLine,
  };
  const std::string written = Write();
  std::string text;
  for (const std::string& line : expected) text += line + "\r\n";
  EXPECT_EQ(written, text);

  // The widths the layout promises, measured on the sheet as written.
  const std::vector<std::string> lines = Lines(written);
  ASSERT_EQ(lines.size(), 58U);
  // Build rows take 20 + 11 + 3 * 6 + 7 = 56 characters; flight rows, with one blank before the
  // marks, take 20 + 11 + 1 + 9 * 5 = 77. The labels and numbers used here have to fit their
  // fields, since a wider one lengthens its row.
  for (std::size_t line = 18; line <= 25; ++line) EXPECT_EQ(lines[line - 1].size(), 56U) << line;
  for (std::size_t line = 34; line <= 46; ++line) EXPECT_EQ(lines[line - 1].size(), 77U) << line;
  EXPECT_EQ(lines[15 - 1].size(), 56U);
  EXPECT_EQ(lines[27 - 1].size(), 73U);
  EXPECT_EQ(lines[32 - 1].size(), 76U);
  // 32 characters of label, then three sums of 15 each, the width of three marks of 5, so a sum
  // ends under the third mark of its round.
  EXPECT_EQ(lines[48 - 1].size(), 77U);
  EXPECT_EQ(status.TakeFailure(), 0);
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST_F(ScoreSheetTest, FooterLinesAreTheProjectsOwn) {
  const std::vector<std::string> lines = Lines(Write());
  ASSERT_EQ(lines.size(), 58U);
  EXPECT_EQ(lines[56], kAuthorsLine);
  EXPECT_EQ(lines[57], kSourceLine);
  // The frame is checked apart from the constants, because comparing with the constants alone
  // would accept a constant that lost its dashes.
  for (const std::string& line : {lines[56], lines[57]}) {
    EXPECT_EQ(line.substr(0, 5), " --- ");
    EXPECT_EQ(line.substr(line.size() - 4), " ---");
  }
}

TEST_F(ScoreSheetTest, ItemLabelsRightAlignedInTwentyAndNeverCut) {
  data.labels.buildItemLabels[1].Assign("Bauausfuehrung Rumpfmitte");  // 25 characters
  data.labels.buildItemLabels[2].Assign("");
  data.labels.buildItemLabels[3].Assign("Exakt zwanzig Zeiche");  // 20 characters
  data.labels.flightItemLabels[13].Assign("Gesamteindruck des Fluges");
  data.coefficients.buildCoefficients[1] = S(1);
  data.marks.buildMarks[1][1] = S(4);
  const std::vector<std::string> lines = Lines(Write());
  ASSERT_EQ(lines.size(), 58U);
  // The 25-character label lengthens the row from 56 to 61 and shifts the columns after it; no
  // other field gives way.
  EXPECT_EQ(lines[18 - 1], "Bauausfuehrung Rumpfmitte          1   4.0   0.0   0.0    4.0");
  EXPECT_EQ(lines[19 - 1], std::string(20, ' ') + "          0   0.0   0.0   0.0    0.0");
  EXPECT_EQ(lines[20 - 1], "Exakt zwanzig Zeiche          0   0.0   0.0   0.0    0.0");
  EXPECT_EQ(lines[46 - 1],
            "Gesamteindruck des Fluges          0   0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0  0.0");
}

TEST_F(ScoreSheetTest, ParticipantDataLines) {
  struct Case {
    // Start number and noise are right-aligned in 2 characters, the channel in 4. Longer numbers
    // are written in full and lengthen the line, such as 100 after "Start-Nr:" or 12345 after
    // "Kanal:".
    std::int16_t startNumber, channel, noise;
    const char* startLine;
    const char* channelLine;
    const char* noiseLine;
  } cases[] = {
      {100, -5, 0, " Start-Nr: 100", " Kanal:      -5", " Ger\x84usch:  0"},
      {-3, -1234, -12, " Start-Nr: -3", " Kanal:    -1234", " Ger\x84usch: -12"},
      {0, 12345, 105, " Start-Nr:  0", " Kanal:    12345", " Ger\x84usch: 105"},
  };
  for (const Case& c : cases) {
    entry().startNumber = c.startNumber;
    entry().channel = c.channel;
    entry().noise = c.noise;
    const std::vector<std::string> lines = Lines(Write());
    ASSERT_EQ(lines.size(), 58U);
    EXPECT_EQ(lines[9 - 1], c.startLine);
    EXPECT_EQ(lines[11 - 1], c.channelLine);
    EXPECT_EQ(lines[12 - 1], c.noiseLine);
  }
  // Empty texts leave the line label alone, with its blanks.
  const std::vector<std::string> lines = Lines(Write());
  EXPECT_EQ(lines[7 - 1], " Name:     ");
  EXPECT_EQ(lines[8 - 1], " Verein:   ");
  EXPECT_EQ(lines[10 - 1], " Modell:   ");
  // Texts from the files are written byte for byte.
  entry().name.Assign("J\x94rg M\x81ller");
  EXPECT_EQ(Line(7), " Name:     J\x94rg M\x81ller");
}

// The factor is printed when the stored buildScoreUnscaled and buildScore differ, whatever the
// factor's own value: 1.5 stays hidden with 88.5 on both sides, and so does 2 when both are 0.
TEST_F(ScoreSheetTest, FactorShownOnlyWhereItChangedTheBuildScore) {
  const std::string sum = " Summe" + std::string(44, ' ');
  struct Case {
    const char* what;
    Number factor, unscaled, score;
    std::string line;
  } cases[] = {
      {"factor 0.5 on 100", "0.5", 100, 50, sum + " 100.0 *  0.500 =  50.0"},
      {"third judge gave marks", "1.5", "88.5", "88.5", sum + "  88.5"},
      {"factor 1", 1, 144, 144, sum + " 144.0"},
      {"build score 0", 2, 0, 0, sum + "   0.0"},
      // Stored values that print alike but differ still show the factor.
      {"factor changes the last bit only", Exact((std::int64_t{1} << 39) + 1, -39), 100,
       Exact((std::int64_t{100} << 32) + 1, -32), sum + " 100.0 *  1.000 = 100.0"},
      {"negative factor", "-0.25", "1234.5", "-308.625", sum + "1234.5 * -0.250 =-308.6"},
  };
  for (const Case& c : cases) {
    // In the last-bit case, 100 * (1 + 2^-39) exceeds 100 by 100 / 64 = 1.5625 units of 2^-33, the
    // last place of a 40-bit Score near 100. That rounds to 2 units, hence the score 100 + 2^-32.
    data.coefficients.buildFactor = S(c.factor);
    entry().buildScoreUnscaled = S(c.unscaled);
    entry().buildScore = S(c.score);
    const std::string line = Line(27);
    EXPECT_EQ(line, c.line) << c.what;
    // A shown factor makes the line 73 wide, the score alone 56.
    EXPECT_EQ(line.size(), line.find('*') == std::string::npos ? 56U : 73U) << c.what;
  }
}

// A count of 1 is written in words and in the singular; 0, 2 and 3 are written as numbers with the
// plural.
TEST_F(ScoreSheetTest, FlightScoreLineByRoundCount) {
  data.coefficients.flightFactor = S("0.5");
  entry().flightScore = S(21);
  const struct {
    std::int16_t roundCount;
    const char* line;
  } cases[] = {
      {0, " Flugwertung aus 0 Durchg\x84ngen * 0.5000:   21.0"},
      {1, " Flugwertung aus einem Durchgang * 0.5000:   21.0"},
      {2, " Flugwertung aus 2 Durchg\x84ngen * 0.5000:   21.0"},
      {3, " Flugwertung aus 3 Durchg\x84ngen * 0.5000:   21.0"},
  };
  for (const auto& c : cases) {
    data.settings.roundCount = c.roundCount;
    EXPECT_EQ(Line(49), c.line) << c.roundCount;
  }
  data.settings.roundCount = 1;
  data.coefficients.flightFactor = S("1.03125");
  entry().flightScore = S("-1234.5");
  // 1.03125 is a tie at four decimals and goes up to 1.0313. The score needs 7 characters in a
  // field of 6, so the line grows by one.
  EXPECT_EQ(Line(49), " Flugwertung aus einem Durchgang * 1.0313: -1234.5");
}

TEST_F(ScoreSheetTest, FlightOnlyBuildTableShowsZeroPointsWithTheirSign) {
  // Build coefficients were set to 0; the marks are shown as read, and an
  // item whose marks sum below 0 has the points 0 * negative = -0.0.
  data.marks.buildMarks[1][1] = S(-1);
  data.marks.buildMarks[2][1] = S(-2);
  data.marks.buildMarks[1][2] = S(7);
  data.marks.buildMarks[3][2] = S("-7.5");
  data.marks.buildMarks[1][3] = S(5);
  data.marks.buildMarks[3][3] = S(-5);  // sums to +0
  data.coefficients.buildFactor = S("1.5");
  const std::vector<std::string> lines = Lines(Write());
  ASSERT_EQ(lines.size(), 58U);
  const std::string blankLabel(20, ' ');
  EXPECT_EQ(lines[18 - 1], blankLabel + "          0  -1.0  -2.0   0.0   -0.0");
  EXPECT_EQ(lines[19 - 1], blankLabel + "          0   7.0   0.0  -7.5   -0.0");
  EXPECT_EQ(lines[20 - 1], blankLabel + "          0   5.0   0.0  -5.0    0.0");
  EXPECT_EQ(lines[21 - 1], blankLabel + "          0   0.0   0.0   0.0    0.0");
  // Both build scores of the entry are still 0, so the factor 1.5 is not shown and the line
  // carries no sign, whatever the item points say.
  EXPECT_EQ(lines[27 - 1], " Summe" + std::string(44, ' ') + "   0.0");
}

TEST_F(ScoreSheetTest, BuildOnlyFlightTableShowsMarksAsRead) {
  data.marks.flightMarks[1][1][1] = S(8);
  // Round and judge pick the column 3 * (round - 1) + judge: round 2, judge 2 lands in the fifth,
  // and round 3, judge 3 in the ninth.
  data.marks.flightMarks[2][2][1] = S("-7.5");
  data.marks.flightMarks[3][3][1] = S("9.96875");
  data.coefficients.flightFactor = S(1);
  const std::vector<std::string> lines = Lines(Write());
  ASSERT_EQ(lines.size(), 58U);
  EXPECT_EQ(lines[34 - 1],
            std::string(20, ' ') + "          0   8.0  0.0  0.0  0.0 -7.5  0.0  0.0  0.0 10.0");
  EXPECT_EQ(lines[48 - 1],
            "              Summe:            "
            "            0.0"
            "            0.0"
            "            0.0");
  EXPECT_EQ(lines[49 - 1], " Flugwertung aus 2 Durchg\x84ngen * 1.0000:    0.0");
}

TEST_F(ScoreSheetTest, PendingFailureLeavesTheSheetEmpty) {
  status.Fail(io_code::kInvalidNumber);
  // The file exists but is empty: at() in Write finds it, so it was created, yet the pending
  // failure kept every line out.
  EXPECT_EQ(Write(), "");
  // The earlier failure has to be taken before the second half, where a different code is
  // expected.
  EXPECT_EQ(status.TakeFailure(), io_code::kInvalidNumber);
  // A sheet that cannot be created: nothing is written, and the close that
  // ends it leaves 103 pending for the walk to find.
  platform.FailCall(1, FakePlatform::Step::kCreate);
  OutputTextFile file(platform, status);
  WriteScoreSheet(file, data, 4, "TEILN_05.out");
  EXPECT_EQ(platform.files.count("TEILN_05.out"), 0U);
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
}

}  // namespace
}  // namespace q7r
