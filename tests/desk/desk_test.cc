/*
 * Runs the desk against folders held in memory: a test fills platform.files, calls Load, makes
 * changes through the desk, and compares the bytes, the competition in memory and the kept
 * versions. The changing calls return an empty string on success and otherwise the refusal as
 * text. Pilots, items, rounds and judges count from 1 in these calls but from 0 in the vectors, so
 * pilot 3 is pilots[2]. Writing to platform.files directly stands for an edit by hand. The
 * platform's clock moves only when a test sets it, which makes the names of kept versions
 * predictable.
 */
#include "desk/desk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/run_control.h"
#include "check/checker.h"
#include "desk/file_text.h"
#include "model/file_names.h"
#include "support/fake_platform.h"
#include "support/folder_platform.h"

namespace q7r::desk {
namespace {

namespace fs = std::filesystem;

// Reads the folder afresh on each call, so a test may alter its copy freely. Binary mode matters:
// the tests compare CRLF line ends and code page 437 letters byte by byte.
std::map<std::string, std::string> ExampleFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// The competition files of a platform, without the desk's own folder.
std::map<std::string, std::string> CompetitionFilesOf(const FakePlatform& platform) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : platform.files) {
    // Kept versions lie under this prefix in the same map as the competition files. Without the
    // filter, a folder restored to its old state would still differ by its history.
    if (!name.starts_with(kHistoryFolder)) files[name] = bytes;
  }
  return files;
}

std::vector<std::string> Errors(FakePlatform& platform) {
  std::vector<std::string> errors;
  for (const Finding& finding : CheckCompetition(platform).findings) {
    errors.push_back(FormatFinding(finding));
  }
  return errors;
}

TEST(DeskFiles, EveryExampleFileReadAndWrittenBackIsByteIdentical) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  Desk desk(platform);
  ASSERT_TRUE(desk.Load());
  ASSERT_EQ(desk.competition().pilots.size(), 12U);
  EXPECT_EQ(desk.competition().pilots[2].name, "Peter Brandt");
  EXPECT_EQ(desk.competition().buildLabels[7], "Äußere Details");
  EXPECT_EQ(desk.competition().pilots[7].remark, "2. Durchgang nicht geflogen (Motorausfall)");
  EXPECT_EQ(desk.competition().OpenMarks(), 0);
  // Comparing whole maps also catches a file that is missing or too many, not just one with other
  // bytes.
  const std::map<std::string, std::string> written = CompetitionFiles(desk.competition());
  EXPECT_EQ(written, ExampleFiles());
}

TEST(DeskFiles, DecimalTextIsTheShortestExactDecimal) {
  const auto score = [](int numerator, int denominator) {
    return *Score::Store(Extended(numerator) / Extended(denominator));
  };
  // The denominators 2, 1, 4 and 8 are powers of two, so these values are held exactly and their
  // text ends by itself, with no trailing zeros: 17/2 gives "8.5", 3/8 gives "0.375".
  EXPECT_EQ(DecimalText(score(17, 2)), "8.5");
  EXPECT_EQ(DecimalText(score(10, 1)), "10");
  EXPECT_EQ(DecimalText(score(0, 1)), "0");
  EXPECT_EQ(DecimalText(score(-1, 4)), "-0.25");
  EXPECT_EQ(DecimalText(score(3, 8)), "0.375");
  // Not exact in binary: 18 significant digits.
  EXPECT_EQ(DecimalText(score(3, 200)), "0.0150000000000005684");
}

TEST(DeskFiles, TextsAreCodePage437AndBack) {
  EXPECT_EQ(ToCp437("Fluggelände Ölschläger ß"), "Fluggel\x84nde \x99lschl\x84ger \xE1");
  // The literal is split because a hex escape takes in every hex digit that follows: "\xE1ere"
  // would read the e as part of the escape.
  EXPECT_EQ(FromCp437("\x8Eu\xE1"
                      "ere"),
            "Äußere");
  // Neither the euro sign nor the four-byte character below has a place in code page 437. The
  // result is then no value at all, not a text with a substitute.
  EXPECT_FALSE(ToCp437("100 €"));
  EXPECT_FALSE(ToCp437("Flug \xF0\x9F\x9B\xA9"));
}

