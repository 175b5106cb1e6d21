/*
 * Runs RunControl against a FakePlatform and checks what reaches the console, the error stream and
 * the files, which files are opened and created in which order, and the exit status. A test places
 * the input files, may make a numbered create, write or close fail, starts the run and compares
 * what the platform recorded. The usual scores come from kCoefficients and Pilot, so a change to
 * either shifts the expected lines of many tests. The failure tests rest on one rule: a failed
 * output stays pending until the next participant file is opened, which ends the walk, or else it
 * leaves the following lists empty.
 */
#include "app/run_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/participant_text.h"

namespace q7r {
namespace {

using q7r::testing::Lines;
using q7r::testing::ParticipantText;
using q7r::testing::WithCrLf;

// The banner comes first on the console once the first argument is accepted; a run that ends in
// the usage text leaves it out.
const std::string kBanner =
    "---------- Datenauswerteprogramm Q7R-B  V1.00 ----------\n"
    "-------------- (c) Q7R-B Entwicklerteam 2026 -----------\n";
// Expected for a faulty koeff.dat as well as for a missing one; the error stream does not tell the
// two apart either.
const std::string kNoCoefficients = " Koeffizientendatei existiert nicht !\n";
// The leading blank matters: after a faulty participant file this text continues the same console
// line, giving "Dateien fehlerhaft Endergebnisse im File Ergebnis.txt !".
const std::string kResultsDone = " Endergebnisse im File Ergebnis.txt !\n";
const std::string kStartListDone = " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";
// The error stream's lines.
const std::string kCheckHint = "; q7r-check erkl\xC3\xA4rt, was daran falsch ist\n";
// Follows the name of a list that was created but got no content because an earlier failure was
// still pending.
const std::string kLeftEmpty =
    " blieb leer: ein fr\xC3\xBCherer Fehler verhinderte das Schreiben\n";
// Follows the file name and is completed by the reason, either "Fehler 28" or the text for a full
// disk.
const std::string kNotWholly = " konnte nicht vollst\xC3\xA4ndig geschrieben werden: ";

// Every build and flight coefficient 1, build factor 2, flight factor 1.
const std::string kCoefficients = WithCrLf(
    "Baukoeffizienten\n"
    "1 1 1 1 1 1 1 1\n"
    "Flugkoeffizienten\n"
    "1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "Baufaktor\n"
    "2\n"
    "Flugfaktor\n"
    "1\n");

// Every build and flight item line with the same marks. With kCoefficients
// the pilot has the build score 24 (8 items of 3 marks 1; judge 3 gave marks,
// so no factor) and the round scores 39, 78 and 0 (13 items of three marks
// 1, 2 and 0).
ParticipantText Pilot() {
  ParticipantText p;
  p.name = "Pilot";
  p.club = "MFV";
  p.startNumber = "1";
  p.model = "Hochdecker";
  p.channel = "35";
  p.noise = "80";
  p.buildHeading = {"1. Baubewertung", "-----------"};
  // The third mark keeps build factor 2 out of the score, so tests that replace these marks keep
  // the third one above 0 as well.
  p.buildMarks = " 1 1 1";
  p.flightHeading = {"2. Flugbewertung", "-----------"};
  // Three groups of three marks, one group for each round. The number of rounds counted decides
  // the flight score: one gives 39, two give the better one, 78, and three give the mean of the
  // best two, (39 + 78) / 2 = 58.5. With the build score 24 the totals are 63, 102 and 82.5.
  p.flightMarks = " 1 1 1   2 2 2   0 0 0";
  return p;
}

// Pads to two digits, so 7 gives TEILN_07.dat. Two digits end at 99, which is why the test for a
// hundredth file spells its name out.
std::string DataName(int n) {
  return std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".dat";
}
std::string SheetName(int n) {
  return std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".out";
}

// The results list rows are the lines that begin with a place number field.
int ResultRows(const std::string& list) {
  // Counts rows by position: a digit at index 2 and a dot at index 3. The date line "   5. 3.2000"
  // is not taken for a row, because its dot stands at index 4. The size test keeps the indexing
  // within short and empty lines.
  int rows = 0;
  for (const std::string& line : Lines(list)) {
    if (line.size() > 4 && line[3] == '.' && line[2] >= '0' && line[2] <= '9') ++rows;
  }
  return rows;
}

// GoogleTest builds a new fixture for each test, so files, records and planned failures do not
// carry over from one test to the next.
class RunControlTest : public ::testing::Test {
 protected:
  // Only the coefficient file is in place by default. There is no q7r_info.txt, which is why the
  // default lists have blank titles, and a test that needs participants has to add them.
  void SetUp() override { platform.files["koeff.dat"] = kCoefficients; }
  int Run(const std::vector<std::string>& arguments) { return RunControl(arguments, platform); }
  // Numbers the files from 1 without a gap, since the walk stops at the first number missing. All
  // copies have the same content, start number included, so a test that needs a different
  // participant overwrites one file afterwards.
  void AddParticipants(int count, const ParticipantText& p = Pilot()) {
    for (int n = 1; n <= count; ++n) platform.files[DataName(n)] = p.Text();
  }
  // Returns the lines between the date and the table head, each closed by "|". Empty lines
  // therefore show up in the comparison: a text followed by one empty line reads "text||".
  std::string ModeBlock() {
    // Lines 7 on, up to the table head.
    const std::vector<std::string> lines = Lines(platform.files["Ergebnis.txt"]);
    std::string block;
    for (std::size_t i = 6; i < lines.size() && lines[i].rfind(" Pl ", 0) != 0; ++i) {
      block += lines[i] + "|";
    }
    return block;
  }

