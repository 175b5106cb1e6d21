// Whole runs of the program as a process when the operating system gets in
// the way: a report name taken by a directory, a device, a named pipe or a
// link to an input, a report that cannot grow, an input name that is a
// directory, a console nobody reads, and standard input or output closed.
// Each run must exit normally, with status 1 when a report could not be
// written, and end the way a run on a suitably changed folder ends: a file
// that cannot be opened is a missing file, and a report that cannot be
// written leaves its failure pending for the next step that tests it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
using q7r::testing::RunProgram;
using q7r::testing::ScratchFolder;
using q7r::testing::StandardInput;
using q7r::testing::StandardOutput;
using q7r::testing::WithCrLf;

const std::string kCoefficients = WithCrLf(
    "Baukoeffizienten\n"
    "10 10 10 10 10 10 10 10\n"
    "Flugkoeffizienten\n"
    "5 5 5 5 5 5 5 5 5 5 5 5 5\n"
    "Baufaktor\n"
    "1.5\n"
    "Flugfaktor\n"
    "1\n");

const std::string kInfo = WithCrLf("Offene Meisterschaft\nFlugplatz am See\nTag: \n");

std::string Participant(const std::string& name, int startNumber, int flightLines = 13) {
  ParticipantText p;
  p.name = name;
  p.startNumber = std::to_string(startNumber);
  p.buildMarks = "   7  7.5  8";
  p.flightItems = flightLines;
  return p.Text();
}

// The competition: koeff.dat, the info file and participants 1 to count.
void WriteCompetition(const ScratchFolder& folder, int count = 3) {
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("q7r_info.txt", kInfo);
  const char* names[] = {"Pilot Eins", "Pilotin Zwei", "Pilot Drei"};
  for (int n = 1; n <= count; ++n) {
    folder.Write("TEILN_0" + std::to_string(n) + ".dat", Participant(names[n - 1], n));
  }
}

// A report without its date line, which shows the clock of its run.
std::string WithoutClock(const std::string& report) {
  std::string result;
  std::size_t start = 0;
  for (int line = 0; start < report.size(); ++line) {
    std::size_t end = report.find("\r\n", start);
    end = end == std::string::npos ? report.size() : end + 2;
    const std::string text = report.substr(start, end - start);
    if (text.find(" Uhr\r\n") == std::string::npos) result += text;
    start = end;
  }
  return result;
}

// The reports of a folder (every regular file but the inputs), clock removed.
std::map<std::string, std::string> Reports(const ScratchFolder& folder) {
  std::map<std::string, std::string> reports;
  for (const auto& [name, content] : folder.Contents()) {
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dat") continue;
    if (name == "q7r_info.txt") continue;
    reports[name] = WithoutClock(content);
  }
  return reports;
}

struct RunOutcome {
  ProcessResult result;
  std::map<std::string, std::string> reports;
};

RunOutcome RunIn(const ScratchFolder& folder) {
  RunOutcome run{RunProgram(folder.path(), {"g", "3"}), {}};
  run.reports = Reports(folder);
  return run;
}

// A run on a folder holding the files that the case leaves readable.
RunOutcome ReferenceRun(int participants, bool withInfo = true, bool withCoefficients = true) {
  ScratchFolder folder;
  WriteCompetition(folder, participants);
  if (!withInfo) fs::remove(folder.path() + "/q7r_info.txt");
  if (!withCoefficients) fs::remove(folder.path() + "/koeff.dat");
  return RunIn(folder);
}

const std::string kResultsConfirmation = " Endergebnisse im File Ergebnis.txt !\n";
const std::string kStartListConfirmation = " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";