// Three pilots typed in at the desk, from an empty folder.
void EnterByDesk(Desk& desk) {
  // The function returns void because ASSERT_ macros leave it with a plain return. They end this
  // helper, not the test that called it.
  ASSERT_TRUE(desk.Load());
  ASSERT_EQ(desk.SetTitle(TextField::kTitle, 1, "Pokal am Quellberg"), "");
  ASSERT_EQ(desk.SetTitle(TextField::kTitle, 2, "Fluggelände Süd"), "");
  const char* names[] = {"Anna Über", "Bernd Groß", "Carla Näf"};
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(desk.AddPilot(), "");
    ASSERT_EQ(desk.SetPilotText(p, TextField::kName, names[p - 1]), "");
    ASSERT_EQ(desk.SetPilotText(p, TextField::kClub, "MFG Moorn"), "");
    ASSERT_EQ(desk.SetPilotText(p, TextField::kModel, "Zeisig"), "");
    // Channels 61, 62 and 63 differ, so no two pilots share one.
    ASSERT_EQ(desk.SetPilotNumber(p, "channel", std::to_string(60 + p)), "");
    ASSERT_EQ(desk.SetPilotNumber(p, "noise", "80"), "");
    for (int item = 1; item <= kBuildItems; ++item) {
      for (int judge = 1; judge <= kJudges; ++judge) {
        // The remainder spreads the marks from 5,5 to 9,5. Item 1, judge 1, pilot 1 gives 5 + 3 %
        // 5, so "8,5". EnteredByHand uses the same formula with ".50"; change both together or the
        // results drift apart.
        const std::string mark = std::to_string(5 + (item + judge + p) % 5) + ",5";
        // A building mark has no round, so round is 0 and the flag for flight is false.
        ASSERT_EQ(desk.SetMark({p, false, item, 0, judge}, mark), "");
      }
    }
    for (int item = 1; item <= kFlightItems; ++item) {
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          // Whole marks from 6 to 10: item 2, round 3, judge 1, pilot 1 gives 6 + (6 + 1 + 1) % 5
          // = 9. The same formula stands in EnteredByHand.
          const std::string mark = std::to_string(6 + (item * round + judge + p) % 5);
          ASSERT_EQ(desk.SetMark({p, true, item, round, judge}, mark), "");
        }
      }
    }
  }
  // Start numbers last, each unique at every step.
  ASSERT_EQ(desk.SetPilotNumber(1, "startNumber", "3"), "Startnummer: die 3 hat schon Pilot 3.");
}

// The same competition as a scorer would type it in an editor, in a free
// layout the readers allow.
std::map<std::string, std::string> EnteredByHand() {
  // AddPilot has already given the third pilot start number 3, so pilot 1 cannot take it. The
  // refusal leaves the numbers 1 to 3 that EnteredByHand writes.
  std::map<std::string, std::string> files;
  // EnterByDesk sets no weights, so the 8 building weights, 13 flight weights and two factors here
  // must equal those a new competition starts with; otherwise the reports would differ.
  files["koeff.dat"] =
      "Bau\r\n10 6 6 5 3 4 8 6\r\nFlug\r\n11 4 4 7 7 7 7 7 4 7 11 9 5\r\nFaktor\r\n1.5\r\n"
      "Faktor\r\n0.5\r\n";
  files["q7r_info.txt"] =
      "Pokal am Quellberg\r\nFluggel\x84nde S\x81"
      "d\r\nAusgewertet am\r\n";
  // The names are code page 437 bytes. They are split after the escape where a letter such as b or
  // f would otherwise count as another hex digit.
  const char* names[] = {
      "Anna \x9A"
      "ber",
      "Bernd Gro\xE1",
      "Carla N\x84"
      "f"};
  for (int p = 1; p <= 3; ++p) {
    std::string text = "Name: " + std::string(names[p - 1]) +
                       "\r\nVerein: MFG Moorn\r\nStart-Nr: " + std::to_string(p) +
                       "\r\nModell: Zeisig\r\nKanal: " + std::to_string(60 + p) +
                       "\r\nGer\x84usch: 80\r\n--\r\n";
    for (int item = 1; item <= kBuildItems; ++item) {
      // The labels come from a new competition, as they do at the desk. ToCp437 yields an
      // optional, and dereferencing it relies on these labels being representable.
      text += *ToCp437(NewCompetition().buildLabels[static_cast<std::size_t>(item - 1)]) + ":";
      for (int judge = 1; judge <= kJudges; ++judge) {
        text += " " + std::to_string(5 + (item + judge + p) % 5) + ".50";
      }
      text += "\r\n";
    }
    text += "\r\n--\r\n";
    for (int item = 1; item <= kFlightItems; ++item) {
      text += *ToCp437(NewCompetition().flightLabels[static_cast<std::size_t>(item - 1)]) + ":";
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          // Tabs here, single spaces above and ".50" instead of ",5": the layout differs from the
          // desk's on purpose, while the values stay the same.
          text += "\t" + std::to_string(6 + (item * round + judge + p) % 5);
        }
      }
      text += "\r\n";
    }
    files["TEILN_0" + std::to_string(p) + ".dat"] = text;
  }
  return files;
}

