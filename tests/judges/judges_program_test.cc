// q7r-export punktrichter as a process on a copy of the example: what it
// writes, what it leaves alone, and the calls it refuses.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace q7r {
namespace {

using q7r::testing::ProcessResult;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgram;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;

std::string Examples() { return std::string(Q7R_SOURCE_DIR) + "/examples"; }

// The reports with the run's date and time taken out, the one part of them
// that differs from run to run: " 5. 3.2000  14: 5: 9 Uhr".
std::map<std::string, std::string> WithoutClock(std::map<std::string, std::string> files) {
  static const std::regex clock(
      R"([ 0-9]{2}\.[ 0-9]{2}\.[0-9]{4}  [ 0-9]{2}:[ 0-9]{2}:[ 0-9]{2} Uhr)");
  for (auto& [name, bytes] : files) bytes = std::regex_replace(bytes, clock, "<Uhrzeit>");
  return files;
}

TEST(JudgesProgramTest, WritesBothFilesAndLeavesTheRunsReportsAsTheyWere) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  const ProcessResult first = RunProgram(folder.path(), {"g", "3"});
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  const std::map<std::string, std::string> before = folder.Contents();
  ASSERT_EQ(before.count("Ergebnis.txt"), 1U);

  const ProcessResult report =
      RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"punktrichter", "g", "3"});
  EXPECT_EQ(report.exitStatus, 0) << report.errors;
  EXPECT_EQ(report.output, RedirectedConsole("Punktrichter.html\nPunktrichter.csv\n"));
  EXPECT_EQ(report.errors, "");
  std::map<std::string, std::string> after = folder.Contents();
  ASSERT_EQ(after.count("Punktrichter.html"), 1U);
  ASSERT_EQ(after.count("Punktrichter.csv"), 1U);
  EXPECT_NE(after["Punktrichter.html"].find("keine Baunoten"), std::string::npos);
  after.erase("Punktrichter.html");
  after.erase("Punktrichter.csv");
  // Every file it did not write is byte for byte what it was.
  EXPECT_TRUE(after == before);

  // q7r run again beside the report writes the same reports.
  const ProcessResult second = RunProgram(folder.path(), {"g", "3"});
  ASSERT_EQ(second.exitStatus, 0) << second.errors;
  std::map<std::string, std::string> again = folder.Contents();
  again.erase("Punktrichter.html");
  again.erase("Punktrichter.csv");
  EXPECT_TRUE(WithoutClock(again) == WithoutClock(before));
  EXPECT_NE(WithoutClock(before).at("Ergebnis.txt"), before.at("Ergebnis.txt"));
}

// A faulty pilot file ends the walk as in a run: the report holds the
// pilots before it, and the status says it is incomplete.
TEST(JudgesProgramTest, AFaultyPilotFileLeavesTheReportOfThePilotsBefore) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  folder.Write("TEILN_04.dat", "Name: nur ein Kopf\r\n");
  const ProcessResult result =
      RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"punktrichter", "g", "3"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.errors.find("q7r-export: TEILN_04.dat ist fehlerhaft; exportiert sind die 3 "
                               "Teilnehmer davor"),
            std::string::npos)
      << result.errors;
  const std::string page = folder.Read("Punktrichter.html");
  EXPECT_NE(page.find("(TEILN_03)</h2>"), std::string::npos);
  EXPECT_EQ(page.find("(TEILN_04)"), std::string::npos);
  EXPECT_TRUE(folder.Exists("Punktrichter.csv"));
}

TEST(JudgesProgramTest, RefusedCallsAndMarksWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {{"punktrichter", "-o", "x.html", "g", "3"}, 2, "Aufruf: q7r-export"},
      {{"punktrichter"}, 2, "Aufruf: q7r-export"},
      {{"punktrichter", "g", "3", "fehlt"}, 1, "Ordner fehlt nicht lesbar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.size());
    ScratchFolder folder;
    folder.CopyFrom(Examples());
    const ProcessResult result = RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), c.arguments);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
    EXPECT_FALSE(folder.Exists("Punktrichter.html"));
  }
  // A mark in tenths cannot be compared in half points: named, nothing
  // written.
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  std::string pilot = folder.Read("TEILN_02.dat");
  const std::size_t start = pilot.find("Start:");
  ASSERT_NE(start, std::string::npos);
  const std::size_t mark = pilot.find_first_of("0123456789", start);
  const std::size_t end = pilot.find(' ', mark);
  pilot.replace(mark, end - mark, "7.3");
  folder.Write("TEILN_02.dat", pilot);
  const ProcessResult result =
      RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"punktrichter", "f", "1"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.errors.find("q7r-export: TEILN_02.dat: die Note 7.30 von Punktrichter 1 (1. "
                               "Durchgang, Start) ist kein ganzer oder halber Punkt"),
            std::string::npos)
      << result.errors;
  EXPECT_FALSE(folder.Exists("Punktrichter.html"));
  EXPECT_FALSE(folder.Exists("Punktrichter.csv"));
}

}  // namespace
}  // namespace q7r