  // Holds inputs and outputs together in files, next to the console and error texts and the lists
  // of names opened and created. Tests that run several cases use a separate FakePlatform for
  // each, because these records grow with a run.
  FakePlatform platform;
};

// Columns 1-12 file name, 13-27 name, 29-38 club, 40-53 model, 55-57
// channel, 59-65, 66-72, 73-79 the three scores.
const std::string kDefaultLine =
    "TEILN_01.dat Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";

TEST_F(RunControlTest, NoArgumentWritesTheUsageTextOnly) {
  const std::string usage =
      " Aufuf: Q7R <b|f|g> <n>\n"
      " b: nur Baubewertung\n"
      " f: nur Flugwertung\n"
      " g: Gesamtwertung\n"
      " n: Anzahl Flugdurchg\xC3\xA4nge\n"
      " Teilnehmerdaten in den Dateien TEIL_nn.DAT\n";
  AddParticipants(1);
  // The first argument has to be exactly one byte long. "gg" and "b3" fail on that, and so does
  // the letter \xC3\xA4, which is one character but two bytes in UTF-8. A valid second argument
  // does not help.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {""},
                                             {"", "3"},
                                             {"gb"},
                                             {"b3"},
                                             {"gg", "3"},
                                             {"\xC3\xA4", "3"},
                                             {"--help"},
                                             {"-h"},
                                             {"--version"}}) {
    // The fixture's platform is never run here, so its files serve as the untouched copy that the
    // last check compares with.
    FakePlatform fresh;
    fresh.files = platform.files;
    EXPECT_EQ(RunControl(arguments, fresh), 2);
    EXPECT_EQ(fresh.console, usage) << (arguments.empty() ? "none" : arguments[0]);
    EXPECT_EQ(fresh.errors, "");
    EXPECT_TRUE(fresh.created.empty());
    EXPECT_TRUE(fresh.opened.empty());
    EXPECT_EQ(fresh.files, platform.files);
  }
}

TEST_F(RunControlTest, ModeLetterChoosesTheJudging) {
  AddParticipants(1);
  // The build text is followed by two empty lines, the flight and total texts by one, and with
  // neither judging two empty lines stand alone. The lists hold the umlaut as the single byte
  // \x84, while the usage text on the console has it in UTF-8.
  const std::string onlyBuild = " Nur Baubewertung !|||";
  const std::string onlyFlight = " Nur Flugbewertung nach 3 Flugdurchg\x84ngen !||";
  const std::string both = " Gesamtwertung nach 3 Flugdurchg\x84ngen !||";
  const std::string neither = "||";
  // Upper and lower case letters are equal. Any other single byte tried here is accepted as a mode
  // without judging: the participant is still listed, with all scores 0, and the status is 0.
  struct Case {
    std::string mode;
    std::string scores;  // build, flight, total on the console
    std::string modeBlock;
  } cases[] = {
      {"b", "   24.0    0.0   24.0", onlyBuild},  {"B", "   24.0    0.0   24.0", onlyBuild},
      {"f", "    0.0   58.5   58.5", onlyFlight}, {"F", "    0.0   58.5   58.5", onlyFlight},
      {"g", "   24.0   58.5   82.5", both},       {"G", "   24.0   58.5   82.5", both},
      {"x", "    0.0    0.0    0.0", neither},    {"1", "    0.0    0.0    0.0", neither},
      {"\xFF", "    0.0    0.0    0.0", neither}, {"-", "    0.0    0.0    0.0", neither},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.files = platform.files;
    // Run and ModeBlock work on the fixture's platform, so it is replaced to clear console and
    // records. The copied files include the lists of the previous case, so the mode check also
    // relies on the run replacing Ergebnis.txt.
    platform = fresh;
    EXPECT_EQ(Run({c.mode, "3"}), 0);
    EXPECT_EQ(platform.console, kBanner +
                                    "TEILN_01.dat Pilot           MFV        Hochdecker     35 " +
                                    c.scores + "\n" + kResultsDone + kStartListDone)
        << c.mode;
    EXPECT_EQ(ModeBlock(), c.modeBlock) << c.mode;
  }
}