TEST(DeskFiles, ACompetitionEnteredAtTheDeskScoresLikeOneWrittenByHand) {
  FakePlatform byDesk;
  Desk desk(byDesk);
  EnterByDesk(desk);
  EXPECT_EQ(desk.competition().OpenMarks(), 0);
  EXPECT_EQ(Errors(byDesk), std::vector<std::string>{});

  FakePlatform byHand;
  byHand.files = EnteredByHand();
  // Both folders go through the same evaluation, so a difference in console or reports can come
  // only from the files entered.
  ASSERT_EQ(RunControl({"g", "3"}, byDesk), kRunComplete);
  ASSERT_EQ(RunControl({"g", "3"}, byHand), kRunComplete);
  EXPECT_EQ(byDesk.console, byHand.console);
  for (const char* report :
       {"Ergebnis.txt", "TN_Liste.txt", "TEILN_01.out", "TEILN_02.out", "TEILN_03.out"}) {
    // Indexing the map creates an empty entry for a missing name, so without this check a report
    // absent from both runs would compare equal.
    ASSERT_TRUE(byHand.files.contains(report)) << report;
    EXPECT_EQ(byDesk.files[report], byHand.files[report]) << report;
  }
  EXPECT_EQ(desk.Evaluate().pilots.size(), 3U);
}

TEST(DeskFiles, WhatTheDeskWritesGivesNoFinding) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  Desk desk(platform);
  ASSERT_TRUE(desk.Load());
  ASSERT_EQ(desk.SetPilotText(3, TextField::kName, "Peter Brändt"), "");
  // The last flight item, last round and last judge, so an index off by one at the upper end would
  // show.
  ASSERT_EQ(desk.SetMark({3, true, 13, 3, 3}, "4,5"), "");
  ASSERT_EQ(desk.AddPilot(), "");
  EXPECT_EQ(Errors(platform), std::vector<std::string>{});
  // A second desk reads what the first one wrote. Equality with the first desk's memory shows that
  // nothing was lost on the way, including the open marks of the added pilot.
  Desk again(platform);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.competition(), desk.competition());
}

struct MarkCase {
  const char* typed;
  const char* stored;  // nullptr: refused
};

// Comma and point both count as decimal sign, blanks around the number are dropped, and the stored
// text has a point and no trailing zero. An empty entry is accepted and stays empty, which is not
// the same as a refusal.
TEST(DeskFieldRules, MarksAreZeroToTenInHalves) {
  const MarkCase cases[] = {
      {"8,5", "8.5"},   {"8.5", "8.5"},    {" 10 ", "10"},   {"0", "0"},      {"7.50", "7.5"},
      {"", ""},         {"10,5", nullptr}, {"7.3", nullptr}, {"-1", nullptr}, {"8,,5", nullptr},
      {"1e1", nullptr}, {"acht", nullptr}, {".", nullptr}};
  for (const MarkCase& c : cases) {
    std::string error;
    const std::optional<std::string> stored = ParseMark(c.typed, &error);
    // A refusal must bring a reason as well as no value, since the text is what the person typing
    // gets to see.
    if (c.stored == nullptr) {
      EXPECT_FALSE(stored) << c.typed;
      EXPECT_NE(error, "") << c.typed;
    } else {
      EXPECT_EQ(stored, std::optional<std::string>(c.stored)) << c.typed;
    }
  }
}

TEST(DeskFieldRules, TextsFitTheListsAndCodePage437) {
  EXPECT_EQ(CheckText(TextField::kName, "Günter Köhler"), std::nullopt);
  // A name may have 17 characters; the next line shows that 18 are one too many.
  EXPECT_EQ(CheckText(TextField::kName, std::string(17, 'x')), std::nullopt);
  EXPECT_NE(CheckText(TextField::kName, std::string(18, 'x')), std::nullopt);
  // These 11 letters take 22 bytes in UTF-8, so the length has to be counted in characters, not in
  // bytes of the typed text.
  EXPECT_EQ(CheckText(TextField::kClub, "Öäüßöäüßöäü"), std::nullopt);  // 11 characters
  const std::optional<std::string> euro = CheckText(TextField::kModel, "Zeisig 5€");
  ASSERT_TRUE(euro);
  EXPECT_NE(euro->find("\"€\""), std::string::npos) << *euro;
  EXPECT_TRUE(CheckText(TextField::kRemark, "gut \xF0\x9F\x98\x80"));
  EXPECT_TRUE(CheckText(TextField::kName, "a\nb"));
  // 0xC3 opens a two-byte UTF-8 sequence, and the text ends before its second byte.
  EXPECT_TRUE(CheckText(TextField::kName, "\xC3"));
}

