// The program on a POSIX system: input names found without regard to letter
// case, report names exactly as given, the console shown as UTF-8, and a
// console that cannot be written (a closed pipe, a full disk) costing only
// its text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/run_process.h"
#include "textio/console.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::ScratchFolder;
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
  std::string text = "Name: " + name +
                     "\nVerein: MFV\nStart-Nr: 1\nModell: Hochdecker\nKanal: 35\n"
                     "Ger\x84usch: 82\n1. Baubewertung\n------\n";
  for (int i = 1; i <= 8; ++i) text += "Baupunkt " + std::to_string(i) + ": 1 1 1\n";
  text += "\n------\n";
  for (int i = 1; i <= 13; ++i) text += "Flugfigur " + std::to_string(i) + ": 1 1 1 1 1 1 1 1 1\n";
  return WithCrLf(text);
}

// The console line of Participant(name) for a name of 14 characters or less.
std::string ConsoleLine(const std::string& fileName, const std::string& name) {
  return fileName + " " + name + std::string(14 - name.size(), ' ') +
         "  MFV        Hochdecker     35    24.0   39.0   63.0\n";
}

// kSlowPipe: a non-blocking pipe of one page, read only after a pause.
enum class ConsoleTarget { kPipe, kClosedPipe, kFullDisk, kSlowPipe };

struct Outcome {
  bool ended = false;  // within the time limit
  int status = 0;      // wait status
  std::string output;  // standard output, when it was a readable pipe
};

// Runs the program in the folder with standard input /dev/null and standard
// output as chosen; a run that takes longer than 20 s is killed.
Outcome RunQ7r(const std::string& folder, std::vector<std::string> arguments,
               ConsoleTarget console) {
  Outcome outcome;
  int pipeFds[2] = {-1, -1};
  if (console != ConsoleTarget::kFullDisk && pipe(pipeFds) != 0) return outcome;
  // With no reader left, every console write meets a closed pipe.
  if (console == ConsoleTarget::kClosedPipe) close(pipeFds[0]);
  if (console == ConsoleTarget::kSlowPipe) {
    fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
    // The flag belongs to the pipe's open end, which the program inherits.
    fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  }
  const bool reading = console == ConsoleTarget::kPipe || console == ConsoleTarget::kSlowPipe;
  const pid_t child = fork();
  if (child == 0) {
    const int out = console == ConsoleTarget::kFullDisk ? open("/dev/full", O_WRONLY) : pipeFds[1];
    dup2(out, STDOUT_FILENO);
    dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    if (reading) close(pipeFds[0]);
    // An ignored SIGPIPE would be inherited; the program must cope on its own.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(folder.c_str()) != 0) _exit(127);
    q7r::testing::ExecProgram(arguments);
  }
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  if (console == ConsoleTarget::kSlowPipe) usleep(200000);  // the pipe fills meanwhile
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    if (waitpid(child, &outcome.status, WNOHANG) == child) {
      outcome.ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      break;
    }
    if (reading) {
      pollfd readable{pipeFds[0], POLLIN, 0};
      if (poll(&readable, 1, 10) > 0) {
        char buffer[4096];
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) outcome.output.append(buffer, static_cast<std::size_t>(count));
      }
    } else {
      usleep(1000);
    }
  }
  if (reading) {
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
      outcome.output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeFds[0]);
  }
  return outcome;
}

bool EndedWithZero(const Outcome& outcome) {
  return outcome.ended && WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0;
}

std::string CaseRun(const std::vector<std::pair<std::string, std::string>>& files,
                    const std::vector<std::string>& folders = {}, int exitStatus = 0) {
  ScratchFolder folder;
  for (const auto& [name, content] : files) folder.Write(name, content);
  for (const std::string& name : folders) fs::create_directory(folder.path() + "/" + name);
  const Outcome outcome = RunQ7r(folder.path(), {"g", "1"}, ConsoleTarget::kPipe);
  EXPECT_TRUE(outcome.ended && WIFEXITED(outcome.status) &&
              WEXITSTATUS(outcome.status) == exitStatus);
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
  // The exact name is a directory: the file counts as missing, even with a
  // file of another letter case beside it.
  EXPECT_EQ(CaseRun({{"koeff.dat", kCoefficients}, {"Teiln_01.dat", Participant("Anders")}},
                    {"TEILN_01.dat"}),
            kBanner + kConfirmations);
  // The first match in byte order is a directory.
  EXPECT_EQ(CaseRun({{"koeff.dat", kCoefficients},
                     {"TEILN_01.dat", Participant("Eins")},
                     {"teiln_02.dat", Participant("Zwei")}},
                    {"TEILN_02.DAT"}),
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
  const Outcome outcome = RunQ7r(folder.path(), {"g", "1"}, ConsoleTarget::kPipe);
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
  const Outcome outcome = RunQ7r(folder.path(), {"g", "1"}, ConsoleTarget::kPipe);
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
  const Outcome normal = RunQ7r(reference.path(), {"g", "3"}, ConsoleTarget::kPipe);
  ASSERT_TRUE(EndedWithZero(normal));
  const auto expected = ReportsWithoutDate(reference);
  ASSERT_EQ(expected.size(), 5U);

  for (const ConsoleTarget console : {ConsoleTarget::kClosedPipe, ConsoleTarget::kFullDisk}) {
    ScratchFolder folder;
    prepare(folder);
    const Outcome outcome = RunQ7r(folder.path(), {"g", "3"}, console);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(WIFSIGNALED(outcome.status)) << WTERMSIG(outcome.status);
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
  const Outcome reference = RunQ7r(folder.path(), {"g", "3"}, ConsoleTarget::kPipe);
  ASSERT_TRUE(EndedWithZero(reference));
  ASSERT_GT(reference.output.size(), 4096U);

  const Outcome slow = RunQ7r(folder.path(), {"g", "3"}, ConsoleTarget::kSlowPipe);
  EXPECT_TRUE(EndedWithZero(slow));
  EXPECT_EQ(slow.output, reference.output);
}

}  // namespace
}  // namespace q7r