std::string Without(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

TEST(OsFailureTest, ResultsListNameTakenByADirectory) {
  // Creating the list fails; the failure stays pending through the rest of
  // the run: no confirmation, and the start list is created but stays empty.
  ScratchFolder folder;
  WriteCompetition(folder);
  fs::create_directory(folder.path() + "/Ergebnis.txt");
  const RunOutcome run = RunIn(folder);
  const RunOutcome reference = ReferenceRun(3);
  EXPECT_EQ(run.result.exitStatus, 1);
  EXPECT_EQ(run.result.errors,
            "q7r: Ergebnis.txt konnte nicht angelegt werden: ist ein Verzeichnis\n"
            "q7r: TN_Liste.txt blieb leer: ein fr\xC3\xBCherer Fehler verhinderte das "
            "Schreiben\n");
  EXPECT_EQ(run.result.output, Without(Without(reference.result.output, kResultsConfirmation),
                                       kStartListConfirmation));
  EXPECT_TRUE(fs::is_directory(folder.path() + "/Ergebnis.txt"));
  EXPECT_TRUE(fs::is_empty(folder.path() + "/Ergebnis.txt"));
  std::map<std::string, std::string> expected = reference.reports;
  expected.erase("Ergebnis.txt");
  expected["TN_Liste.txt"] = "";
  EXPECT_EQ(run.reports, expected);
}

TEST(OsFailureTest, ScoreSheetNameLinkedToADevice) {
  // TEILN_01.out leads to /dev/full: a device is no report, so the sheet
  // cannot be created; the failure is taken up when file 02 is opened, and
  // file 02 then counts as missing.
  ScratchFolder folder;
  WriteCompetition(folder);
  fs::create_symlink("/dev/full", folder.path() + "/TEILN_01.out");
  const RunOutcome run = RunIn(folder);
  const RunOutcome reference = ReferenceRun(1);
  EXPECT_EQ(run.result.exitStatus, 1);
  EXPECT_EQ(run.result.errors,
            "q7r: TEILN_01.out konnte nicht angelegt werden: keine gew\xC3\xB6hnliche Datei "
            "(eine benannte Pipe oder ein Ger\xC3\xA4t)\n");
  EXPECT_EQ(run.result.output, reference.result.output);
  EXPECT_TRUE(fs::is_symlink(folder.path() + "/TEILN_01.out"));
  EXPECT_FALSE(folder.Exists("TEILN_02.out"));
  std::map<std::string, std::string> expected = reference.reports;
  expected.erase("TEILN_01.out");  // a link to a device, not a regular file
  EXPECT_EQ(run.reports, expected);
}

// The input files of a folder (the participant files and the info file),
// as they stand.
std::map<std::string, std::string> Inputs(const ScratchFolder& folder) {
  std::map<std::string, std::string> inputs;
  for (const auto& [name, content] : folder.Contents()) {
    if (name.find(".dat") != std::string::npos || name == "q7r_info.txt") inputs[name] = content;
  }
  return inputs;
}

TEST(OsFailureTest, ReportNameThatIsAPipeOrALinkToAnInputIsNotCreated) {
  // Under each report name a named pipe nobody reads (opening it for
  // writing would wait for ever), a symbolic link to a participant file
  // still to be read, a hard link to the coefficient file, or a symbolic
  // link whose target does not exist. None of them
  // is written: the create fails as for a directory, the inputs stay as
  // they are, and the run ends at once with status 1.
  const std::string notOrdinary =
      "keine gew\xC3\xB6hnliche Datei (eine benannte Pipe oder ein Ger\xC3\xA4t)";
  const std::string leadsToAnInput =
      "der Name f\xC3\xBChrt auf eine Eingabedatei, die unver\xC3\xA4ndert bleibt";
  const std::string dangling = "ein symbolischer Verweis auf eine Datei, die es nicht gibt";
  const std::string leftEmpty =
      "q7r: TN_Liste.txt blieb leer: ein fr\xC3\xBCherer Fehler verhinderte das Schreiben\n";
  const RunOutcome one = ReferenceRun(1);
  const RunOutcome all = ReferenceRun(3);
  struct Kind {
    const char* what;
    std::function<void(const std::string& folder, const std::string& name)> make;
    const std::string& reason;
  };
  const Kind kinds[] = {
      {"named pipe",
       [](const std::string& folder, const std::string& name) {
         ASSERT_EQ(mkfifo((folder + "/" + name).c_str(), 0644), 0);
       },
       notOrdinary},
      {"symbolic link to TEILN_03.dat",
       [](const std::string& folder, const std::string& name) {
         fs::create_symlink("TEILN_03.dat", folder + "/" + name);
       },
       leadsToAnInput},
      {"hard link to koeff.dat",
       [](const std::string& folder, const std::string& name) {
         fs::create_hard_link(folder + "/koeff.dat", folder + "/" + name);
       },
       leadsToAnInput},
      // No file is ever created through a link to nothing.
      {"symbolic link to nothing",
       [](const std::string& folder, const std::string& name) {
         fs::create_symlink("fehlt.txt", folder + "/" + name);
       },
       dangling},
  };
  for (const char* name : {"TEILN_01.out", "Ergebnis.txt", "TN_Liste.txt"}) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(name) + " as " + kind.what);
      ScratchFolder folder;
      WriteCompetition(folder);
      kind.make(folder.path(), name);
      const auto inputs = Inputs(folder);
      const std::string coefficients = folder.Read("koeff.dat");
      const RunOutcome run = RunIn(folder);
      ASSERT_EQ(run.result.exitStatus, 1) << run.result.output;  // -1 after a hang
      EXPECT_EQ(Inputs(folder), inputs);
      EXPECT_EQ(folder.Read("koeff.dat"), coefficients);
      // What stands under the name is still there as it was.
      const auto kept = fs::symlink_status(folder.path() + "/" + name).type();
      EXPECT_TRUE(kept == fs::file_type::fifo || kept == fs::file_type::symlink ||
                  fs::hard_link_count(folder.path() + "/" + name) == 2);
      EXPECT_FALSE(fs::exists(folder.path() + "/fehlt.txt"));
      std::map<std::string, std::string> reports = run.reports;
      reports.erase(name);
      std::map<std::string, std::string> expected;
      std::string console;
      std::string errors =
          "q7r: " + std::string(name) + " konnte nicht angelegt werden: " + kind.reason + "\n";
      if (std::string(name) == "TEILN_01.out") {
        // The failure ends the walk at file 02, as if it were missing.
        console = one.result.output;
        expected = one.reports;
      } else if (std::string(name) == "Ergebnis.txt") {
        // Pending from then on: no confirmation, and an empty start list.
        console = Without(Without(all.result.output, kResultsConfirmation), kStartListConfirmation);
        expected = all.reports;
        expected["TN_Liste.txt"] = "";
        errors += leftEmpty;
      } else {
        console = Without(all.result.output, kStartListConfirmation);
        expected = all.reports;
      }
      expected.erase(name);
      EXPECT_EQ(run.result.output, console);
      EXPECT_EQ(run.result.errors, errors);
      EXPECT_EQ(reports, expected);
    }
  }
}