TEST(DeskFieldRules, StartNumbersAndChannels) {
  // One list holds three slips: a start number given twice, one above the number of pilots, and a
  // shared channel. Pilot 2 has no channel set and causes no note. Only the shared channel is a
  // mere warning.
  std::vector<Pilot> pilots(3);
  pilots[0].startNumber = 1;
  pilots[1].startNumber = 1;
  pilots[2].startNumber = 4;
  pilots[0].channel = 61;
  pilots[2].channel = 61;
  const std::vector<FieldNote> notes = CheckPilots(pilots);
  ASSERT_EQ(notes.size(), 3U);
  EXPECT_FALSE(notes[0].warning);  // twice the 1
  EXPECT_FALSE(notes[1].warning);  // 4 of 3
  EXPECT_TRUE(notes[2].warning);   // channel 61
  EXPECT_NE(notes[2].text.find("Kanal 61"), std::string::npos);
}

// GoogleTest builds a new fixture for each test, so every one starts from the unchanged example
// files, already loaded, with an empty history.
class DeskSaving : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.files = ExampleFiles();
    ASSERT_TRUE(desk.Load());
  }
  // The history as the page lists it, each version as "change file".
  std::vector<std::string> Listed() {
    std::string failure;
    std::vector<std::string> listed;
    for (const Version& version : desk.History(&failure)) {
      listed.push_back(version.change + " " + version.file);
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(platform.entered, "");  // back in the competition folder
    return listed;
  }
  // Must stay declared before desk: members are initialised in the order of declaration, and desk
  // is built from platform.
  FolderPlatform platform;
  Desk desk{platform};
};

TEST_F(DeskSaving, AChangeReplacesTheFileAndKeepsThePreviousVersion) {
  // A copy, since the change below replaces the content of this map entry.
  const std::string before = platform.files["TEILN_03.dat"];
  ASSERT_EQ(desk.SetMark({3, false, 1, 0, 2}, "9"), "");
  const std::string& after = platform.files["TEILN_03.dat"];
  EXPECT_NE(after.find("Seitenansicht:       5.5     9     7\r\n"), std::string::npos);
  // The version's name is the time of the change, from year to second, then the file's name. Its
  // content is what the file held before the change.
  EXPECT_EQ(platform.files["q7r-web/20000305-140509_TEILN_03.dat"], before);
  // New content is first written under a name ending in .neu and then renamed; none of these may
  // be left behind.
  for (const auto& [name, bytes] : platform.files) EXPECT_FALSE(name.ends_with(".neu")) << name;
  // Only the file of the change was written.
  EXPECT_EQ(platform.files["TEILN_04.dat"], ExampleFiles()["TEILN_04.dat"]);
}

TEST_F(DeskSaving, WeightsAndTitlesLandInTheirFiles) {
  ASSERT_EQ(desk.SetWeight("build", 1, "12"), "");
  ASSERT_EQ(desk.SetWeight("flightFactor", 0, "0,75"), "");
  EXPECT_NE(platform.files["koeff.dat"].find("\r\n  12  6  6  5  3  4  8  6\r\n"),
            std::string::npos);
  EXPECT_NE(platform.files["koeff.dat"].find("Faktor der Flugbewertung\r\n  0.75\r\n"),
            std::string::npos);
  // There are 8 building weights, so 9 is out of range, and the next line shows that a weight may
  // not be negative.
  EXPECT_NE(desk.SetWeight("build", 9, "1"), "");
  EXPECT_NE(desk.SetWeight("flight", 1, "-1"), "");
  ASSERT_EQ(desk.SetTitle(TextField::kTitle, 2, "Fluggelände Süd"), "");
  // Cuts off the first title line, which this test did not change, and compares the rest exactly.
  EXPECT_EQ(platform.files["q7r_info.txt"].substr(platform.files["q7r_info.txt"].find('\n') + 1),
            "Fluggel\x84nde S\x81"
            "d\r\nAusgewertet am\r\n");
  const std::string info = platform.files["q7r_info.txt"];
  EXPECT_NE(desk.SetTitle(TextField::kTitle, 1, "Preisgeld 50 €"), "");
  EXPECT_EQ(platform.files["q7r_info.txt"], info);
}

TEST_F(DeskSaving, AFileChangedByHandIsNeverWrittenOver) {
  platform.files["TEILN_03.dat"] += "\r\n";
  const std::string byHand = platform.files["TEILN_03.dat"];
  const std::string refusal = desk.SetMark({3, false, 1, 0, 2}, "9");
  EXPECT_NE(refusal.find("TEILN_03.dat wurde außerhalb"), std::string::npos) << refusal;
  EXPECT_EQ(platform.files["TEILN_03.dat"], byHand);
  // A refused change must not stay in memory either: pilot 3 still has the 6 of judge 2, so desk
  // and file do not part ways.
  EXPECT_EQ(desk.competition().pilots[2].build[0][1].text, "6");
}

