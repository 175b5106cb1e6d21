/*
 * Runs whole series through EvaluateSeries, from the text files of the competitions to the ranked
 * table or the messages of a refusal. The files are entries in a PathFolderPlatform's map from
 * path to content: the fixture fills it with three competitions and a series file, and a test
 * damages one line where a refusal is wanted. The platform also keeps the current folder and the
 * folders entered, which tests read afterwards. CompetitionPath is checked on its own at the end.
 */
#include "series/series_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "series/path_folder_platform.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;

// Read in binary so that CR LF and the code page 437 bytes arrive unchanged. The map sorts by
// name, as a directory iterator promises no order.
std::map<std::string, std::string> ExampleFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Changes the first occurrence only. ASSERT_NE needs a void function and leaves just this one, so
// the calling test runs on with the failure noted.
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// Three competitions made from the example: lauf1 as it is (g 3), lauf2
// the same files evaluated for flight only over two rounds, lauf3 the first
// five pilots with Günter Köhler's name in capitals and with more blanks,
// and Klaus Übelhör written "K. Übelhör", matched by the series file.
class SeriesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::map<std::string, std::string> example = ExampleFiles();
    for (const auto& [name, content] : example) {
      platform.files["/serie/lauf1/" + name] = content;
      platform.files["/serie/lauf2/" + name] = content;
      // The comparison goes by bytes: the padded numbers let it take TEILN_01 to TEILN_05, while
      // the two lower-case names sort after T and must be listed.
      if (name == "koeff.dat" || name == "q7r_info.txt" || name <= "TEILN_05.dat") {
        platform.files["/serie/lauf3/" + name] = content;
      }
    }
    Replace(platform.files["/serie/lauf3/TEILN_01.dat"], "Name: G\x81nter K\x94hler",
            "Name: G\x9aNTER   K\x99HLER");
    Replace(platform.files["/serie/lauf3/TEILN_05.dat"], "Name: Klaus \x9a", "Name: K. \x9a");
    platform.files["/serie/serienwertung.txt"] =
        "Titel: Moorner Pokal\n"
        "Wettbewerb: lauf1 g 3\n"
        "Wettbewerb: lauf2 f 2\n"
        "Wettbewerb: lauf3 g 3\n"
        "Punkte: Promille\n"
        "Es z\xC3\xA4hlen: 2\n"
        "Schreibweise: K. \xC3\x9c\x62\x65lh\xC3\xB6r = Klaus \xC3\x9c\x62\x65lh\xC3\xB6r\n";
  }

  // The pointer reaches into outcome, which must outlive it. On nullptr the failure is already
  // noted, but the caller has to stop before using it.
  static const SeriesPilot* Pilot(const SeriesOutcome& outcome, const std::string& name) {
    for (const SeriesPilot& pilot : outcome.series.table.pilots) {
      if (pilot.name == name) return &pilot;
    }
    ADD_FAILURE() << "no pilot " << name;
    return nullptr;
  }

  PathFolderPlatform platform;
};

// Per mille of the winner's printed total, worked by hand from the
// results lists: lauf1 (g 3) Sabine Vogt wins with 2428.3, Klaus Übelhör
// 2257.0 -> 929.457... = 929.5; lauf2 (f 2) Übelhör wins with 1160.0,
// Köhler 1146.8 -> 988.620... = 988.6, Vogt 1130.0 -> 974.137... = 974.1.
TEST_F(SeriesRunTest, EvaluatesEveryCompetitionInItsOwnModeAndMatchesTheNames) {
  const SeriesOutcome outcome = EvaluateSeries(platform, "/serie");
  ASSERT_FALSE(outcome.refused) << ::testing::PrintToString(outcome.lines);
  EXPECT_TRUE(outcome.lines.empty()) << ::testing::PrintToString(outcome.lines);
  // Two of lauf3's five names are written differently; unmatched, they would make 14 pilots.
  EXPECT_EQ(outcome.series.table.pilots.size(), 12U);

  const SeriesPilot* vogt = Pilot(outcome, "Sabine Vogt");
  const SeriesPilot* uebelhoer = Pilot(outcome, "Klaus \x9a\x62\x65lh\x94r");
  const SeriesPilot* koehler = Pilot(outcome, "G\x81nter K\x94hler");
  ASSERT_TRUE(vogt && uebelhoer && koehler);
  EXPECT_EQ(vogt->cells[0].points, 10000);
  EXPECT_EQ(vogt->cells[1].points, 9741);
  EXPECT_FALSE(vogt->cells[2].present);
  // Two results flown and two counted: 10000 + 9741, nothing dropped.
  EXPECT_EQ(vogt->total, 19741);
  EXPECT_EQ(uebelhoer->cells[0].points, 9295);
  // Two of three count, so 9295 drops out and 10000 + 10000 remain.
  EXPECT_TRUE(uebelhoer->cells[0].dropped);
  EXPECT_EQ(uebelhoer->cells[1].points, 10000);
  EXPECT_EQ(uebelhoer->cells[2].points, 10000);
  EXPECT_EQ(uebelhoer->total, 20000);
  EXPECT_EQ(uebelhoer->place, 1);
  EXPECT_EQ(koehler->cells[1].points, 9886);
  EXPECT_TRUE(koehler->cells[2].present);

  ASSERT_EQ(outcome.series.table.matches.size(), 2U);
  // In lauf3's place order: Übelhör won it.
  EXPECT_EQ(outcome.series.table.matches[0].written, "K. \x9a\x62\x65lh\x94r");
  // True for the name that needed the Schreibweise line; other capitals and blanks match without
  // one.
  EXPECT_TRUE(outcome.series.table.matches[0].throughSpelling);
  EXPECT_EQ(outcome.series.table.matches[1].written, "G\x9aNTER   K\x99HLER");
  EXPECT_FALSE(outcome.series.table.matches[1].throughSpelling);
  EXPECT_EQ(outcome.series.table.matches[1].competition, 2U);

  ASSERT_EQ(outcome.series.competitions.size(), 3U);
  EXPECT_EQ(outcome.series.competitions[2].pilots, 5);
  EXPECT_EQ(outcome.series.competitions[1].modeText, "f 2");
  EXPECT_EQ(platform.current, "/serie");
}