TEST(OsFailureTest, SymbolicLinkToAnotherFileIsWrittenThrough) {
  ScratchFolder folder;
  WriteCompetition(folder);
  folder.Write("Liste_alt.txt", "alt");
  fs::create_symlink("Liste_alt.txt", folder.path() + "/TN_Liste.txt");
  const RunOutcome run = RunIn(folder);
  const RunOutcome reference = ReferenceRun(3);
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(run.result.errors, "");
  EXPECT_EQ(run.result.output, reference.result.output);
  EXPECT_TRUE(fs::is_symlink(folder.path() + "/TN_Liste.txt"));
  EXPECT_EQ(WithoutClock(folder.Read("Liste_alt.txt")), reference.reports.at("TN_Liste.txt"));
}

TEST(OsFailureTest, InputNameTakenByADirectoryCannotBeRead) {
  // A directory under an input name ends the reading where a missing file
  // would, with the same console and reports; but only a missing file is a
  // complete run: the error stream names the file and the reason.
  const std::string directoryReason = " konnte nicht gelesen werden: ist ein Verzeichnis\n";
  struct Case {
    const char* directory;
    int participants;  // those a reference run gets
    bool withInfo;
    bool withCoefficients;
    std::string errors;  // "" for those of the reference run
  };
  const Case cases[] = {
      {"TEILN_02.dat", 1, true, true, "q7r: TEILN_02.dat" + directoryReason},
      // found without regard to case
      {"teiln_02.dat", 1, true, true, "q7r: TEILN_02.dat" + directoryReason},
      {"q7r_info.txt", 3, false, true, ""},
      {"koeff.dat", 3, true, false, "q7r: koeff.dat" + directoryReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    ScratchFolder folder;
    WriteCompetition(folder);
    const std::string taken = folder.path() + "/" + c.directory;
    fs::remove(taken);
    if (std::string(c.directory) == "teiln_02.dat") fs::remove(folder.path() + "/TEILN_02.dat");
    fs::create_directory(taken);
    const RunOutcome run = RunIn(folder);
    const RunOutcome reference = ReferenceRun(c.participants, c.withInfo, c.withCoefficients);
    EXPECT_EQ(run.result.exitStatus, c.errors.empty() ? 0 : 1);
    EXPECT_EQ(run.result.errors, c.errors.empty() ? reference.result.errors : c.errors);
    EXPECT_EQ(run.result.output, reference.result.output);
    EXPECT_EQ(run.reports, reference.reports);
    EXPECT_TRUE(fs::is_directory(taken));
  }
}

TEST(OsFailureTest, ParticipantFileThatCannotBeOpenedEndsTheWalkAsIncomplete) {
  // Only a regular file is read: a pipe nobody writes into could stall the
  // run, and a link to /dev/zero gives bytes without end and no colon. A
  // file without read permission cannot be opened either. Each ends the
  // walk without a console line, as if file 02 were not there, but the run
  // is incomplete and the error stream says why.
  ScratchFolder referenceFolder;
  WriteCompetition(referenceFolder, 1);
  const RunOutcome reference = RunIn(referenceFolder);
  ASSERT_EQ(reference.result.output.find("TEILN_02.dat"), std::string::npos);
  const auto makePipe = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); };
  const auto linkDevice = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
  const auto noPermission = [](const std::string& path) {
    std::ofstream(path) << "Name: Pilot Zwei\r\n";
    fs::permissions(path, fs::perms::none);
  };
  struct Case {
    std::function<void(const std::string&)> make;
    std::string reason;
  };
  const bool root = geteuid() == 0;  // permissions do not hold root back
  std::vector<Case> cases = {
      {makePipe, "keine gew\xC3\xB6hnliche Datei (eine benannte Pipe oder ein Ger\xC3\xA4t)"},
      {linkDevice, "keine gew\xC3\xB6hnliche Datei (eine benannte Pipe oder ein Ger\xC3\xA4t)"},
  };
  if (!root) cases.push_back({noPermission, "Zugriff verweigert"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScratchFolder folder;
    WriteCompetition(folder);
    fs::remove(folder.path() + "/TEILN_02.dat");
    c.make(folder.path() + "/TEILN_02.dat");
    const ProcessResult process = RunProgram(folder.path(), {"g", "3"});
    EXPECT_EQ(process.signal, 0);
    EXPECT_EQ(process.exitStatus, 1);
    EXPECT_EQ(process.errors, "q7r: TEILN_02.dat konnte nicht gelesen werden: " + c.reason + "\n");
    EXPECT_EQ(process.output, reference.result.output);
    EXPECT_EQ(Reports(folder), reference.reports);
  }
}

