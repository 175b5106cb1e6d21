// The program on a POSIX system: input names found without regard to letter
// case, report names exactly as given, the console shown as UTF-8, and a
// console that cannot be written (a closed pipe, a full disk) costing only
// its text.
#include "platform/posix/posix_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "input/input_names.h"
#include "platform/failure_reasons.h"
#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/participant_text.h"
#include "support/run_process.h"
#include "textio/console.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::EveryMarkOne;
using q7r::testing::ParticipantText;
using q7r::testing::ProcessResult;
using q7r::testing::RunProgram;
using q7r::testing::ScratchFolder;
using q7r::testing::StandardInput;
using q7r::testing::StandardOutput;
using q7r::testing::WithCrLf;

const std::string kBanner =
    "---------- Datenauswerteprogramm Q7R-B  V1.00 ----------\n"
    "-------------- (c) Q7R-B Entwicklerteam 2026 -----------\n";
const std::string kConfirmations =
    " Endergebnisse im File Ergebnis.txt !\n"
    " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";

const std::string kCoefficients = WithCrLf(
    "Bau\n1 1 1 1 1 1 1 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nBaufaktor\n1\nFlugfaktor\n1\n");

// Every mark 1: build score 24, flight score 39 in every round.
std::string Participant(const std::string& name) {
  ParticipantText p = EveryMarkOne();
  p.name = name;
  p.startNumber = "1";
  return p.Text();
}

// The console line of Participant(name) for a name of 14 characters or less.
std::string ConsoleLine(const std::string& fileName, const std::string& name) {
  return fileName + " " + name + std::string(14 - name.size(), ' ') +
         "  MFV        Hochdecker     35    24.0   39.0   63.0\n";
}

bool EndedWithZero(const ProcessResult& outcome) {
  return !outcome.timedOut && outcome.exitStatus == 0;
}

std::string CaseRun(const std::vector<std::pair<std::string, std::string>>& files,
                    const std::vector<std::string>& folders = {}, int exitStatus = 0) {
  ScratchFolder folder;
  for (const auto& [name, content] : files) folder.Write(name, content);
  for (const std::string& name : folders) fs::create_directory(folder.path() + "/" + name);
  const ProcessResult outcome = RunProgram(folder.path(), {"g", "1"});
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_EQ(outcome.exitStatus, exitStatus);
  return outcome.output;
}

TEST(PosixPlatformTest, InputNamesIgnoreLetterCase) {
  // Found under other letter cases.
  EXPECT_EQ(CaseRun({{"koeff.DAT", kCoefficients}, {"Teiln_01.DAT", Participant("Anders")}}),
            kBanner + ConsoleLine("TEILN_01.dat", "Anders") + kConfirmations);
  // Several matches: the first in byte order (upper case sorts first).
  EXPECT_EQ(CaseRun({{"KOEFF.DAT", kCoefficients},
                     {"teiln_01.dat", Participant("Klein")},
                     {"Teiln_01.dat", Participant("Gemischt")},
                     {"TEILN_01.DAT", Participant("Gross")}}),
            kBanner + ConsoleLine("TEILN_01.dat", "Gross") + kConfirmations);
  // The exact name wins over a match that sorts before it.
  EXPECT_EQ(CaseRun({{"koeff.dat", kCoefficients},
                     {"TEILN_01.DAT", Participant("Gross")},
                     {"TEILN_01.dat", Participant("Genau")}}),
            kBanner + ConsoleLine("TEILN_01.dat", "Genau") + kConfirmations);
}

TEST(PosixPlatformTest, DirectoryUnderAnInputNameCannotBeOpened) {
  // The exact name is a directory: the walk ends there, even with a file of
  // another letter case beside it, and the run is incomplete.
  EXPECT_EQ(CaseRun({{"koeff.dat", kCoefficients}, {"Teiln_01.dat", Participant("Anders")}},
                    {"TEILN_01.dat"}, 1),
            kBanner + kConfirmations);
  // The first match in byte order is a directory.
  EXPECT_EQ(CaseRun({{"koeff.dat", kCoefficients},
                     {"TEILN_01.dat", Participant("Eins")},
                     {"teiln_02.dat", Participant("Zwei")}},
                    {"TEILN_02.DAT"}, 1),
            kBanner + ConsoleLine("TEILN_01.dat", "Eins") + kConfirmations);
  EXPECT_EQ(CaseRun({{"TEILN_01.dat", Participant("Eins")}}, {"koeff.dat"}, 1),
            kBanner + " Koeffizientendatei existiert nicht !\n");
}