TEST_F(DeskSaving, AFileThatAppearedSinceReadingIsNotWrittenOver) {
  // The examples have 12 pilots, so AddPilot would create just this name.
  platform.files["TEILN_13.dat"] = "Name: von Hand\r\n";
  EXPECT_NE(desk.AddPilot().find("TEILN_13.dat"), std::string::npos);
  EXPECT_EQ(platform.files["TEILN_13.dat"], "Name: von Hand\r\n");
  EXPECT_EQ(desk.competition().pilots.size(), 12U);
}

TEST_F(DeskSaving, RemovingAPilotRenumbersTheLaterFiles) {
  const std::map<std::string, std::string> examples = ExampleFiles();
  // With pilot 10 gone, 11 becomes 10 and 12 becomes 11, and the last name disappears.
  ASSERT_EQ(desk.RemovePilot(10), "");
  EXPECT_EQ(platform.files["TEILN_10.dat"], examples.at("TEILN_11.dat"));
  EXPECT_EQ(platform.files["TEILN_11.dat"], examples.at("TEILN_12.dat"));
  EXPECT_FALSE(platform.files.contains("TEILN_12.dat"));
  // The versions of one change carry its one time; a second change in the
  // same second is counted on after it.
  EXPECT_EQ(platform.files["q7r-web/20000305-140509_TEILN_10.dat"], examples.at("TEILN_10.dat"));
  EXPECT_EQ(platform.files["q7r-web/20000305-140509_TEILN_12.dat"], examples.at("TEILN_12.dat"));
  // The clock has not moved, so this change gets the suffix -1. TEILN_10.dat now holds the former
  // pilot 11 and TEILN_11.dat the former 12, and those are the contents kept.
  ASSERT_EQ(desk.RemovePilot(10), "");
  EXPECT_EQ(platform.files["q7r-web/20000305-140509-1_TEILN_10.dat"], examples.at("TEILN_11.dat"));
  EXPECT_EQ(platform.files["q7r-web/20000305-140509-1_TEILN_11.dat"], examples.at("TEILN_12.dat"));
}

// A folder whose k-th rename fails.
class FailingRename : public FakePlatform {
 public:
  int failAt = 0;
  int renames = 0;
  int RenameFile(std::string_view from, std::string_view to) override {
    // Counting starts at 1, so failAt 0 lets every rename through. The failing call returns before
    // the base class touches the files.
    if (++renames == failAt) return EACCES;
    return FakePlatform::RenameFile(from, to);
  }
};

TEST(DeskSavingWhole, ARenumberingThatFailsAnywhereLeavesTheFolderAsItWas) {
  const std::map<std::string, std::string> examples = ExampleFiles();
  // Two files are renamed, TEILN_10.dat and TEILN_11.dat, the last removed.
  for (int failAt = 1; failAt <= 2; ++failAt) {
    FailingRename platform;
    platform.files = examples;
    Desk desk(platform);
    ASSERT_TRUE(desk.Load());
    // Set after Load, but the counter is not reset: the k-th rename is that of RemovePilot only as
    // long as loading renames nothing.
    platform.failAt = failAt;
    EXPECT_NE(desk.RemovePilot(10), "") << failAt;
    // With failAt 2 the first rename has already succeeded, so passing here takes an actual undo,
    // not just stopping early.
    EXPECT_EQ(CompetitionFilesOf(platform), examples) << failAt;
    EXPECT_EQ(desk.competition().pilots.size(), 12U);
  }
  // Any one file creation failing (a kept version, a new file) leaves the
  // folder either as it was or wholly renumbered, never in between.
  FakePlatform reference;
  // One undisturbed removal supplies the wholly renumbered folder that the runs below are measured
  // against.
  reference.files = examples;
  Desk referenceDesk(reference);
  ASSERT_TRUE(referenceDesk.Load());
  ASSERT_EQ(referenceDesk.RemovePilot(10), "");
  const std::map<std::string, std::string> renumbered = CompetitionFilesOf(reference);
  int failures = 0;
  for (int failAt = 1; failAt <= 8; ++failAt) {
    FakePlatform platform;
    platform.files = examples;
    Desk desk(platform);
    ASSERT_TRUE(desk.Load());
    // Armed after Load, so that reading the folder is not disturbed.
    platform.FailCall(failAt, FakePlatform::Step::kCreate);
    const std::string refusal = desk.RemovePilot(10);
    failures += refusal.empty() ? 0 : 1;
    // (A failure in noting the open marks afterwards is told, the files stay renumbered.)
    const std::map<std::string, std::string> files = CompetitionFilesOf(platform);
    EXPECT_TRUE(files == renumbered || (!refusal.empty() && files == examples)) << failAt;
  }
  // Some values of failAt may lie beyond the last file creation, and those runs succeed. At least
  // one must fail, or the loop would have tested nothing.
  EXPECT_GT(failures, 0);
}