TEST(OsFailureTest, ConsoleNobodyReadsStillGivesEveryReport) {
  // The pipe is closed before the run writes its first line: the console
  // text is lost, the run is not ended by SIGPIPE and writes every report.
  ScratchFolder folder;
  WriteCompetition(folder);
  const ProcessResult process = RunProgram(
      folder.path(), {"g", "3"}, {StandardInput::kDevNull, StandardOutput::kPipeClosedEarly});
  EXPECT_EQ(process.signal, 0);
  EXPECT_EQ(process.exitStatus, 0);
  const RunOutcome reference = ReferenceRun(3);
  EXPECT_EQ(Reports(folder), reference.reports);
  EXPECT_EQ(reference.reports.size(), 5U);
}

TEST(OsFailureTest, StandardInputOrOutputClosed) {
  // Participant 2's file ends after its fifth flight line, so the reader
  // waits for a key at its end. Closed standard input can bring no key:
  // the wait ends at once, as it does with /dev/null, and from then on the
  // key counts as pressed, so file 03's separator search stops at the
  // heading line and the file is faulty. Closed standard output loses the
  // console text, and none of it may end up in a report.
  const struct {
    StandardInput input;
    StandardOutput output;
  } cases[] = {{StandardInput::kClosed, StandardOutput::kPipe},
               {StandardInput::kDevNull, StandardOutput::kClosed},
               {StandardInput::kClosed, StandardOutput::kClosed}};
  ScratchFolder referenceFolder;
  WriteCompetition(referenceFolder);
  referenceFolder.Write("TEILN_02.dat", Participant("Pilotin Zwei", 2, 5));
  const RunOutcome reference = RunIn(referenceFolder);
  ASSERT_EQ(reference.result.exitStatus, 1);  // file 03 is faulty
  ASSERT_EQ(reference.reports.size(), 4U);    // sheets 01 and 02, the two lists
  ASSERT_NE(reference.result.output.find("TEILN_03.datDateien fehlerhaft"), std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.input) * 10 + static_cast<int>(c.output));
    ScratchFolder folder;
    WriteCompetition(folder);
    folder.Write("TEILN_02.dat", Participant("Pilotin Zwei", 2, 5));
    const ProcessResult process = RunProgram(folder.path(), {"g", "3"}, {c.input, c.output});
    EXPECT_EQ(process.signal, 0);
    EXPECT_EQ(process.exitStatus, 1);
    if (c.output == StandardOutput::kPipe) {
      EXPECT_EQ(process.output, reference.result.output);
    }
    EXPECT_EQ(Reports(folder), reference.reports);
  }
}

// The system platform under failures that no file can be made to give
// (a read or close that fails with a device error, an opening refused even
// to root): the system calls on one file are made to fail by strace. Where
// strace is missing or may not trace, the test is skipped.
constexpr const char* kStrace = "/usr/bin/strace";