TEST_F(RunControlTest, RoundCountIsLimitedToZeroToThree) {
  AddParticipants(1);
  const std::string rounds = " Flugdurchg\x84ngen !||";
  // A missing second argument, or one that is not a single byte, counts as 0, so "10" gives 0 and
  // not 1 or 3. A single byte below "0", such as "-" or "/", gives 0 and one above "3" gives 3.
  // \xFF has to give 3, so bytes compare as unsigned. With 0 rounds the first round is still
  // scored, which gives the same 39.0 as 1 round, and only the mode text differs.
  struct Case {
    std::vector<std::string> arguments;
    std::string scores;
    std::string modeBlock;
  } cases[] = {
      {{"g"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", ""}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "0"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "10"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "-"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "/"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "\xC3\xA4"}, "   24.0   39.0   63.0", " Gesamtwertung nach 0" + rounds},
      {{"g", "1"}, "   24.0   39.0   63.0", " Gesamtwertung nach 1 Flugdurchgang !||"},
      {{"g", "2"}, "   24.0   78.0  102.0", " Gesamtwertung nach 2" + rounds},
      {{"g", "3"}, "   24.0   58.5   82.5", " Gesamtwertung nach 3" + rounds},
      {{"g", "4"}, "   24.0   58.5   82.5", " Gesamtwertung nach 3" + rounds},
      {{"g", "7"}, "   24.0   58.5   82.5", " Gesamtwertung nach 3" + rounds},
      {{"g", "z"}, "   24.0   58.5   82.5", " Gesamtwertung nach 3" + rounds},
      {{"g", "\xFF"}, "   24.0   58.5   82.5", " Gesamtwertung nach 3" + rounds},
      // A third argument is ignored.
      {{"g", "2", "1"}, "   24.0   78.0  102.0", " Gesamtwertung nach 2" + rounds},
      {{"g", "2", "x", "y"}, "   24.0   78.0  102.0", " Gesamtwertung nach 2" + rounds},
      // Swapped arguments: the digit is a mode of neither judging and the
      // letter counts as 3 rounds; every score is 0, and nothing warns.
      {{"3", "g"}, "    0.0    0.0    0.0", "||"},
  };
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.files = platform.files;
    platform = fresh;
    const std::string label = c.arguments.size() > 1 ? c.arguments[1] : "(none)";
    EXPECT_EQ(Run(c.arguments), 0);
    EXPECT_EQ(platform.console, kBanner +
                                    "TEILN_01.dat Pilot           MFV        Hochdecker     35 " +
                                    c.scores + "\n" + kResultsDone + kStartListDone)
        << label;
    EXPECT_EQ(ModeBlock(), c.modeBlock) << label;
  }
}

TEST_F(RunControlTest, MissingOrFaultyCoefficientFileEndsTheRun) {
  AddParticipants(2);
  // Both texts are faulty in the build coefficients: a decimal comma in "1,5", and a word where a
  // number is due.
  const std::string faulty[] = {
      WithCrLf("Bau\n1 1 1 1 1 1 1,5 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nB\n2\nF\n1\n"),
      // A comment behind the 7th coefficient is read as the 8th.
      WithCrLf("Bau\n1 1 1 1 1 1 1 Kommentar\n1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nB\n2\nF\n1\n"),
  };
  // Case 0 removes the file, cases 1 and 2 take faulty[0] and faulty[1]. The output has to be the
  // same in all three.
  for (int i = 0; i < 3; ++i) {
    FakePlatform fresh;
    fresh.files = platform.files;
    if (i == 0) {
      fresh.files.erase("koeff.dat");
    } else {
      fresh.files["koeff.dat"] = faulty[i - 1];
    }
    const auto before = fresh.files;
    EXPECT_EQ(RunControl({"g", "3"}, fresh), 1);
    EXPECT_EQ(fresh.console, kBanner + kNoCoefficients) << i;
    EXPECT_EQ(fresh.errors, "q7r: koeff.dat fehlt oder ist fehlerhaft" + kCheckHint) << i;
    EXPECT_TRUE(fresh.created.empty()) << i;
    // opened lists attempts, so koeff.dat appears even when it is missing. That it stands alone
    // shows that no participant file is tried once the coefficients have failed.
    EXPECT_EQ(fresh.opened, std::vector<std::string>{"koeff.dat"}) << i;
    EXPECT_EQ(fresh.files, before);
    EXPECT_EQ(fresh.openFiles(), 0);
  }
}

TEST_F(RunControlTest, FirstParticipantFileMissingGivesListsWithoutRows) {
  // A run without participants is a complete run: both lists are written with their heads, and the
  // status is 0.
  EXPECT_EQ(Run({"g", "3"}), 0);
  EXPECT_EQ(platform.errors, "");
  EXPECT_EQ(platform.console, kBanner + kResultsDone + kStartListDone);
  EXPECT_EQ(platform.created, (std::vector<std::string>{"Ergebnis.txt", "TN_Liste.txt"}));
  // No info file was read, so both title lines are 37 blanks and the date
  // line has no label.
  const std::string blanks(37, ' ');
  // The whole file is compared, so this also fixes the layout of the date: day, month, minute and
  // second are filled with a blank to two columns, as in " 5. 3.2000  14: 5: 9".
  EXPECT_EQ(
      platform.files["Ergebnis.txt"],
      WithCrLf("\n" + blanks + "\n" + blanks +
               "\n"
               "\n"
               "   5. 3.2000  14: 5: 9 Uhr\n"
               "\n"
               " Gesamtwertung nach 3 Flugdurchg\x84ngen !\n"
               "\n"
               " Pl  Nr  Name               Verein       Modell          Bau    Flug   Gesamt\n" +
               std::string(78, '-') +
               "\n"
               "\n"
               " --- Datenauswerteprogramm Q7R-B ---\n"
               " --- Q7R-B Entwicklerteam, freie Software ---\n"
               " --- Quelltext und Anleitung liegen dem Programm bei ---\n"));
  EXPECT_EQ(platform.files["TN_Liste.txt"],
            WithCrLf("\n" + blanks + "\n" + blanks +
                     "\n"
                     "\n"
                     " Startnr. und Kanalbelegung\n"
                     "\n"
                     " Nr. Name                 Modell             KANAL\n" +
                     std::string(78, '-') + "\n"));
  // The info file is read only for a score sheet.
  EXPECT_EQ(platform.opened, (std::vector<std::string>{"koeff.dat", "TEILN_01.dat"}));
}

// The walk ends at the first number that cannot be opened, here 4, so file 5 is neither read nor
// reported and the status stays 0.
TEST_F(RunControlTest, FileBehindAGapIsNeverRead) {
  AddParticipants(3);
  platform.files[DataName(5)] = Pilot().Text();
  EXPECT_EQ(Run({"g", "3"}), 0);
  EXPECT_EQ(platform.errors, "");
  std::string lines;
  for (int n = 1; n <= 3; ++n) {
    lines += "TEILN_0" + std::to_string(n) +
             ".dat Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";
  }
  EXPECT_EQ(platform.console, kBanner + lines + kResultsDone + kStartListDone);
  // The info file is tried again for each score sheet, even though it was missing the time before.
  // TEILN_04.dat is the attempt that ends the walk.
  EXPECT_EQ(platform.opened, (std::vector<std::string>{
                                 "koeff.dat", "TEILN_01.dat", "q7r_info.txt", "TEILN_02.dat",
                                 "q7r_info.txt", "TEILN_03.dat", "q7r_info.txt", "TEILN_04.dat"}));
  EXPECT_EQ(platform.created,
            (std::vector<std::string>{"TEILN_01.out", "TEILN_02.out", "TEILN_03.out",
                                      "Ergebnis.txt", "TN_Liste.txt"}));
  EXPECT_EQ(ResultRows(platform.files["Ergebnis.txt"]), 3);
  EXPECT_EQ(platform.openFiles(), 0);
}

// The file name is written before the file is evaluated, and the blank behind it comes only with
// the participant's texts. A fault therefore leaves "TEILN_02.datDateien fehlerhaft" without a
// line end. Participant 1 keeps sheet and row, file 3 is not opened, and both lists are still
// written.
TEST_F(RunControlTest, FaultyFileEndsTheWalkOnTheSameConsoleLine) {
  AddParticipants(3);
  ParticipantText faulty = Pilot();
  faulty.buildMarks = " 1 1,5 1";
  platform.files[DataName(2)] = faulty.Text();
  EXPECT_EQ(Run({"g", "3"}), 1);
  EXPECT_EQ(platform.errors, "q7r: TEILN_02.dat ist fehlerhaft" + kCheckHint);
  EXPECT_EQ(platform.console, kBanner + kDefaultLine +
                                  "TEILN_02.datDateien fehlerhaft Endergebnisse im File "
                                  "Ergebnis.txt !\n" +
                                  kStartListDone);
  EXPECT_EQ(platform.created,
            (std::vector<std::string>{"TEILN_01.out", "Ergebnis.txt", "TN_Liste.txt"}));
  EXPECT_EQ(ResultRows(platform.files["Ergebnis.txt"]), 1);
  EXPECT_EQ(platform.opened.back(), "TEILN_02.dat");
  EXPECT_EQ(platform.openFiles(), 0);
}

// The numbering stops at 99 even if a file with the next number exists. The start list has 8 lines
// down to the dashes, as the test without participants shows, so 99 rows make 107 lines.
TEST_F(RunControlTest, NinetyNineFilesAndNoHundredth) {
  AddParticipants(99);
  platform.files["TEILN_100.dat"] = Pilot().Text();
  EXPECT_EQ(Run({"g", "3"}), 0);
  EXPECT_EQ(platform.errors, "");
  std::string lines;
  for (int n = 1; n <= 99; ++n) {
    lines += DataName(n) + " Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";
  }
  EXPECT_EQ(platform.console, kBanner + lines + kResultsDone + kStartListDone);
  std::vector<std::string> created;
  for (int n = 1; n <= 99; ++n) created.push_back(SheetName(n));
  created.push_back("Ergebnis.txt");
  created.push_back("TN_Liste.txt");
  EXPECT_EQ(platform.created, created);
  EXPECT_EQ(ResultRows(platform.files["Ergebnis.txt"]), 99);
  // Every participant has start number 1: one start list row each under 1.
  EXPECT_EQ(Lines(platform.files["TN_Liste.txt"]).size(), 8U + 99U);
  for (const std::string& name : platform.opened) EXPECT_NE(name, "TEILN_100.dat");
  EXPECT_EQ(platform.opened.back(), "q7r_info.txt");
}

TEST_F(RunControlTest, ScoreTooLargeForAScoreCountsAsFaulty) {
  // Build item 1 weighs 1E38: three marks 1 give 3E38, beyond the largest
  // Score (about 1.7E38).
  const std::string hugeBuild =
      WithCrLf("Bau\n1E38 1 1 1 1 1 1 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nB\n2\nF\n1\n");
  // Build and flight score 1E38 each can be stored, their total cannot.
  const std::string hugeTotal =
      WithCrLf("Bau\n1E38 0 0 0 0 0 0 0\nFlug\n1E38 0 0 0 0 0 0 0 0 0 0 0 0\nB\n2\nF\n1\n");
  // A flight factor of 1E38 makes the round score 39E38.
  const std::string hugeFactor =
      WithCrLf("Bau\n1 1 1 1 1 1 1 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nB\n2\nF\n1E38\n");
  // Rounds 1 and 2 score 1E38 each: the better of them can be stored, but
  // the sum of the best two, taken before halving, cannot.
  const std::string hugeRounds =
      WithCrLf("Bau\n0 0 0 0 0 0 0 0\nFlug\n1E38 0 0 0 0 0 0 0 0 0 0 0 0\nB\n2\nF\n1\n");
  // The three marks add up to 1 and are powers of two, so the sum is exact and an item weighing
  // 1E38 scores 1E38. The third mark is above 0, which keeps build factor 2 from causing the
  // overflow earlier. With hugeTotal, build and flight give 1E38 each and the total would be 2E38.
  ParticipantText quarters = Pilot();
  quarters.buildMarks = " 0.5 0.25 0.25";
  quarters.flightMarks = " 0.5 0.25 0.25  0 0 0  0 0 0";
  // Rounds 1 and 2 both reach 1E38, so the sum of the best two is 2E38 although their mean would
  // fit.
  ParticipantText twoRounds = Pilot();
  twoRounds.flightMarks = " 0.5 0.25 0.25  0.5 0.25 0.25  0 0 0";
  struct Case {
    std::string coefficients;
    ParticipantText participant = Pilot();
    std::string rounds;
  } cases[] = {{hugeBuild, Pilot(), "1"},
               {hugeTotal, quarters, "1"},
               {hugeFactor, Pilot(), "1"},
               {hugeRounds, twoRounds, "3"}};
  // The overflow has to show in the first participant, before its score sheet is begun: no sheet
  // is created, the info file is not opened, and the second participant is never reached.
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.files["koeff.dat"] = c.coefficients;
    for (int n = 1; n <= 2; ++n) fresh.files[DataName(n)] = c.participant.Text();
    EXPECT_EQ(RunControl({"g", c.rounds}, fresh), 1);
    EXPECT_EQ(fresh.errors, "q7r: TEILN_01.dat ist fehlerhaft" + kCheckHint);
    EXPECT_EQ(fresh.console, kBanner +
                                 "TEILN_01.datDateien fehlerhaft Endergebnisse im File "
                                 "Ergebnis.txt !\n" +
                                 kStartListDone);
    EXPECT_EQ(fresh.created, (std::vector<std::string>{"Ergebnis.txt", "TN_Liste.txt"}));
    EXPECT_EQ(ResultRows(fresh.files["Ergebnis.txt"]), 0);
    EXPECT_EQ(fresh.opened, (std::vector<std::string>{"koeff.dat", "TEILN_01.dat"}));
  }
  // With two rounds counting the better one alone is taken: no overflow.
  {
    // The build coefficients are all 0 here, so the total equals the flight score of 1E38 and fits
    // as well.
    FakePlatform fresh;
    fresh.files["koeff.dat"] = hugeRounds;
    fresh.files[DataName(1)] = twoRounds.Text();
    EXPECT_EQ(RunControl({"g", "2"}, fresh), 0);
    EXPECT_EQ(ResultRows(fresh.files["Ergebnis.txt"]), 1);
    EXPECT_EQ(fresh.created.front(), "TEILN_01.out");
  }
  // After a participant read without fault, the overflow of the second one
  // leaves the first one counted.
  FakePlatform fresh;
  fresh.files["koeff.dat"] = hugeTotal;
  // Only build item 1 has weight in hugeTotal, so marks 0, 0 and 1 give the build score 1E38, the
  // flight score 0 and a total of 1E38, just within the range. The second participant then
  // overflows in the total.
  ParticipantText small = Pilot();
  small.buildMarks = " 0 0 1";
  small.flightMarks = " 0 0 0  0 0 0  0 0 0";
  fresh.files[DataName(1)] = small.Text();
  fresh.files[DataName(2)] = quarters.Text();
  EXPECT_EQ(RunControl({"g", "1"}, fresh), 1);
  EXPECT_EQ(fresh.errors, "q7r: TEILN_02.dat ist fehlerhaft" + kCheckHint);
  // 1E38 held in 40 bits is 9.99999999999918186E+37 to 18 digits; from 1E36
  // on a score is written in the exponent form.
  EXPECT_EQ(fresh.console,
            kBanner +
                "TEILN_01.dat Pilot           MFV        Hochdecker     35  "
                "9.99999999999918186E+0037    0.0 9.99999999999918186E+0037\n"
                "TEILN_02.datDateien fehlerhaft Endergebnisse im File Ergebnis.txt !\n" +
                kStartListDone);
  EXPECT_EQ(ResultRows(fresh.files["Ergebnis.txt"]), 1);
}