TEST(PosixPlatformTest, ReportsAreCreatedUnderExactlyTheirNames) {
  ScratchFolder folder;
  folder.Write("koeff.DAT", kCoefficients);
  folder.Write("Teiln_01.DAT", Participant("Anders"));
  folder.Write("Q7R_INFO.TXT", WithCrLf("Titel aus der Infodatei\n\nAm\n"));
  // Reports of other letter cases are neither reused nor touched.
  for (const char* name : {"teiln_01.out", "ergebnis.txt", "TN_LISTE.TXT"}) {
    folder.Write(name, "alt");
  }
  const ProcessResult outcome = RunProgram(folder.path(), {"g", "1"});
  EXPECT_TRUE(EndedWithZero(outcome));
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"Ergebnis.txt", "Q7R_INFO.TXT", "TEILN_01.out",
                                      "TN_LISTE.TXT", "TN_Liste.txt", "Teiln_01.DAT",
                                      "ergebnis.txt", "koeff.DAT", "teiln_01.out"}));
  for (const char* name : {"teiln_01.out", "ergebnis.txt", "TN_LISTE.TXT"}) {
    EXPECT_EQ(folder.Read(name), "alt") << name;
  }
  // The info file was found: its title heads the reports.
  const std::string title = std::string(26, ' ') + "Titel aus der Infodatei\r\n";
  EXPECT_EQ(folder.Read("TEILN_01.out").substr(2, title.size()), title);
  EXPECT_EQ(folder.Read("TN_Liste.txt").substr(2, title.size()), title);
}

// The system platform in a folder that cannot be listed, as one of mode
// 0311 (searchable, not readable) is for anybody but root: the listing
// fails, whoever runs the test.
class UnlistedFolderPlatform : public PosixPlatform {
 protected:
  int ListEntries(FolderListing* /*entries*/, dev_t* /*device*/) override { return EACCES; }
};

