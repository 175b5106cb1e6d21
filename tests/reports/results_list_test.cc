/*
 * Checks the results list by filling a competition in memory, having it written to a fake platform
 * and comparing the text of Ergebnis.txt with expected lines. Each test sets up its data in the
 * fixture's shared state, then calls the fixture's write helper, which also checks that no file
 * stays open. Most comparisons go through a joiner that adds the CR LF line ends, so expectations
 * stay lists of plain lines. The cases cover place order and column layout, the line naming the
 * scoring mode, an empty competition, numbers that fill their columns, and a failure pending
 * before the list is begun.
 */
#include "reports/results_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using testing::Exact;
using testing::Number;

const std::string kHead =
    " Pl  Nr  Name               Verein       Modell          Bau    Flug   Gesamt";
// One character longer than the table head, which has 77.
const std::string kRule(78, '-');
const std::vector<std::string> kFooter = {
    " --- Datenauswerteprogramm Q7R-B ---",
    " --- Q7R-B Entwicklerteam, freie Software ---",
    " --- Quelltext und Anleitung liegen dem Programm bei ---",
};

// The last line gets its CR LF too, so a joined prefix ends exactly on a line boundary and an
// empty string stands for a blank line.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class ResultsListTest : public ::testing::Test {
 protected:
  // Single-digit clock values show the blank padding in the date line. Tests that leave the
  // settings alone run with both judgings on and three rounds.
  ResultsListTest() {
    data.clock = RunClock{2000, 3, 5, 14, 5, 9};
    data.settings.judgeBuild = true;
    data.settings.judgeFlight = true;
    data.settings.roundCount = 3;
  }

  // Nothing is calculated here: place and total are taken as given, so a test must pass a
  // consistent set itself. Entries are filled from index 1, and a count of 3 lists entries 1 to 3.
  void SetParticipant(int q, std::int16_t place, std::int16_t startNumber, const char* name,
                      const char* club, const char* model, Number unscaled, Number build,
                      Number flight, Number total) {
    ParticipantEntry& entry = data.participants[q];
    entry.place = place;
    entry.startNumber = startNumber;
    entry.name.Assign(name);
    entry.club.Assign(club);
    entry.model.Assign(model);
    // This value feeds the build column, while the factored one below is the share contained in
    // the total.
    entry.buildScoreUnscaled = S(unscaled);
    entry.buildScore = S(build);
    entry.flightScore = S(flight);
    entry.totalScore = S(total);
  }

  std::string Write(std::int16_t participantCount) {
    OutputTextFile file(platform, status);
    WriteResultsList(file, data, participantCount);
    // Checked while the file object is still alive, so its destructor cannot be what closed the
    // file.
    EXPECT_EQ(platform.openFiles(), 0);
    // at() throws if the list was never created; operator[] would insert an empty text and pass
    // for an empty list.
    return platform.files.at("Ergebnis.txt");
  }

  FakePlatform platform;
  IoStatus status;
  CompetitionData data;
};

TEST_F(ResultsListTest, RowsInPlaceOrder) {
  data.info.titleLines[1].Assign("Modellflugtag 2000");
  data.info.titleLines[2].Assign("Semi-Scale");
  data.info.dateLabel.Assign("Datum ");
  SetParticipant(1, 3, 12, "Hans Meier", "MFC Nord", "Fieseler Storch", "150.25", "150.25", "210.5",
                 "360.75");
  // The third judge gave no build marks: 198 factored to 297 is in the total,
  // the build column shows 198.
  SetParticipant(2, 1, 3, "Karl-Heinz Sch\x94nberger", "Luftsportverein Ost",
                 "B\x81"
                 "cker Jungmann",
                 198, 297, "242.75", "539.75");
  // A start number of four digits shifts the rest of its row.
  SetParticipant(3, 2, 1000, "Anna Schulz", "", "Spitfire", "412.5", "412.5", "-12.5", 400);
  // Beyond the participant count: never listed.
  SetParticipant(4, 1, 4, "Nicht gewertet", "", "", 1, 1, 1, 1);

  // Scores show one decimal with halves rounded up here: 242.75 becomes 242.8 and 150.25 becomes
  // 150.3. Titles are centred on 74 columns, so 18 characters get (74 - 18) / 2 = 28 blanks.
  const std::vector<std::string> expected = {
      "",
      std::string(28, ' ') + "Modellflugtag 2000",
      std::string(32, ' ') + "Semi-Scale",
      "",
      " Datum   5. 3.2000  14: 5: 9 Uhr",
      "",
      " Gesamtwertung nach 3 Flugdurchg\x84ngen !",
      "",
      kHead,
      kRule,
      // place, start number, name (18), club (12), model (14), build, flight, total
      ("  1.  3 Karl-Heinz Sch\x94nbe Luftsportver B\x81"
       "cker Jungman   198.0  242.8   539.8"),
      "  2.1000 Anna Schulz                     Spitfire         412.5  -12.5   400.0",
      "  3. 12 Hans Meier         MFC Nord     Fieseler Storc   150.3  210.5   360.8",
      "",
      kFooter[0],
      kFooter[1],
      kFooter[2],
  };
  EXPECT_EQ(kHead.size(), 77U);
  EXPECT_EQ(expected[10].size(), 77U);
  // One more than the row above, because 1000 overruns its three-character field by one.
  EXPECT_EQ(expected[11].size(), 78U);
  EXPECT_EQ(Write(3), Join(expected));
  EXPECT_EQ(status.TakeFailure(), 0);
}