TEST_F(RunControlTest, ConsoleLineCutsAndFillsTheTexts) {
  struct Case {
    ParticipantText participant = Pilot();
    std::string line;
  } cases[4];
  // The value begins with the blank after the colon: " Abcdefghijklmn" is
  // the first 15 characters of the name.
  cases[0].participant.name = "Abcdefghijklmnopqrstuvwxyz";
  // The club field has 10 columns and the model field 14, each including the blank after the
  // colon, so 9 and 13 characters of the text remain: "Modellflu" and "Tiefdecker mi".
  cases[0].participant.club = "Modellflugverein";
  cases[0].participant.model = "Tiefdecker mit Fahrwerk";
  cases[0].line =
      "TEILN_01.dat Abcdefghijklmn  Modellflu  Tiefdecker mi  35    24.0   58.5   82.5\n";
  // Empty texts keep only the blank after the colon.
  cases[1].participant.name = "";
  cases[1].participant.club = "";
  cases[1].participant.model = "";
  cases[1].line =
      "TEILN_01.dat                                           35    24.0   58.5   82.5\n";
  // A channel of four digits takes 4 columns and shifts the scores.
  cases[2].participant.channel = "1000";
  cases[2].line =
      "TEILN_01.dat Pilot           MFV        Hochdecker    1000    24.0   58.5   82.5\n";
  // A negative channel; a channel of 65535 keeps its low 16 bits.
  cases[3].participant.channel = "65535";
  // 65535 is 0xFFFF, which is -1 as a signed 16-bit number, and it fits the three channel columns.
  cases[3].line =
      "TEILN_01.dat Pilot           MFV        Hochdecker     -1    24.0   58.5   82.5\n";
  for (const Case& c : cases) {
    FakePlatform fresh;
    fresh.files["koeff.dat"] = kCoefficients;
    fresh.files[DataName(1)] = c.participant.Text();
    EXPECT_EQ(RunControl({"g", "3"}, fresh), 0);
    EXPECT_EQ(fresh.console, kBanner + c.line + kResultsDone + kStartListDone);
  }
  EXPECT_EQ(kDefaultLine.size(), 80U);  // 79 columns and the line end
}