// Makes the folder the working directory while it lives.
class InFolder {
 public:
  explicit InFolder(const std::string& path) : before_(fs::current_path()) {
    fs::current_path(path);
  }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

// Under report and export names: links to the inputs, a name in another
// letter case of an input, a link to nothing, and a link to another file,
// which is written through. The same whether the run can list its folder
// (and answers from that listing) or not.
void RefusesReportNamesLeadingToAnInput(PosixPlatform& platform) {
  const std::string leadsToAnInput =
      "der Name f\xC3\xBChrt auf eine Eingabedatei, die unver\xC3\xA4ndert bleibt";
  const std::string dangling = "ein symbolischer Verweis auf eine Datei, die es nicht gibt";
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", Participant("Eins"));
  folder.Write("Teiln_02.DAT", Participant("Zwei"));
  folder.Write("KOEFF.DAT", "anders");
  folder.Write("alt.txt", "alt");
  fs::create_symlink("koeff.dat", folder.path() + "/Ergebnis.txt");
  fs::create_hard_link(folder.path() + "/TEILN_01.dat", folder.path() + "/TN_Liste.txt");
  fs::create_symlink("fehlt.txt", folder.path() + "/TEILN_01.out");
  fs::create_symlink("alt.txt", folder.path() + "/TEILN_02.out");
  // Found only without regard to case, by the run's own reading.
  fs::create_symlink("Teiln_02.DAT", folder.path() + "/Ergebnis.csv");
  const auto before = folder.Contents();
  const InFolder inside(folder.path());
  platform.SetInputNames(CompetitionInputNames());
  FileHandle handle = kNoFile;
  // The run has read participant 2 through its exact name.
  ASSERT_EQ(platform.OpenForReading("Teiln_02.DAT", &handle), 0);
  ASSERT_EQ(platform.Close(handle), 0);
  struct Case {
    const char* name;
    std::string reason;
  };
  const Case refused[] = {
      {"Ergebnis.txt", leadsToAnInput}, {"TN_Liste.txt", leadsToAnInput},
      {"KOEFF.DAT", leadsToAnInput},    {"Ergebnis.csv", leadsToAnInput},
      {"TEILN_01.out", dangling},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    handle = kNoFile;
    const int code = platform.CreateForWriting(c.name, &handle);
    ASSERT_NE(code, 0);
    EXPECT_EQ(platform.DescribeFailure(code), c.reason);
  }
  EXPECT_EQ(folder.Contents(), before);
  EXPECT_FALSE(fs::exists(folder.path() + "/fehlt.txt"));
  ASSERT_EQ(platform.CreateForWriting("TEILN_02.out", &handle), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform.WriteBlock(handle, "neu", 3, &written), 0);
  ASSERT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(folder.Read("alt.txt"), "neu");
}

TEST(PosixPlatformTest, ReportNamesLeadingToAnInputAreRefused) {
  PosixPlatform listing;
  RefusesReportNamesLeadingToAnInput(listing);
}

TEST(PosixPlatformTest, ReportNamesLeadingToAnInputAreRefusedWithoutAListing) {
  UnlistedFolderPlatform unlisted;
  RefusesReportNamesLeadingToAnInput(unlisted);
}

// A run may answer from the one listing of its folder that it took; once
// the run has ended, the folder counts as it is again: a file that has
// become a directory, a name that has come. A later run knows only the
// inputs it finds itself: a file that was an input of an earlier run is an
// ordinary file now that no input name leads to it.
TEST(PosixPlatformTest, WhatARunFoundOfItsFolderEndsWithTheRun) {
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", Participant("Eins"));
  folder.Write("TEILN_03.dat", Participant("Drei"));
  PosixPlatform platform;
  const InFolder inside(folder.path());
  platform.SetInputNames(CompetitionInputNames());
  FileHandle handle = kNoFile;
  for (const char* name : {"TEILN_01.dat", "TEILN_03.dat"}) {
    ASSERT_EQ(platform.OpenForReading(name, &handle), 0) << name;
    ASSERT_EQ(platform.Close(handle), 0);
  }
  EXPECT_TRUE(platform.IsMissingFile(platform.OpenForReading("TEILN_02.dat", &handle)));
  platform.SetInputNames({});

  fs::remove(folder.path() + "/TEILN_01.dat");
  fs::create_directory(folder.path() + "/TEILN_01.dat");
  folder.Write("TEILN_02.dat", Participant("Zwei"));
  fs::rename(folder.path() + "/TEILN_03.dat", folder.path() + "/Ergebnis.txt");
  EXPECT_EQ(platform.DescribeFailure(platform.OpenForReading("TEILN_01.dat", &handle)),
            reasons::kIsADirectory);
  ASSERT_EQ(platform.OpenForReading("TEILN_02.dat", &handle), 0);
  ASSERT_EQ(platform.Close(handle), 0);

  platform.SetInputNames(CompetitionInputNames());
  ASSERT_EQ(platform.CreateForWriting("Ergebnis.txt", &handle), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform.WriteBlock(handle, "neu", 3, &written), 0);
  ASSERT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(folder.Read("Ergebnis.txt"), "neu");
}

TEST(PosixPlatformTest, ARunInAFolderThatCannotBeListedLeavesItsInputs) {
  // The folder of mode 0311 itself. Root may list any folder, so as root
  // the run is started as the user nobody through setpriv, where it exists.
  constexpr const char* kSetpriv = "/usr/bin/setpriv";
  constexpr unsigned kNobody = 65534;
  const bool root = geteuid() == 0;
  if (root && access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "root lists every folder";
  const std::string id = std::to_string(kNobody);
  // setpriv runs on this machine; a cross build's program after it starts
  // through the emulator.
  std::vector<std::string> asNobody = {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
  for (const std::string& word : q7r::testing::ProgramWords(Q7R_BINARY)) asNobody.push_back(word);
  ScratchFolder folder;
  // The user nobody must be able to start the program at all (the usage
  // text: exit status 2).
  if (root && q7r::testing::RunTool(kSetpriv, folder.path(), asNobody).exitStatus != 2) {
    GTEST_SKIP() << "the user nobody cannot start the program here";
  }
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", Participant("Eins"));
  fs::create_symlink("koeff.dat", folder.path() + "/Ergebnis.txt");
  fs::create_symlink("fehlt.txt", folder.path() + "/TN_Liste.txt");
  const std::string coefficients = folder.Read("koeff.dat");
  if (root) {
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(folder.path().c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(folder.path().c_str(), 0311), 0);
  std::vector<std::string> run = asNobody;
  run.insert(run.end(), {"g", "1"});
  const ProcessResult outcome = root ? q7r::testing::RunTool(kSetpriv, folder.path(), run)
                                     : RunProgram(folder.path(), {"g", "1"});
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  EXPECT_EQ(outcome.exitStatus, 1) << outcome.errors;
  EXPECT_EQ(outcome.errors,
            "q7r: Ergebnis.txt konnte nicht angelegt werden: der Name f\xC3\xBChrt auf eine "
            "Eingabedatei, die unver\xC3\xA4ndert bleibt\n"
            "q7r: TN_Liste.txt konnte nicht angelegt werden: ein symbolischer Verweis auf eine "
            "Datei, die es nicht gibt\n");
  EXPECT_EQ(folder.Read("koeff.dat"), coefficients);
  EXPECT_FALSE(fs::exists(folder.path() + "/fehlt.txt"));
}

std::string Utf8(std::uint32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

// A folder that cannot be entered is named in German, whether nothing is
// there or a file stands where the folder should be; a folder that is
// there is entered.
TEST(PosixPlatformTest, EnterFolderNamesWhyAFolderCannotBeEntered) {
  const fs::path before = fs::current_path();
  PosixPlatform platform;
  ScratchFolder folder;
  folder.Write("koeff.dat", "x");
  for (const std::string& path :
       {folder.path() + "/nicht-da/auch-nicht", folder.path() + "/koeff.dat"}) {
    const int code = platform.EnterFolder(path);
    EXPECT_NE(code, 0) << path;
    EXPECT_EQ(platform.DescribeFailure(code), "Pfad nicht gefunden") << path;
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_EQ(platform.EnterFolder(folder.path()), 0);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder.path()));
  fs::current_path(before);
}

// A report written over the one an earlier run left holds exactly the new
// text, whichever of the two is longer and in however many blocks it comes;
// the names of a folder where some reports exist and others do not are all
// created or refused as each one's own state asks.
TEST(PosixPlatformTest, ReportsOverEarlierOnesHoldOnlyTheNewText) {
  struct Case {
    const char* name;
    std::string old;  // what an earlier run left; none when empty
    std::vector<std::string> blocks;
  };
  const std::string longText(300, 'a');
  const Case cases[] = {
      {"TEILN_01.out", "der alte Bogen, viel l\x84nger als der neue", {"neu"}},
      {"TEILN_02.out", "kurz", {"der neue Bogen ist l\x84nger"}},
      {"TEILN_03.out", "gleich lang", {"ebenso lang"}},
      {"TEILN_04.out", "", {"neu angelegt"}},
      {"TEILN_05.out", longText, {"erst", "dann"}},
      {"TEILN_06.out", "alt", {}},
      {"Ergebnis.txt", "", {"angelegt nach vorhandenen"}},
      {"TN_Liste.txt", "alt und lang", {"neu"}},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    if (!c.old.empty()) folder.Write(c.name, c.old);
  }
  // A named pipe among the existing reports is refused without waiting.
  ASSERT_EQ(mkfifo((folder.path() + "/Ergebnis.csv").c_str(), 0644), 0);
  PosixPlatform platform;
  const InFolder inside(folder.path());
  platform.SetInputNames(CompetitionInputNames());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle handle = kNoFile;
    ASSERT_EQ(platform.CreateForWriting(c.name, &handle), 0);
    std::string expected;
    for (const std::string& block : c.blocks) {
      std::size_t written = 0;
      ASSERT_EQ(platform.WriteBlock(handle, block.data(), block.size(), &written), 0);
      EXPECT_EQ(written, block.size());
      expected += block;
    }
    ASSERT_EQ(platform.Close(handle), 0);
    EXPECT_EQ(folder.Read(c.name), expected);
    if (std::string(c.name) == "TEILN_03.out") {
      FileHandle pipe = kNoFile;
      const int code = platform.CreateForWriting("Ergebnis.csv", &pipe);
      EXPECT_EQ(platform.DescribeFailure(code), reasons::kNotAnOrdinaryFile);
    }
  }
}

// The reports' date line with its clock ("24.12.2026  14: 5: 9 Uhr") made
// one mark, so that two runs of different seconds can be compared.
std::string WithoutClock(const std::string& text) {
  static const std::regex kClock(R"([ \d]\d\.[ \d]\d\.\d{4}  [ \d]\d:[ \d]\d:[ \d]\d Uhr)");
  return std::regex_replace(text, kClock, "<Uhr>");
}

// A run in the folder of a run with one participant more: the lists are
// shorter now, and every report holds exactly what a run in a fresh folder
// writes; the sheet of the participant who is gone stays as it was.
TEST(PosixPlatformTest, ARunOverALongerRunsReportsWritesWhatAFreshRunWrites) {
  ScratchFolder again;
  ScratchFolder fresh;
  for (ScratchFolder* folder : {&again, &fresh}) {
    folder->Write("koeff.dat", kCoefficients);
    folder->Write("TEILN_01.dat", Participant("Eins"));
    folder->Write("TEILN_02.dat", Participant("Zwei"));
  }
  again.Write("TEILN_03.dat", Participant("Drei"));
  ASSERT_TRUE(EndedWithZero(RunProgram(again.path(), {"g", "1"})));
  const std::string goneSheet = again.Read("TEILN_03.out");
  const std::string longerList = again.Read("Ergebnis.txt");
  fs::remove(again.path() + "/TEILN_03.dat");
  const ProcessResult second = RunProgram(again.path(), {"g", "1"});
  const ProcessResult first = RunProgram(fresh.path(), {"g", "1"});
  ASSERT_TRUE(EndedWithZero(second));
  ASSERT_TRUE(EndedWithZero(first));
  EXPECT_EQ(second.output, first.output);
  for (const char* name : {"TEILN_01.out", "TEILN_02.out", "Ergebnis.txt", "TN_Liste.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(WithoutClock(again.Read(name)), WithoutClock(fresh.Read(name)));
  }
  // The sheets carry the clock, and it was found.
  EXPECT_NE(WithoutClock(fresh.Read("TEILN_01.out")), fresh.Read("TEILN_01.out"));
  EXPECT_LT(again.Read("Ergebnis.txt").size(), longerList.size());
  EXPECT_EQ(again.Read("TEILN_03.out"), goneSheet);
}

// A failure code without a German reason of its own is told by its number,
// never in the system's English words.
TEST(PosixPlatformTest, EveryReasonIsGerman) {
  PosixPlatform platform;
  EXPECT_EQ(platform.DescribeFailure(EPIPE),
            "die Ausgabe ist geschlossen (kein Programm liest sie mehr)");
  EXPECT_EQ(platform.DescribeFailure(ENOSPC), "kein Platz mehr auf dem Datentr\xC3\xA4ger");
  EXPECT_EQ(platform.DescribeFailure(kShortWrite), "kein Platz mehr auf dem Datentr\xC3\xA4ger");
  EXPECT_EQ(platform.DescribeFailure(EPROTO), "Systemfehler " + std::to_string(EPROTO));
}

TEST(PosixPlatformTest, ConsoleShowsCodePage437AsUtf8) {
  // The characters of code page 437 for the bytes 0x80 to 0xFF.
  constexpr std::array<std::uint32_t, 128> kUpperHalf = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
      0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
      0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
      0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
      0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
      0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
      0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
      0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
      0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
      0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
      0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
  };
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string expected =
        byte < 0x80 ? std::string(1, static_cast<char>(byte)) : Utf8(kUpperHalf[byte - 0x80]);
    EXPECT_EQ(Cp437ToUtf8(static_cast<unsigned char>(byte)), expected) << byte;
  }
  // The names the console uses for a few of them.
  EXPECT_EQ(Cp437ToUtf8(0x84), "\xC3\xA4");      // ä
  EXPECT_EQ(Cp437ToUtf8(0x81), "\xC3\xBC");      // ü
  EXPECT_EQ(Cp437ToUtf8(0x94), "\xC3\xB6");      // ö
  EXPECT_EQ(Cp437ToUtf8(0xE1), "\xC3\x9F");      // ß
  EXPECT_EQ(Cp437ToUtf8(0xC4), "\xE2\x94\x80");  // ─

  // A CR or LF inside a text stays as it is; only a line end becomes LF,
  // and the text reaches the screen at the line end.
  FakePlatform platform;
  q7r::Console console(platform);
  console.Write("M\x81ller\r\n\xC4\xC4 \x1A");
  EXPECT_EQ(platform.console, "");
  console.LineEnd();
  EXPECT_EQ(platform.console, "M\xC3\xBCller\r\n\xE2\x94\x80\xE2\x94\x80 \x1A\n");
}

TEST(PosixPlatformTest, ConsoleOfTheRunIsUtf8AndReportsStayCodePage437) {
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", Participant("J\x94rg Stra\xE1"
                                           "e"));
  const ProcessResult outcome = RunProgram(folder.path(), {"g", "1"});
  EXPECT_TRUE(EndedWithZero(outcome));
  EXPECT_EQ(outcome.output, kBanner +
                                "TEILN_01.dat J\xC3\xB6rg Stra\xC3\x9F"
                                "e     MFV        Hochdecker     35    24.0   39.0   63.0\n" +
                                kConfirmations);
  const std::string sheet = folder.Read("TEILN_01.out");
  EXPECT_NE(sheet.find(" Name:      J\x94rg Stra\xE1"
                       "e\r\n"),
            std::string::npos);
  EXPECT_NE(sheet.find(" Ger\x84usch: 82\r\n"), std::string::npos);
}

