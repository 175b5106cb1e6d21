// q7r-check as a process on real folders: its exit status, its output,
// the folder argument, and --fix on the file system.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/competition_text.h"
#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::AsUtf8WithLf;
using q7r::testing::ProcessResult;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;
using q7r::testing::SmallCompetition;

// Runs the q7r-check binary as a child process in scratch folders and compares its exit status,
// standard output and standard error with expected texts. Each test first fills a folder, from the
// examples or from SmallCompetition, then damages or renames something in it and calls Check,
// which makes that folder the place the program starts in. Status 0 stands for no finding, 1 for
// warnings alone, 2 for an error or a refused call. The --fix tests compare the folder before and
// after the run. Expected text with umlauts passes through RedirectedConsole before it is
// compared.
ProcessResult Check(const std::string& folder, const std::vector<std::string>& arguments) {
  return RunProgramFile(Q7R_CHECK_BINARY, folder, arguments);
}

// Windows finds a file name without regard to letter case.
#ifdef _WIN32
constexpr bool kNamesHaveCase = false;
#else
// Set by platform when compiling, not by trying the file system: with true, the tests need a
// scratch folder in which koeff.dat and KOEFF.DAT can stand side by side.
constexpr bool kNamesHaveCase = true;
#endif

std::string Examples() { return std::string(Q7R_SOURCE_DIR) + "/examples"; }

TEST(CheckProgramTest, TheExampleCompetitionPasses) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  const ProcessResult here = Check(folder.path(), {});
  EXPECT_EQ(here.exitStatus, 0);
  EXPECT_EQ(here.output,
            RedirectedConsole("q7r-check: 14 Dateien gelesen, 0 Fehler, 0 Warnungen\n"));
  // The folder as an argument, from elsewhere.
  const ScratchFolder elsewhere;
  // The process starts in an empty folder, so the same output can only come from the folder given
  // as argument.
  const ProcessResult there = Check(elsewhere.path(), {folder.path()});
  EXPECT_EQ(there.exitStatus, 0);
  EXPECT_EQ(there.output, here.output);
}

TEST(CheckProgramTest, ExitStatusAndFindings) {
  ScratchFolder folder;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  std::string pilot = folder.Read("TEILN_02.dat");
  // Both texts have 9 characters, so nothing else in the file moves. "Kanal: " takes 7 columns,
  // hence the finding at 5:8. If the fixture lost its "Kanal: 40", find would give npos and
  // replace would throw.
  folder.Write("TEILN_02.dat", pilot.replace(pilot.find("Kanal: 40"), 9, "Kanal: 35"));
  ProcessResult result = Check(folder.path(), {});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output,
            RedirectedConsole(
                "TEILN_02.dat:5:8: Warnung: Kanal 35 hat auch TEILN_01.dat (Pilot Eins): ein "
                "Frequenzkonflikt am Platz\n"
                "q7r-check: 4 Dateien gelesen, 0 Fehler, 1 Warnung\n"));
  // The shared channel is still in the folder, yet the error alone decides the status, which rises
  // from 1 to 2. "10 " fills three columns, so "10,5" is reported at 2:4.
  folder.Write("koeff.dat", "Bau\r\n10 10,5\r\n");
  result = Check(folder.path(), {});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.output.substr(0, 29), "koeff.dat:2:4: Fehler: Baukoe");
}

// The folder's names come from the system: a participant file saved with a
// hidden .txt, and (where names have letter case) two names that differ
// only in it.
TEST(CheckProgramTest, NamesInTheFolder) {
  ScratchFolder folder;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  folder.Write("TEILN_02.dat.txt", folder.Read("TEILN_02.dat"));
  fs::remove(fs::path(folder.path()) / "TEILN_02.dat");
  // Without letter case this write would hit koeff.dat itself and leave no second name to warn
  // about.
  if (kNamesHaveCase) folder.Write("KOEFF.DAT", folder.Read("koeff.dat"));
  const ProcessResult result = Check(folder.path(), {});
  EXPECT_EQ(result.exitStatus, 1);
  const std::string lookAlike =
      "TEILN_02.dat.txt: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie nicht: "
      "benennen Sie sie in TEILN_02.dat um (der Editor hat .txt angehängt, und Windows "
      "blendet die Endung aus)\n";
  if (kNamesHaveCase) {
    EXPECT_EQ(
        result.output,
        RedirectedConsole("KOEFF.DAT: Warnung: heißt bis auf Groß- und Kleinschreibung wie "
                          "koeff.dat: q7r liest nur koeff.dat und nicht diese Datei\n" +
                          lookAlike + "q7r-check: 3 Dateien gelesen, 0 Fehler, 2 Warnungen\n"));
  } else {
    EXPECT_EQ(result.output,
              RedirectedConsole(lookAlike + "q7r-check: 3 Dateien gelesen, 0 Fehler, 1 Warnung\n"));
  }
}