// The exit status on every way a run can end: 2 after the usage text, 1 when
// the run failed or is incomplete, 0 when every participant file found was
// evaluated and every report written. A line on the error stream says why
// exactly when the status is 1.
TEST_F(RunControlTest, ExitStatusOnEveryOutcome) {
  using Step = FakePlatform::Step;
  // prepare changes a platform that already holds all input files, so it can remove, cut or copy
  // them, or plan a failure by step and call number.
  struct Case {
    const char* outcome;
    std::vector<std::string> arguments;
    int participants;
    std::function<void(FakePlatform&)> prepare;
    int status;
  };
  ParticipantText faulty = Pilot();
  faulty.buildMarks = " 1 1,5 1";
  const auto none = [](FakePlatform&) {};
  // Calls are counted from 1 for each kind of step. With two participants, creates and writes 1
  // and 2 are the score sheets, 3 is the results list and 4 the start list. Closes count input
  // files too, so the first score sheet is close 4. The last argument true makes a write store
  // only part of its block, as on a full disk.
  const Case cases[] = {
      {"usage text", {}, 2, none, 2},
      {"usage text, first argument too long", {"gb", "3"}, 2, none, 2},
      {"complete run", {"g", "3"}, 2, none, 0},
      {"no participant file", {"g", "3"}, 0, none, 0},
      {"gap in the numbering",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.files[DataName(4)] = p.files[DataName(1)]; },
       0},
      {"coefficient file missing",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.files.erase("koeff.dat"); },
       1},
      {"coefficient file faulty",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.files["koeff.dat"] = WithCrLf("Bau\n1,5\n"); },
       1},
      {"faulty participant file",
       {"g", "3"},
       2,
       [&](FakePlatform& p) { p.files[DataName(2)] = faulty.Text(); },
       1},
      {"wait at the end of a file, then faulty",
       {"g", "3"},
       1,
       [](FakePlatform& p) { p.files[DataName(1)].resize(200); },
       1},
      {"score sheet cannot be created",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(1, Step::kCreate); },
       1},
      {"results list cannot be created",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(3, Step::kCreate); },
       1},
      {"start list cannot be created",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(4, Step::kCreate); },
       1},
      {"disk full in a score sheet",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(1, Step::kWrite, true); },
       1},
      {"disk full in the start list",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(4, Step::kWrite, true); },
       1},
      {"closing a score sheet fails",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(4, Step::kClose); },
       1},
      // koeff.dat, TEILN_01.dat and q7r_info.txt are closed before the
      // first score sheet: a failing close of an input is no failure.
      {"closing the info file fails",
       {"g", "3"},
       2,
       [](FakePlatform& p) { p.FailCall(3, Step::kClose); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    FakePlatform fresh;
    fresh.files["koeff.dat"] = kCoefficients;
    // The info file has to exist here, unlike in the fixture: only a file that was opened gets
    // closed, and the close numbers in the cases count it as the third.
    fresh.files["q7r_info.txt"] = WithCrLf("Titel\n\nTag \n");
    for (int n = 1; n <= c.participants; ++n) fresh.files[DataName(n)] = Pilot().Text();
    c.prepare(fresh);
    EXPECT_EQ(RunControl(c.arguments, fresh), c.status);
    // The usage text goes to the console, so status 2 comes with an empty error stream just as
    // status 0 does.
    EXPECT_EQ(fresh.errors.empty(), c.status != 1) << fresh.errors;
  }
}