// The reports with the date line left out, which may differ between runs.
std::map<std::string, std::string> ReportsWithoutDate(const ScratchFolder& folder) {
  std::map<std::string, std::string> reports;
  for (auto [name, content] : folder.Contents()) {
    if (name.find(".dat") != std::string::npos) continue;
    const std::size_t date = content.find(" Datum ");
    if (date != std::string::npos) content.erase(date, content.find("\r\n", date) - date);
    reports[name] = content;
  }
  return reports;
}

TEST(PosixPlatformTest, ConsoleThatCannotBeWrittenLosesOnlyItsText) {
  auto prepare = [](const ScratchFolder& folder) {
    folder.Write("koeff.dat", kCoefficients);
    for (int n = 1; n <= 3; ++n) {
      folder.Write("TEILN_0" + std::to_string(n) + ".dat", Participant("Pilot"));
    }
  };
  ScratchFolder reference;
  prepare(reference);
  const ProcessResult normal = RunProgram(reference.path(), {"g", "3"});
  ASSERT_TRUE(EndedWithZero(normal));
  const auto expected = ReportsWithoutDate(reference);
  ASSERT_EQ(expected.size(), 5U);

  for (const StandardOutput console :
       {StandardOutput::kPipeClosedEarly, StandardOutput::kFullDevice}) {
    ScratchFolder folder;
    prepare(folder);
    const ProcessResult outcome =
        RunProgram(folder.path(), {"g", "3"}, {StandardInput::kDevNull, console});
    ASSERT_FALSE(outcome.timedOut);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_TRUE(EndedWithZero(outcome));
    EXPECT_EQ(ReportsWithoutDate(folder), expected);
  }
}

TEST(PosixPlatformTest, NonBlockingConsoleThatIsFullLosesNothing) {
  // Standard output is a non-blocking pipe of one page that is read slowly:
  // a write that finds it full must wait for room instead of dropping text.
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  for (int n = 1; n <= 60; ++n) {
    folder.Write(std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".dat",
                 Participant("Pilot"));
  }
  const ProcessResult reference = RunProgram(folder.path(), {"g", "3"});
  ASSERT_TRUE(EndedWithZero(reference));
  ASSERT_GT(reference.output.size(), 4096U);

  const ProcessResult slow =
      RunProgram(folder.path(), {"g", "3"}, {StandardInput::kDevNull, StandardOutput::kSlowPipe});
  EXPECT_TRUE(EndedWithZero(slow));
  EXPECT_EQ(slow.output, reference.output);
}

}  // namespace
}  // namespace q7r