TEST(DeskLoad, EachFileIsReadOnce) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  Desk desk(platform);
  ASSERT_TRUE(desk.Load());
  std::map<std::string, int> reads;
  for (const std::string& name : platform.opened) ++reads[name];
  // These three make sure files were opened at all; with an empty list the loop below would pass
  // without checking anything.
  EXPECT_EQ(reads["TEILN_01.dat"], 1);
  EXPECT_EQ(reads["TEILN_12.dat"], 1);
  EXPECT_EQ(reads["koeff.dat"], 1);
  for (const auto& [name, count] : reads) EXPECT_EQ(count, 1) << name;
}

TEST_F(DeskSaving, TheLabelsAreTheSameInEveryPilotFile) {
  ASSERT_EQ(desk.SetLabel(false, 8, "Details außen"), "");
  ASSERT_EQ(desk.SetLabel(true, 13, "Eindruck"), "");
  for (int n = 1; n <= 12; ++n) {
    const std::string& file = platform.files[ParticipantDataFileName(n)];
    // The marks stay in their columns: the line as long as the others.
    const std::size_t line = file.find(
        "\r\nDetails au\xE1"
        "en:");
    ASSERT_NE(line, std::string::npos) << n;
    // Skips the leading CRLF and measures up to the next one. 36 is 18 places for label and colon
    // plus three marks of 6 places each. The ß counts once because the file is in code page 437.
    EXPECT_EQ(file.find("\r\n", line + 2) - line - 2, 36U) << n;
    EXPECT_NE(file.find("\r\nEindruck:     "), std::string::npos) << n;
    EXPECT_EQ(file.find("Gesamteindruck"), std::string::npos) << n;
  }
  EXPECT_EQ(Errors(platform), std::vector<std::string>{});
  Desk again(platform);
  ASSERT_TRUE(again.Load());
  EXPECT_EQ(again.competition().buildLabels[7], "Details außen");
  EXPECT_EQ(again.competition(), desk.competition());

  const auto files = platform.files;
  // Refused are a colon inside the label, an empty or blank one, one of 18 characters, and one
  // with a letter outside code page 437.
  for (const char* refused : {"Aus:sen", "", "  ", "Sehr lange Bezeich", "Wert €"}) {
    EXPECT_NE(desk.SetLabel(false, 1, refused), "") << refused;
  }
  EXPECT_NE(desk.SetLabel(false, 9, "Neun"), "");
  EXPECT_NE(desk.SetLabel(true, 0, "Null"), "");
  EXPECT_EQ(platform.files, files);

  // Without a pilot there is no file to hold them.
  FakePlatform empty;
  Desk fresh(empty);
  // An empty folder loads without error as a new competition with no pilots.
  ASSERT_TRUE(fresh.Load());
  EXPECT_NE(fresh.SetLabel(false, 1, "Rumpf"), "");
}

TEST_F(DeskSaving, AHandEditIsNoticedUntilReadAnew) {
  EXPECT_EQ(desk.ChangedOnDisk(), std::vector<std::string>{});
  ASSERT_EQ(desk.SetMark({3, false, 1, 0, 2}, "9"), "");
  // The desk's own saving must not count as a change from outside, so it has to remember what it
  // wrote.
  EXPECT_EQ(desk.ChangedOnDisk(), std::vector<std::string>{});
  platform.files["TEILN_03.dat"] += "\r\n";
  platform.files["TEILN_13.dat"] = "Name: von Hand\r\n";
  EXPECT_EQ(desk.ChangedOnDisk(), (std::vector<std::string>{"TEILN_03.dat", "TEILN_13.dat"}));
  // This one-line file has to go before Load, because a pilot file that is incomplete makes
  // loading fail. The extra line end in TEILN_03.dat does no harm.
  platform.files.erase("TEILN_13.dat");
  ASSERT_TRUE(desk.Load());
  EXPECT_EQ(desk.ChangedOnDisk(), std::vector<std::string>{});
}

TEST_F(DeskSaving, APilotsVersionChangesWithItsFileOnly) {
  // The numbers themselves mean nothing to the test; it asks only whether they stay equal or
  // differ.
  const std::uint64_t three = desk.PilotVersion(3);
  const std::uint64_t four = desk.PilotVersion(4);
  const std::uint64_t competition = desk.CompetitionVersion();
  ASSERT_EQ(desk.SetMark({3, false, 1, 0, 2}, "9"), "");
  EXPECT_NE(desk.PilotVersion(3), three);
  EXPECT_EQ(desk.PilotVersion(4), four);
  EXPECT_EQ(desk.CompetitionVersion(), competition);
  // Read anew: unchanged files keep their version, a file edited by hand not.
  const std::uint64_t changed = desk.PilotVersion(3);
  platform.files["TEILN_04.dat"] += "\r\n";
  ASSERT_TRUE(desk.Load());
  EXPECT_EQ(desk.PilotVersion(3), changed);
  EXPECT_NE(desk.PilotVersion(4), four);
  ASSERT_EQ(desk.SetWeight("build", 1, "12"), "");
  EXPECT_NE(desk.CompetitionVersion(), competition);
}