TEST(CheckProgramTest, WrongArguments) {
  ScratchFolder folder;
  // An unknown option and a second folder are both refused with the usage text on standard error,
  // and nothing on standard output.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--fux"}, std::vector<std::string>{"a", "b"}}) {
    const ProcessResult result = Check(folder.path(), arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("Aufruf: q7r-check [--fix] [ORDNER]"), std::string::npos);
  }
  // The refused calls must not have created a file in the folder they started in.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  // A folder that is not there: the platform's reason, in German.
  const std::string missing = folder.path() + "/nicht-da";
  const ProcessResult result = Check(folder.path(), {missing});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, RedirectedConsole("q7r-check: " + missing +
                                             ": kein Ordner, der sich öffnen lässt (Pfad nicht "
                                             "gefunden)\n"));
}

// Files already in the format keep even their modification time.
TEST(CheckProgramTest, FixLeavesFilesInTheFormatAlone) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  // Whole seconds, which every file system keeps as they are.
  const auto old = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                            std::chrono::hours(24 * 30));
  // The times are set before the run and lie a month back, so a file written again with the same
  // bytes would still show.
  for (const std::string& name : folder.Names())
    fs::last_write_time(fs::path(folder.path()) / name, old);
  const auto before = folder.Contents();
  const ProcessResult result = Check(folder.path(), {"--fix"});
  EXPECT_EQ(result.exitStatus, 0);
  // Contents pairs names with contents, so a needless .bak file would also make this differ.
  EXPECT_EQ(folder.Contents(), before);
  for (const std::string& name : folder.Names()) {
    EXPECT_EQ(fs::last_write_time(fs::path(folder.path()) / name), old) << name;
  }
}

TEST(CheckProgramTest, FixConvertsEditorFilesUnderTheirOwnNames) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  const auto original = folder.Contents();
  for (const auto& [name, content] : original) folder.Write(name, AsUtf8WithLf(content));
  // A name in other letter case is found as the run finds it, and kept
  // (where names differ by their case at all).
  const std::string coefficients = kNamesHaveCase ? "KOEFF.DAT" : "koeff.dat";
  fs::rename(fs::path(folder.path()) / "koeff.dat", fs::path(folder.path()) / coefficients);
  const ProcessResult result = Check(folder.path(), {"--fix"});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find(RedirectedConsole(
                coefficients + ": in Codepage 437 mit CR LF umgewandelt, das Original steht in " +
                coefficients + ".bak\n")),
            std::string::npos);
  EXPECT_NE(result.output.find(
                RedirectedConsole("q7r-check: 14 Dateien gelesen, 0 Fehler, 0 Warnungen\n")),
            std::string::npos);
  for (const auto& [name, content] : original) {
    // Only the coefficient file changed its name; the comparison with the original bytes has to
    // look under the new one.
    const std::string now = name == "koeff.dat" ? coefficients : name;
    EXPECT_EQ(folder.Read(now), content) << name;
    EXPECT_EQ(folder.Read(now + ".bak"), AsUtf8WithLf(content)) << name;
  }
  // With letter case, koeff.dat must not reappear beside KOEFF.DAT; without it, the same file must
  // still answer to koeff.dat.
  EXPECT_NE(folder.Exists("koeff.dat"), kNamesHaveCase);
  // One backup for each file and nothing more.
  EXPECT_EQ(folder.Names().size(), 2 * original.size());
}

TEST(CheckProgramTest, FixRefusesAndChangesNothing) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  // This file could be converted, the info file below cannot. The refusal must cover both, so the
  // check for characters missing from the codepage has to come before the first write.
  folder.Write("koeff.dat", AsUtf8WithLf(folder.Read("koeff.dat")));
  folder.Write("q7r_info.txt", "Pokal \xE2\x80\x93 Finale\n");  // an en dash
  const auto before = folder.Contents();
  const ProcessResult result = Check(folder.path(), {"--fix"});
  EXPECT_EQ(result.exitStatus, 2);
  const std::string want = RedirectedConsole(
      "q7r_info.txt:1:7: Fehler: das Zeichen \"\xE2\x80\x93\" (U+2013) gibt es in Codepage 437 "
      "nicht: bitte ersetzen; --fix ändert nichts\n");
  EXPECT_EQ(result.output.substr(0, want.size()), want);
  EXPECT_EQ(folder.Contents(), before);
}

}  // namespace
}  // namespace q7r
