// Whole runs of the program as a process, every output byte compared with
// the golden files under tests/e2e/golden/<case>/:
//   input/       the files the run starts with,
//   expected/    every file the run creates, byte for byte,
//   console.txt  the console text (UTF-8, LF line ends).
// The reports' date line depends on the clock: in the golden files its date
// and time stand as <<CLOCK>>, and the run must have written the date and
// time of one second between the clock readings before and after it, the
// same in every file.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/lines.h"
#include "support/participant_text.h"
#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::ParticipantText;
using q7r::testing::ProcessResult;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgram;
using q7r::testing::ScratchFolder;

const std::string kClockMark = "<<CLOCK>>";

std::string GoldenFolder(const std::string& name) {
  return std::string(Q7R_SOURCE_DIR) + "/tests/e2e/golden/" + name;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// The date and time part of the reports' date line for one second, with
// blank-padded numbers: " 5. 3.2000  14: 5: 9 Uhr".
std::string ClockText(std::time_t second) {
  const std::tm local = q7r::testing::LocalTimeOf(second);
  char text[64];
  std::snprintf(text, sizeof text, "%2d.%2d.%4d  %2d:%2d:%2d Uhr", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string WithClock(std::string text, const std::string& clock) {
  for (std::size_t at = text.find(kClockMark); at != std::string::npos;
       at = text.find(kClockMark, at + clock.size())) {
    text.replace(at, kClockMark.size(), clock);
  }
  return text;
}

struct RunRecord {
  ProcessResult process;
  std::map<std::string, std::string> created;  // every file that was not there before
  std::time_t before = 0;
  std::time_t after = 0;
};

RunRecord RunIn(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
  const std::map<std::string, std::string> inputs = folder.Contents();
  RunRecord run;
  run.before = std::time(nullptr);
  run.process = RunProgram(folder.path(), arguments);
  run.after = std::time(nullptr);
  for (const auto& [name, content] : folder.Contents()) {
    const auto input = inputs.find(name);
    if (input == inputs.end()) {
      run.created[name] = content;
    } else {
      EXPECT_EQ(content, input->second) << name << " was changed";
    }
  }
  return run;
}

// Each expected file must equal the created one with the clock of one and
// the same second of the run.
void ExpectFilesMatch(const std::map<std::string, std::string>& expected, const RunRecord& run) {
  for (std::time_t second = run.before; second <= run.after; ++second) {
    const std::string clock = ClockText(second);
    bool all = true;
    for (const auto& [name, text] : expected) {
      const auto created = run.created.find(name);
      all = all && created != run.created.end() && created->second == WithClock(text, clock);
    }
    if (all) return;
  }
  const std::string clock = ClockText(run.after);
  for (const auto& [name, text] : expected) {
    const auto created = run.created.find(name);
    if (created == run.created.end()) {
      ADD_FAILURE() << name << " was not created";
    } else {
      EXPECT_EQ(created->second, WithClock(text, clock)) << name;
    }
  }
}

std::set<std::string> Names(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& entry : files) names.insert(entry.first);
  return names;
}

// How a golden case's run ends: its exit status and its error stream.
struct Ending {
  int exitStatus = 0;
  std::string errors;
};

// Runs one golden case whose inputs are in its input folder; the run must
// create exactly the expected files.
void CheckGoldenCase(const std::string& name, const std::vector<std::string>& arguments,
                     const Ending& ending = {}, std::string inputs = "") {
  SCOPED_TRACE(name);
  const std::string golden = GoldenFolder(name);
  ASSERT_TRUE(fs::exists(golden + "/console.txt"));
  if (inputs.empty()) inputs = golden + "/input";
  ScratchFolder folder;
  // Only the input files: a folder such as examples/ may hold other files.
  for (const auto& [file, content] : ReadFolder(inputs)) {
    const bool participant =
        file.rfind("TEILN_", 0) == 0 && file.size() == 12 && file.substr(8) == ".dat";
    if (participant || file == "koeff.dat" || file == "q7r_info.txt") folder.Write(file, content);
  }
  const RunRecord run = RunIn(folder, arguments);
  EXPECT_EQ(run.process.exitStatus, ending.exitStatus);
  EXPECT_EQ(run.process.errors, RedirectedConsole(ending.errors));
  EXPECT_EQ(run.process.output, RedirectedConsole(ReadFile(golden + "/console.txt")));
  const std::map<std::string, std::string> expected = ReadFolder(golden + "/expected");
  EXPECT_EQ(Names(run.created), Names(expected));
  ExpectFilesMatch(expected, run);
}

const std::string kCheckHint = "; q7r-check erkl\xC3\xA4rt, was daran falsch ist\n";

TEST(EndToEndTest, NoArgumentShowsTheUsageOnly) { CheckGoldenCase("no_argument", {}, {2, ""}); }

TEST(EndToEndTest, HelpShowsTheUsageOnly) {
  // --help is no one-character mode: the usage, exit status 2, no report.
  CheckGoldenCase("no_argument", {"--help"}, {2, ""});
}

TEST(EndToEndTest, MissingCoefficientFileEndsTheRun) {
  CheckGoldenCase("koeff_missing", {"g", "3"},
                  {1, "q7r: koeff.dat fehlt oder ist fehlerhaft" + kCheckHint});
}

// Build judging only, two rounds; participant file 01 is missing, so 02 is
// never read and the lists have no rows and empty titles.
TEST(EndToEndTest, FirstParticipantFileMissing) { CheckGoldenCase("first_missing", {"b", "2"}); }

// Three participants, the third of them with a negative channel, the second
// with a four-digit channel, long texts and no build marks from judge 3;
// file 05 lies behind the gap.
TEST(EndToEndTest, ParticipantsUpToAGap) { CheckGoldenCase("gap", {"g", "3"}); }

// Flight judging only, one round; file 02 has a mark with a decimal comma.
TEST(EndToEndTest, FaultySecondFile) {
  CheckGoldenCase("faulty_second", {"f", "1"},
                  {1, "q7r: TEILN_02.dat ist fehlerhaft" + kCheckHint});
}

// The example competition of examples/: twelve participants, one of them
// without build marks from judge 3, in every judging mode and with every
// round count that changes the output.
TEST(EndToEndTest, ExampleCompetition) {
  const std::string examples = std::string(Q7R_SOURCE_DIR) + "/examples";
  ASSERT_TRUE(fs::exists(examples + "/TEILN_01.dat"));
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"b", "3"}, {"f", "3"}, {"x", "3"}, {"g", "0"}, {"g", "1"}, {"g", "2"}, {"g", "3"}};
  for (const auto& [mode, rounds] : runs) {
    CheckGoldenCase("example_" + mode + rounds, {mode, rounds}, {}, examples);
  }
}