// strace's words before the program's, which in a cross build start it
// through the emulator: strace runs on this machine, and the emulator turns
// the program's calls into this machine's, which strace sees.
// LeakSanitizer cannot work under ptrace and ends the run with its own
// error, so in the sanitizer build the traced run does without it; every
// other run of the tests looks for leaks.
std::vector<std::string> StraceOf(std::vector<std::string> options,
                                  const std::vector<std::string>& arguments) {
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string asan = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
  options.insert(options.begin(), {"-E", "ASAN_OPTIONS=" + asan + "detect_leaks=0"});
  for (const std::string& word : q7r::testing::ProgramWords(Q7R_BINARY)) options.push_back(word);
  options.insert(options.end(), arguments.begin(), arguments.end());
  return options;
}

// Whether strace can start the program here and trace it: the usage text
// gives exit status 2.
bool StraceWorks() {
  if (access(kStrace, X_OK) != 0) return false;
  ScratchFolder folder;
  const ProcessResult probe =
      q7r::testing::RunTool(kStrace, folder.path(), StraceOf({"-o", "/dev/null"}, {}));
  return probe.exitStatus == 2;
}

// A run of q7r g 3 in the folder whose calls of syscall on the named file
// fail with the error; strace's own lines are left out of the errors.
RunOutcome RunInjected(const ScratchFolder& folder, const std::string& file,
                       const std::string& syscall, const std::string& error) {
  RunOutcome run{q7r::testing::RunTool(kStrace, folder.path(),
                                       StraceOf({"-f", "-o", "/dev/null", "-P", file, "-e",
                                                 "inject=" + syscall + ":error=" + error},
                                                {"g", "3"})),
                 {}};
  std::string errors;
  std::size_t start = 0;
  while (start < run.result.errors.size()) {
    const std::size_t end = std::min(run.result.errors.find('\n', start), run.result.errors.size());
    const std::string line = run.result.errors.substr(start, end + 1 - start);
    if (line.find("strace: ") == std::string::npos) errors += line;
    start = end + 1;
  }
  run.result.errors = errors;
  run.reports = Reports(folder);
  return run;
}

TEST(OsFailureTest, InjectedSystemFailuresOfTheInputs) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is not available here";
  const std::string ioReason = "Ein-/Ausgabefehler des Ger\xC3\xA4ts";
  struct Case {
    std::string file, syscall, error;
    int status;
    std::string errors;
    // The folder of a run without failures that gives the same console
    // and reports.
    std::function<void(const ScratchFolder&)> reference;
  };
  const auto participants = [](int count) {
    return [count](const ScratchFolder& folder) { WriteCompetition(folder, count); };
  };
  const auto faultySecond = [](const ScratchFolder& folder) {
    WriteCompetition(folder, 1);
    folder.Write("TEILN_02.dat", "");
  };
  const std::vector<Case> cases = {
      // A read error makes the file faulty, never a record of the bytes
      // around the lost ones.
      {"TEILN_02.dat", "read", "EIO", 1,
       "q7r: TEILN_02.dat konnte nicht gelesen werden: " + ioReason + "\n", faultySecond},
      // A file that exists but cannot be opened ends the walk there.
      {"TEILN_02.dat", "openat", "EACCES", 1,
       "q7r: TEILN_02.dat konnte nicht gelesen werden: Zugriff verweigert\n", participants(1)},
      {"koeff.dat", "read", "EIO", 1,
       "q7r: koeff.dat konnte nicht gelesen werden: " + ioReason + "\n",
       [](const ScratchFolder& folder) {
         WriteCompetition(folder);
         fs::remove(folder.path() + "/koeff.dat");
       }},
      // A failing close changes nothing: what was read stands.
      {"koeff.dat", "close", "EIO", 0, "", participants(3)},
      {"TEILN_02.dat", "close", "EIO", 0, "", participants(3)},
      {"q7r_info.txt", "close", "EIO", 0, "", participants(3)},
      // The info file that cannot be read gives the default titles.
      {"q7r_info.txt", "read", "EIO", 0, "",
       [](const ScratchFolder& folder) {
         WriteCompetition(folder);
         fs::remove(folder.path() + "/q7r_info.txt");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.syscall + " " + c.file);
    ScratchFolder folder;
    WriteCompetition(folder);
    const RunOutcome run = RunInjected(folder, c.file, c.syscall, c.error);
    ScratchFolder referenceFolder;
    c.reference(referenceFolder);
    const RunOutcome reference = RunIn(referenceFolder);
    EXPECT_EQ(run.result.exitStatus, c.status);
    EXPECT_EQ(run.result.errors, c.status == 1 ? c.errors : reference.result.errors);
    EXPECT_EQ(run.result.output, reference.result.output);
    EXPECT_EQ(run.reports, reference.reports);
  }
}

}  // namespace
}  // namespace q7r