TEST_F(RunControlTest, ScoreSheetCreateFailureEndsTheWalkAtTheNextFile) {
  AddParticipants(3);
  platform.FailCall(1, FakePlatform::Step::kCreate);
  EXPECT_EQ(Run({"g", "3"}), 1);
  EXPECT_EQ(platform.errors, "q7r: TEILN_01.out konnte nicht angelegt werden: Fehler 13\n");
  // The failure is taken up by the test after opening TEILN_02.dat, which
  // then counts as missing: nothing is shown for it.
  EXPECT_EQ(platform.console, kBanner + kDefaultLine + kResultsDone + kStartListDone);
  EXPECT_EQ(platform.created, (std::vector<std::string>{"Ergebnis.txt", "TN_Liste.txt"}));
  // count tells a sheet that was never created from one that was left empty; comparing its text
  // with "" would not.
  EXPECT_EQ(platform.files.count("TEILN_01.out"), 0U);
  // The scores were taken over before the sheet was created, so participant 1 stays in the
  // results. Opening TEILN_02.dat used up the pending failure, and so both lists are written in
  // full.
  EXPECT_EQ(ResultRows(platform.files["Ergebnis.txt"]), 1);
  EXPECT_EQ(platform.opened.back(), "TEILN_02.dat");
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST_F(RunControlTest, ScoreSheetWriteFailureEndsTheWalkAtTheNextFile) {
  // A failing write stores nothing and reports error 28. A short write stores the first half of
  // the block and is reported as a full disk.
  for (const bool shortWrite : {false, true}) {
    FakePlatform fresh;
    fresh.files["koeff.dat"] = kCoefficients;
    for (int n = 1; n <= 4; ++n) fresh.files[DataName(n)] = Pilot().Text();
    // The second block written is the whole second score sheet.
    fresh.FailCall(2, FakePlatform::Step::kWrite, shortWrite);
    EXPECT_EQ(RunControl({"g", "3"}, fresh), 1);
    EXPECT_EQ(fresh.errors,
              "q7r: TEILN_02.out" + kNotWholly +
                  (shortWrite ? "kein Platz mehr auf dem Datentr\xC3\xA4ger\n" : "Fehler 28\n"));
    const std::string second =
        "TEILN_02.dat Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";
    EXPECT_EQ(fresh.console, kBanner + kDefaultLine + second + kResultsDone + kStartListDone)
        << shortWrite;
    EXPECT_EQ(fresh.created, (std::vector<std::string>{"TEILN_01.out", "TEILN_02.out",
                                                       "Ergebnis.txt", "TN_Liste.txt"}));
    const std::string& sheet = fresh.files["TEILN_02.out"];
    if (shortWrite) {
      EXPECT_EQ(sheet.size(), fresh.files["TEILN_01.out"].size() / 2);
      EXPECT_EQ(sheet, fresh.files["TEILN_01.out"].substr(0, sheet.size()));
    } else {
      EXPECT_EQ(sheet, "");
    }
    // Participant 2 keeps the row although the sheet is damaged. File 3 exists but only takes up
    // the failure, and file 4 is not tried.
    EXPECT_EQ(ResultRows(fresh.files["Ergebnis.txt"]), 2);
    EXPECT_EQ(fresh.opened.back(), "TEILN_03.dat");
  }
}

// No participant file is opened between the two lists, so nothing takes up the failure of the
// first. The start list is still created but stays empty, and the error stream names both files.
TEST_F(RunControlTest, ResultsListFailureLosesTheRestOfTheRun) {
  AddParticipants(2);
  // Writes 1 and 2 are the score sheets; the results list is write 3.
  for (const bool shortWrite : {false, true}) {
    FakePlatform fresh;
    fresh.files = platform.files;
    fresh.FailCall(3, FakePlatform::Step::kWrite, shortWrite);
    EXPECT_EQ(RunControl({"g", "3"}, fresh), 1);
    EXPECT_EQ(fresh.errors,
              "q7r: Ergebnis.txt" + kNotWholly +
                  (shortWrite ? "kein Platz mehr auf dem Datentr\xC3\xA4ger\n" : "Fehler 28\n") +
                  "q7r: TN_Liste.txt" + kLeftEmpty);
    const std::string second =
        "TEILN_02.dat Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";
    // Both confirmations are write steps and are lost.
    EXPECT_EQ(fresh.console, kBanner + kDefaultLine + second);
    EXPECT_EQ(fresh.created.back(), "TN_Liste.txt");
    EXPECT_EQ(fresh.files["TN_Liste.txt"], "");
    const std::string& list = fresh.files["Ergebnis.txt"];
    if (shortWrite) {
      EXPECT_FALSE(list.empty());
      // A short write leaves the start of the list, whose first line is empty, so the text begins
      // with a line end.
      EXPECT_EQ(list.substr(0, 2), "\r\n");
    } else {
      EXPECT_EQ(list, "");
    }
    EXPECT_EQ(fresh.openFiles(), 0);
  }
  // The same when the results list cannot even be created.
  FakePlatform fresh;
  fresh.files = platform.files;
  // Creates 1 and 2 are the score sheets, so 3 is the results list. Unlike after a failed write,
  // no Ergebnis.txt exists at all, while TN_Liste.txt is again created and left empty.
  fresh.FailCall(3, FakePlatform::Step::kCreate);
  EXPECT_EQ(RunControl({"g", "3"}, fresh), 1);
  EXPECT_EQ(fresh.errors,
            "q7r: Ergebnis.txt konnte nicht angelegt werden: Fehler 13\n"
            "q7r: TN_Liste.txt" +
                kLeftEmpty);
  EXPECT_EQ(fresh.files.count("Ergebnis.txt"), 0U);
  EXPECT_EQ(fresh.files["TN_Liste.txt"], "");
  EXPECT_EQ(fresh.console.find(" Endergebnisse"), std::string::npos);
  EXPECT_EQ(fresh.console.find(" Teilnehmer und"), std::string::npos);
}

// The same failure on an earlier sheet costs only the rest of the walk. On sheet 99 it costs both
// lists, because the open that would take it up never comes.
TEST_F(RunControlTest, FailureOnTheLastSheetReachesTheLists) {
  AddParticipants(99);
  platform.FailCall(99, FakePlatform::Step::kWrite);
  EXPECT_EQ(Run({"g", "3"}), 1);
  EXPECT_EQ(platform.errors, "q7r: TEILN_99.out" + kNotWholly + "Fehler 28\n" +
                                 "q7r: Ergebnis.txt" + kLeftEmpty + "q7r: TN_Liste.txt" +
                                 kLeftEmpty);
  std::string lines;
  for (int n = 1; n <= 99; ++n) {
    lines += DataName(n) + " Pilot           MFV        Hochdecker     35    24.0   58.5   82.5\n";
  }
  // No participant file is opened after the 99th, so the failure is never
  // tested: both lists are created empty and the confirmations are lost.
  EXPECT_EQ(platform.console, kBanner + lines);
  EXPECT_EQ(platform.files["TEILN_99.out"], "");
  EXPECT_EQ(platform.files["TEILN_98.out"], platform.files["TEILN_01.out"]);
  EXPECT_EQ(platform.files["Ergebnis.txt"], "");
  EXPECT_EQ(platform.files["TN_Liste.txt"], "");
  // 99 score sheets and two lists. This shows that the empty files compared above were created, as
  // a missing one could also read as "".
  EXPECT_EQ(platform.created.size(), 101U);
}

}  // namespace
}  // namespace q7r