TEST_F(DeskSaving, AnEarlierStateComesBackAsANewChange) {
  const std::map<std::string, std::string> examples = ExampleFiles();
  ASSERT_EQ(desk.SetMark({3, false, 1, 0, 2}, "9"), "");  // 14:05:09
  platform.now.second = 20;
  ASSERT_EQ(desk.SetPilotText(3, TextField::kName, "Peter Brändt"), "");
  const std::string renamed = platform.files["TEILN_03.dat"];
  platform.now.second = 30;
  ASSERT_EQ(desk.AddPilot(), "");
  platform.now.second = 40;
  ASSERT_EQ(desk.SetMark({13, false, 1, 0, 1}, "7"), "");
  // Each entry stands for the state before its change. At 14:05:30 pilot 13 had no file yet, and
  // still there is an entry: restoring must know that the file was absent.
  EXPECT_EQ(Listed(), (std::vector<std::string>{
                          "20000305-140509 TEILN_03.dat", "20000305-140520 TEILN_03.dat",
                          "20000305-140530 TEILN_13.dat", "20000305-140540 TEILN_13.dat"}));

  // The whole competition as it stood before the last change: the new pilot
  // is there with every mark open again.
  platform.now.second = 50;
  // A restore names a change and goes back to just before it. This undoes the mark of 14:05:40 but
  // keeps the pilot added at 14:05:30.
  ASSERT_EQ(desk.RestoreCompetition("20000305-140540"), "");
  ASSERT_EQ(desk.competition().pilots.size(), 13U);
  EXPECT_EQ(desk.competition().pilots[12].OpenMarks(), 8 * 3 + 13 * 9);
  EXPECT_EQ(desk.competition().pilots[2].name, "Peter Brändt");
  // The restore is a change of its own: what it replaced is kept.
  EXPECT_EQ(Listed().back(), "20000305-140550 TEILN_13.dat");

  // Before the first change: the files of the start, the added pilot gone.
  platform.now.second = 55;
  ASSERT_EQ(desk.RestoreCompetition("20000305-140509"), "");
  EXPECT_EQ(CompetitionFilesOf(platform), examples);
  EXPECT_EQ(desk.competition().pilots.size(), 12U);
  EXPECT_EQ(Errors(platform), std::vector<std::string>{});

  // One pilot's file: pilot 3 as before the renaming, the others stay.
  platform.now.second = 58;
  ASSERT_EQ(desk.SetMark({4, false, 1, 0, 1}, "10"), "");
  // The version of 14:05:20 was kept just before the renaming, so it has the old name but already
  // the 9. It is still usable although the whole competition has since gone back to the start.
  ASSERT_EQ(desk.RestorePilot(3, "20000305-140520_TEILN_03.dat"), "");
  EXPECT_EQ(desk.competition().pilots[2].name, "Peter Brandt");
  EXPECT_EQ(desk.competition().pilots[2].build[0][1].text, "9");
  EXPECT_EQ(desk.competition().pilots[3].build[0][0].text, "10");
  EXPECT_NE(platform.files["TEILN_03.dat"], renamed);

  // Only versions of the pilot's own file, only changes that were made.
  const auto files = platform.files;
  // In turn: a version of another pilot's file, a path out of the history, a pilot who no longer
  // exists, and a time at which nothing was changed.
  EXPECT_NE(desk.RestorePilot(4, "20000305-140520_TEILN_03.dat"), "");
  EXPECT_NE(desk.RestorePilot(3, "../koeff.dat"), "");
  EXPECT_NE(desk.RestorePilot(13, "20000305-140540_TEILN_13.dat"), "");
  EXPECT_NE(desk.RestoreCompetition("20000305-140510"), "");
  EXPECT_EQ(platform.files, files);
}

TEST_F(DeskSaving, ARestoreNeverWritesOverAHandEdit) {
  ASSERT_EQ(desk.SetMark({3, false, 1, 0, 2}, "9"), "");
  platform.files["TEILN_03.dat"] += "\r\n";
  const auto files = platform.files;
  const std::string refusal = desk.RestoreCompetition("20000305-140509");
  EXPECT_NE(refusal.find("TEILN_03.dat wurde außerhalb"), std::string::npos) << refusal;
  // The whole map is compared, so the refused restore may not even have left a new version in the
  // history.
  EXPECT_EQ(platform.files, files);
}

