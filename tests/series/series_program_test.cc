// q7r-export serie as a process: the three reports beside the series file,
// and nothing written when a competition has a Fehler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;
using testing::RunProgramFile;
using testing::ScratchFolder;

// Two copies of the example, the second evaluated for flight only.
void MakeSeries(const ScratchFolder& folder) {
  const fs::path root(folder.path());
  for (const char* name : {"lauf1", "lauf 2"}) {
    fs::create_directory(root / name);
    fs::copy(fs::path(Q7R_SOURCE_DIR) / "examples", root / name);
  }
  folder.Write("serienwertung.txt",
               "Titel: Pokal\r\nWettbewerb: lauf1 g 3\r\nWettbewerb: lauf 2 f 2\r\n"
               "Punkte: Platz 20 17 15\r\nEs z\xC3\xA4hlen: 1\r\n");
}

TEST(SeriesProgramTest, WritesTheThreeReportsInTheSeriesFolder) {
  ScratchFolder folder;
  MakeSeries(folder);
  const ProcessResult result = RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"serie"});
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.output, testing::RedirectedConsole("Serie.txt\nSerie.csv\nSerie.html\n"));
  const std::string text = folder.Read("Serie.txt");
  // Sabine Vogt won lauf1 and was third in lauf2 (f 2): 20 and 15, the 15
  // dropped; Klaus Übelhör the other way round.
  EXPECT_NE(text.find("Sabine Vogt        MFG Moorn         20      (15)       20"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Klaus \x9a\x62\x65lh\x94r      FSC F\x81rn         (17)      20        20"),
            std::string::npos);
  EXPECT_NE(text.find(" Platz 1 vor Platz 2 (Klaus \x9a\x62\x65lh\x94r und Sabine Vogt): gleiche"
                      " Summe, das\r\n   bessere Streichergebnis\r\n"),
            std::string::npos);
  // The pilots without points share place 4 in one line.
  EXPECT_NE(text.find(" Platz 4 geteilt: Anja K\x84mmerer, B\x84rbel Strau\xE1, Hans-Otto Ruf,"),
            std::string::npos);
  EXPECT_TRUE(folder.Read("Serie.csv").starts_with("\xEF\xBB\xBFPlatz;"));
  EXPECT_TRUE(folder.Read("Serie.html").starts_with("<!DOCTYPE html>"));
}

TEST(SeriesProgramTest, AFaultyCompetitionWritesNothing) {
  ScratchFolder folder;
  MakeSeries(folder);
  const ProcessResult wrong = RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"serie", "x", "y"});
  EXPECT_EQ(wrong.exitStatus, 2);
  fs::remove(fs::path(folder.path()) / "lauf 2" / "koeff.dat");
  const ProcessResult result =
      RunProgramFile(Q7R_EXPORT_BINARY, folder.path() + "/lauf1", {"serie", ".."});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.errors.find("lauf 2/koeff.dat"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find(
                "q7r-export: Serienwertung nicht geschrieben, es gibt Fehler (siehe oben)"),
            std::string::npos);
  EXPECT_FALSE(folder.Exists("Serie.txt"));
  EXPECT_FALSE(folder.Exists("Serie.csv"));
  EXPECT_FALSE(folder.Exists("Serie.html"));
}

}  // namespace
}  // namespace q7r