// Participant n of 99: start number 100 - n, channel n, judge 3 without
// build marks for every seventh, marks from simple residues so that totals
// tie and the flight score or the number decides.
std::string GeneratedParticipant(int n) {
  ParticipantText p;
  p.name = "Teilnehmer " + std::to_string(n);
  p.club = "Verein " + std::to_string(n);
  p.startNumber = std::to_string(100 - n);
  p.model = "Modell " + std::to_string(n);
  p.channel = std::to_string(n);
  p.noise = "80";
  p.buildHeading = {"-----"};
  p.flightHeading = {"-----"};
  for (int item = 1; item <= 8; ++item) {
    p.buildLines[item] = "Baupunkt " + std::to_string(item) + ": " +
                         std::to_string((n + item) % 10) + " 5 " +
                         std::to_string(n % 7 == 0 ? 0 : item % 3);
  }
  for (int item = 1; item <= 13; ++item) {
    std::string& line = p.flightLines[item] = "Flugfigur " + std::to_string(item) + ":";
    for (int round = 1; round <= 3; ++round) {
      line += " " + std::to_string((n * round + item) % 10) + " " +
              std::to_string((n + round) % 10) + " 7.5";
    }
  }
  return p.Text();
}

std::string SheetName(int n) {
  return std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".out";
}

TEST(EndToEndTest, NinetyNineParticipants) {
  const std::string golden = GoldenFolder("participants_99");
  ScratchFolder folder;
  folder.CopyFrom(golden + "/input");
  for (int n = 1; n <= 99; ++n) {
    folder.Write(std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".dat",
                 GeneratedParticipant(n));
  }
  // Never read: the walk ends after 99.
  folder.Write("TEILN_100.dat", GeneratedParticipant(1));
  const RunRecord run = RunIn(folder, {"g", "2"});
  EXPECT_EQ(run.process.exitStatus, 0);
  EXPECT_EQ(run.process.errors, "");
  EXPECT_EQ(run.process.output, RedirectedConsole(ReadFile(golden + "/console.txt")));
  std::set<std::string> names = {"Ergebnis.txt", "TN_Liste.txt"};
  for (int n = 1; n <= 99; ++n) names.insert(SheetName(n));
  EXPECT_EQ(Names(run.created), names);
  // Goldens for the first and last sheet and both lists; every other sheet
  // has the sheet's 58 lines.
  ExpectFilesMatch(ReadFolder(golden + "/expected"), run);
  for (const auto& [name, content] : run.created) {
    if (name.rfind("TEILN_", 0) != 0) continue;
    std::size_t lines = 0;
    for (std::size_t at = content.find("\r\n"); at != std::string::npos;
         at = content.find("\r\n", at + 2)) {
      ++lines;
    }
    EXPECT_EQ(lines, 58U) << name;
    EXPECT_NE(content.find(" Name:      Teilnehmer "), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace q7r