// The singular appears for exactly one round, and zero takes the plural. Without flight judging
// the round count has no effect on the text.
TEST_F(ResultsListTest, ModeBlock) {
  struct Case {
    bool judgeBuild, judgeFlight;
    std::int16_t roundCount;
    std::vector<std::string> lines;  // from line 7 up to the table head
  } cases[] = {
      {true, true, 0, {" Gesamtwertung nach 0 Flugdurchg\x84ngen !", "", kHead}},
      {true, true, 1, {" Gesamtwertung nach 1 Flugdurchgang !", "", kHead}},
      {true, true, 2, {" Gesamtwertung nach 2 Flugdurchg\x84ngen !", "", kHead}},
      {true, false, 1, {" Nur Baubewertung !", "", "", kHead}},
      {true, false, 3, {" Nur Baubewertung !", "", "", kHead}},
      {false, true, 1, {" Nur Flugbewertung nach 1 Flugdurchgang !", "", kHead}},
      {false, true, 3, {" Nur Flugbewertung nach 3 Flugdurchg\x84ngen !", "", kHead}},
      {false, true, 0, {" Nur Flugbewertung nach 0 Flugdurchg\x84ngen !", "", kHead}},
      // No mode line: the header's empty last line and two more.
      {false, false, 2, {"", "", kHead}},
  };
  for (const Case& c : cases) {
    data.settings.judgeBuild = c.judgeBuild;
    data.settings.judgeFlight = c.judgeFlight;
    data.settings.roundCount = c.roundCount;
    // The header of a run in which no info file was read, then the block.
    std::vector<std::string> lines = {
        "", std::string(37, ' '), std::string(37, ' '), "", "   5. 3.2000  14: 5: 9 Uhr", "",
    };
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back(kRule);
    // Only the beginning is compared, up to the rule; what follows the rule is checked in the
    // other tests.
    EXPECT_EQ(Write(0).substr(0, Join(lines).size()), Join(lines))
        << c.judgeBuild << c.judgeFlight << c.roundCount;
  }
}

// The filled entry must not appear with a count of 0, yet the blank line between rule and footer
// remains.
TEST_F(ResultsListTest, NoParticipants) {
  // No info file was read: empty titles and date label.
  SetParticipant(1, 1, 1, "Nicht gewertet", "", "", 1, 1, 1, 1);
  data.settings.judgeBuild = false;
  data.settings.roundCount = 1;
  const std::vector<std::string> expected = {
      "",
      std::string(37, ' '),
      std::string(37, ' '),
      "",
      "   5. 3.2000  14: 5: 9 Uhr",
      "",
      " Nur Flugbewertung nach 1 Flugdurchgang !",
      "",
      kHead,
      kRule,
      "",
      kFooter[0],
      kFooter[1],
      kFooter[2],
  };
  EXPECT_EQ(Write(0), Join(expected));
}

// Each score takes up its column to the last character, so the three run together without a blank.
// Build is 0 here, so -1234.5 can only come from the unscaled score.
TEST_F(ResultsListTest, NumbersWiderThanTheirFieldsAreWrittenWhole) {
  SetParticipant(1, 1, -12, "", "", "", "-1234.5", 0, "12345.25", "111110.75");
  const std::string text = Write(1);
  EXPECT_NE(text.find("\r\n  1.-12 " + std::string(18 + 1 + 12 + 1 + 14 + 1, ' ') + "-1234.5" +
                      "12345.3" + "111110.8" + "\r\n"),
            std::string::npos);
}

// The earlier list must not survive as if it were current: the file is emptied, nothing is
// written, and the failure is still there to be taken afterwards.
TEST_F(ResultsListTest, PendingFailureLeavesTheListEmpty) {
  SetParticipant(1, 1, 1, "Hans Meier", "", "", 1, 1, 1, 1);
  status.Fail(io_code::kDiskFull);
  platform.files["Ergebnis.txt"] = "list of an earlier run";
  EXPECT_EQ(Write(1), "");
  EXPECT_EQ(status.TakeFailure(), io_code::kDiskFull);
}

}  // namespace
}  // namespace q7r