TEST_F(SeriesRunTest, RefusesTheSeriesWhenACompetitionHasAFehler) {
  Replace(platform.files["/serie/lauf2/TEILN_03.dat"], "Seitenansicht:", "Seitenansicht: x");
  const SeriesOutcome outcome = EvaluateSeries(platform, "/serie");
  EXPECT_TRUE(outcome.refused);
  // The table stays empty as a whole, though only lauf2 was damaged.
  EXPECT_TRUE(outcome.series.table.pilots.empty());
  bool named = false;
  for (const std::string& line : outcome.lines) {
    if (line.starts_with("lauf2/TEILN_03.dat:") && line.find(": Fehler: ") != std::string::npos) {
      named = true;
    }
  }
  EXPECT_TRUE(named) << ::testing::PrintToString(outcome.lines);
  EXPECT_EQ(outcome.lines.back(),
            "Wettbewerb lauf2 hat Fehler (siehe oben), die Serie ist nicht ausgewertet");
}

TEST_F(SeriesRunTest, RefusesAFolderThatIsNotThere) {
  Replace(platform.files["/serie/serienwertung.txt"], "lauf3 g 3", "lauf9 g 3");
  const SeriesOutcome outcome = EvaluateSeries(platform, "/serie");
  EXPECT_TRUE(outcome.refused);
  ASSERT_EQ(outcome.lines.size(), 1U);
  // The message points at the line that names the folder. The error number is taken from ENOENT,
  // as its value is up to the platform.
  EXPECT_EQ(outcome.lines[0], "serienwertung.txt:4: Fehler: Ordner lauf9 nicht lesbar: Fehler " +
                                  std::to_string(ENOENT));
}

TEST_F(SeriesRunTest, RefusesAFaultySeriesFileBeforeAnyCompetitionIsRead) {
  Replace(platform.files["/serie/serienwertung.txt"], "Punkte: Promille", "Punkte: Prozent");
  const SeriesOutcome outcome = EvaluateSeries(platform, "/serie");
  EXPECT_TRUE(outcome.refused);
  ASSERT_EQ(outcome.lines.size(), 1U);
  // Column 9 is where the value starts, after the 8 characters of "Punkte: ".
  EXPECT_TRUE(outcome.lines[0].starts_with("serienwertung.txt:5:9: Fehler: Punkte:"))
      << outcome.lines[0];
  EXPECT_EQ(platform.enteredFolders, std::vector<std::string>{"/serie"});
}

// Works on the text alone: a trailing slash is not doubled, ".." stays unresolved, and a path with
// a drive letter counts as absolute.
TEST(CompetitionPathTest, JoinsRelativeFoldersAndKeepsAbsoluteOnes) {
  EXPECT_EQ(CompetitionPath("/serie", "lauf 1"), "/serie/lauf 1");
  EXPECT_EQ(CompetitionPath("/serie/", "../pokal"), "/serie/../pokal");
  EXPECT_EQ(CompetitionPath("/serie", "/daten/pokal"), "/daten/pokal");
  EXPECT_EQ(CompetitionPath("C:\\serie", "D:\\pokal"), "D:\\pokal");
}

}  // namespace
}  // namespace q7r