TEST_F(DeskSaving, OpenMarksAreKeptAndMakeTheResultsProvisional) {
  ASSERT_EQ(desk.AddPilot(), "");
  EXPECT_EQ(desk.competition().pilots[12].OpenMarks(), 8 * 3 + 13 * 9);
  // An open mark stands as 0 in the pilot file, which alone cannot tell it from a real 0. The open
  // ones must therefore be noted elsewhere in the folder for a later Load.
  EXPECT_NE(platform.files["TEILN_13.dat"].find("Seitenansicht:         0     0     0"),
            std::string::npos);
  ASSERT_EQ(desk.SetMark({13, false, 1, 0, 1}, "0"), "");  // a real 0
  ASSERT_EQ(desk.SetPilotText(13, TextField::kRemark, "Nachmeldung"), "");
  Results results = desk.Evaluate();
  EXPECT_TRUE(results.provisional);
  EXPECT_EQ(results.pilots.size(), 13U);

  // Read anew, the open marks are still open; the 0 entered is not.
  platform.files["TEILN_13.dat"].replace(platform.files["TEILN_13.dat"].find("0     0\r\n"), 1,
                                         "7");  // judge 2 typed in by hand
  Desk again(platform);
  ASSERT_TRUE(again.Load());
  const Pilot& pilot = again.competition().pilots[12];
  EXPECT_EQ(pilot.build[0][0].text, "0");
  EXPECT_EQ(pilot.build[0][1].text, "7");
  EXPECT_TRUE(pilot.build[0][2].open());
  EXPECT_EQ(pilot.remark, "Nachmeldung");
  // Of the 24 + 117 = 141 marks, judge 1's real 0 and judge 2's 7 are no longer open, which leaves
  // 139.
  EXPECT_EQ(pilot.OpenMarks(), 8 * 3 + 13 * 9 - 2);
}

TEST_F(DeskSaving, AFinishedCompetitionIsNotProvisional) {
  const Results results = desk.Evaluate();
  ASSERT_TRUE(results.evaluated);
  EXPECT_FALSE(results.provisional);
  ASSERT_EQ(results.pilots.size(), 12U);
  EXPECT_EQ(results.pilots[0].place, 1);
  EXPECT_EQ(results.pilots[0].buildRows.size(), 8U);
}

TEST(DeskFaulty, AFaultyFileShowsTheFindingsAndNothingIsWritten) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  platform.files["TEILN_05.dat"] = "Name: kaputt\r\n";
  const auto before = platform.files;
  Desk desk(platform);
  EXPECT_FALSE(desk.Load());
  ASSERT_FALSE(desk.findings().empty());
  EXPECT_EQ(desk.findings()[0].file, "TEILN_05.dat");
  // After a failed Load the desk refuses changes, so a faulty folder is not written over with a
  // partly read competition.
  EXPECT_NE(desk.AddPilot(), "");
  EXPECT_EQ(platform.files, before);
}

// A change reaches the disk before it replaces a file: the new file is
// flushed before it is renamed over the old one, and the folder's names
// after the renames.
TEST(DeskSavingWhole, AChangeIsOnTheDiskBeforeItReplacesAFile) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  Desk desk(platform);
  ASSERT_TRUE(desk.Load());
  ASSERT_EQ(desk.SetMark({3, false, 2, 0, 1}, "0,5"), "");
  const std::vector<std::string>& flushed = platform.flushed;
  // The kept version and the new file, then the folder.
  ASSERT_EQ(flushed.size(), 4U);
  EXPECT_EQ(flushed[0], "q7r-web/20000305-140509_TEILN_03.dat");
  EXPECT_EQ(flushed[1], "TEILN_03.dat.neu");
  // The desk's notes go through the same .neu step and are flushed even though this competition
  // has no open mark. The entry "." after them is the competition folder itself.
  EXPECT_EQ(flushed[2], "q7r-web/notizen.txt.neu");
  EXPECT_EQ(flushed[3], ".");
}

TEST(DeskRun, AuswertenWritesWhatARunOfQ7rWrites) {
  FakePlatform direct;
  direct.files = ExampleFiles();
  FakePlatform viaDesk;
  viaDesk.files = ExampleFiles();
  Desk desk(viaDesk);
  ASSERT_TRUE(desk.Load());
  const RunOutcome outcome = desk.Run("g", "2");
  ASSERT_EQ(RunControl({"g", "2"}, direct), kRunComplete);
  EXPECT_EQ(outcome.exitStatus, kRunComplete);
  EXPECT_EQ(outcome.console, direct.console);
  // The desk hands the run's output back in the outcome, and the platform's own console stays
  // empty.
  EXPECT_EQ(viaDesk.console, "");
  // The equality covers the whole folder: loading and running at the desk leave no history and no
  // notes behind.
  EXPECT_EQ(viaDesk.files, direct.files);
}

}  // namespace
}  // namespace q7r::desk
