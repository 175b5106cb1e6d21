// The program on Windows, outside a console: files pass every byte
// untouched, input names are found by the file system without regard to
// letter case, a directory is no file, redirected console text is UTF-8
// with CR LF, arguments are counted in UTF-8 as on other systems, and a
// standard input that is no console brings no key.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/windows/windows_platform.h"
#include "support/competition_text.h"
#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgram;
using q7r::testing::ScratchFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string Example(const std::string& name) {
  return ReadFile(std::string(Q7R_SOURCE_DIR) + "/examples/" + name);
}

// The console lines (LF) of the example competition's run "g 3".
std::vector<std::string> ExampleConsoleLines() {
  std::istringstream text(
      ReadFile(std::string(Q7R_SOURCE_DIR) + "/tests/e2e/golden/example_g3/console.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line + "\n");
  return lines;
}

// The banner, the console lines of the first `participants` files and the
// two confirmations of a run "g 3" on the example competition.
std::string ExampleConsole(std::size_t participants) {
  const std::vector<std::string> lines = ExampleConsoleLines();
  std::string text = lines[0] + lines[1];
  for (std::size_t i = 0; i < participants; ++i) text += lines[2 + i];
  return text + lines[lines.size() - 2] + lines[lines.size() - 1];
}

// The working directory of the test process, for the platform's relative
// names, for as long as the object lives.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    wchar_t previous[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH + 1, previous);
    previous_ = previous;
    EXPECT_TRUE(SetCurrentDirectoryW(Utf8ToWide(folder).c_str()));
  }
  ~InFolder() { SetCurrentDirectoryW(previous_.c_str()); }

 private:
  std::wstring previous_;
};

TEST(WindowsPlatformTest, FilesKeepEveryByte) {
  // CR LF, a lone LF, 0x1A in the middle and code page 437 letters: a file
  // in text mode would change or stop at them.
  const std::string bytes = "Ger\x84usch\r\nStra\xE1\x65\n\x1A mitten\r\x1A";
  ScratchFolder folder;
  InFolder inside(folder.path());
  WindowsPlatform platform;
  FileHandle handle = kNoFile;
  ASSERT_EQ(platform.CreateForWriting("TEILN_01.out", &handle), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform.WriteBlock(handle, bytes.data(), bytes.size(), &written), 0);
  EXPECT_EQ(written, bytes.size());
  ASSERT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(folder.Read("TEILN_01.out"), bytes);

  ASSERT_EQ(platform.OpenForReading("TEILN_01.out", &handle), 0);
  std::string back;
  char buffer[5];
  for (std::size_t received = 1; received > 0;) {
    ASSERT_EQ(platform.ReadBlock(handle, buffer, sizeof buffer, &received), 0);
    back.append(buffer, received);
  }
  EXPECT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(back, bytes);

  // Creating again empties the file.
  ASSERT_EQ(platform.CreateForWriting("TEILN_01.out", &handle), 0);
  ASSERT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(folder.Read("TEILN_01.out"), "");
}

TEST(WindowsPlatformTest, ReportIsCreatedOnlyAsAnOrdinaryFileThatIsNoInput) {
  ScratchFolder folder;
  const std::string coefficients = Example("koeff.dat");
  folder.Write("KOEFF.DAT", coefficients);
  folder.Write("TN_Liste.txt", "alt");
  // Hard links to an input, found under another letter case.
  fs::create_hard_link(fs::u8path(folder.path() + "/KOEFF.DAT"),
                       fs::u8path(folder.path() + "/Ergebnis.txt"));
  fs::create_hard_link(fs::u8path(folder.path() + "/KOEFF.DAT"),
                       fs::u8path(folder.path() + "/teiln_01.out"));
  fs::create_directory(fs::u8path(folder.path() + "/TEILN_02.out"));
  InFolder inside(folder.path());
  WindowsPlatform platform;
  platform.SetInputNames({"koeff.dat", "TEILN_01.dat", "q7r_info.txt"});
  FileHandle handle = kNoFile;
  for (const char* name : {"Ergebnis.txt", "TEILN_01.out"}) {
    EXPECT_EQ(platform.CreateForWriting(name, &handle), WindowsPlatform::kLeadsToAnInput) << name;
  }
  EXPECT_EQ(platform.DescribeFailure(WindowsPlatform::kLeadsToAnInput),
            "der Name f\xC3\xBChrt auf eine Eingabedatei, die unver\xC3\xA4ndert bleibt");
  EXPECT_EQ(folder.Read("KOEFF.DAT"), coefficients);
  const int directory = platform.CreateForWriting("TEILN_02.out", &handle);
  EXPECT_EQ(platform.DescribeFailure(directory), "ist ein Verzeichnis");
  EXPECT_TRUE(fs::is_directory(fs::u8path(folder.path() + "/TEILN_02.out")));
  // An ordinary file is emptied.
  ASSERT_EQ(platform.CreateForWriting("TN_Liste.txt", &handle), 0);
  EXPECT_EQ(platform.Close(handle), 0);
  EXPECT_EQ(folder.Read("TN_Liste.txt"), "");
  // A code of the system's own is named with the system's text.
  EXPECT_EQ(platform.DescribeFailure(5), "Zugriff verweigert");
  EXPECT_EQ(platform.DescribeFailure(1117).rfind("Systemfehler 1117", 0), 0U);
}

TEST(WindowsPlatformTest, ErrorLineStartsOnALineOfItsOwn) {
  // Standard output and error into one file, then into two: only where they
  // meet does a console line waiting for its outcome get a line end first.
  ScratchFolder folder;
  const auto open = [&folder](const char* name) {
    return CreateFileW(Utf8ToWide(folder.path() + "/" + name).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE savedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE savedErrors = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE both = open("both.txt");
  SetStdHandle(STD_OUTPUT_HANDLE, both);
  SetStdHandle(STD_ERROR_HANDLE, both);
  {
    WindowsPlatform platform;
    platform.WriteConsoleText("TEILN_02.dat");
    platform.WriteErrorLine("q7r: TEILN_02.dat endet zu fr\xC3\xBCh");
  }
  const HANDLE output = open("output.txt");
  const HANDLE errors = open("errors.txt");
  SetStdHandle(STD_OUTPUT_HANDLE, output);
  SetStdHandle(STD_ERROR_HANDLE, errors);
  {
    WindowsPlatform platform;
    platform.WriteConsoleText("TEILN_02.dat");
    platform.WriteErrorLine("q7r: Zeile");
  }
  SetStdHandle(STD_OUTPUT_HANDLE, savedOutput);
  SetStdHandle(STD_ERROR_HANDLE, savedErrors);
  for (const HANDLE file : {both, output, errors}) CloseHandle(file);
  EXPECT_EQ(folder.Read("both.txt"), "TEILN_02.dat\r\nq7r: TEILN_02.dat endet zu fr\xC3\xBCh\r\n");
  EXPECT_EQ(folder.Read("output.txt"), "TEILN_02.dat");
  EXPECT_EQ(folder.Read("errors.txt"), "q7r: Zeile\r\n");
}

TEST(WindowsPlatformTest, InputNamesAreFoundWithoutRegardToLetterCase) {
  ScratchFolder folder;
  folder.Write("KOEFF.DAT", Example("koeff.dat"));
  folder.Write("teiln_01.DAT", Example("TEILN_01.dat"));
  folder.Write("Teiln_02.Dat", Example("TEILN_02.dat"));
  const auto run = RunProgram(folder.path(), {"g", "3"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, RedirectedConsole(ExampleConsole(2)));
  // A report name of another letter case is the same file there: it is
  // replaced, not written beside.
  EXPECT_NE(folder.Read("TEILN_01.out").find("G\x81nter K\x94hler"), std::string::npos);
}

TEST(WindowsPlatformTest, DirectoryIsNoFile) {
  // Under a participant file's name the directory cannot be read: the walk
  // ends there as at a missing file, but the run is incomplete and the
  // error stream names the file.
  {
    ScratchFolder folder;
    folder.Write("koeff.dat", Example("koeff.dat"));
    folder.Write("TEILN_01.dat", Example("TEILN_01.dat"));
    fs::create_directory(fs::u8path(folder.path() + "/teiln_02.dat"));
    folder.Write("TEILN_03.dat", Example("TEILN_03.dat"));
    const auto run = RunProgram(folder.path(), {"g", "3"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.output, RedirectedConsole(ExampleConsole(1)));
    EXPECT_EQ(run.errors.rfind("q7r: TEILN_02.dat konnte nicht gelesen werden: ", 0), 0U)
        << run.errors;
  }
  // Under the results list's name it cannot be created: the failure stays
  // pending, so neither confirmation is shown, and the directory stays.
  {
    ScratchFolder folder;
    folder.Write("koeff.dat", Example("koeff.dat"));
    folder.Write("TEILN_01.dat", Example("TEILN_01.dat"));
    fs::create_directory(fs::u8path(folder.path() + "/Ergebnis.txt"));
    const auto run = RunProgram(folder.path(), {"g", "3"});
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = ExampleConsoleLines();
    EXPECT_EQ(run.output, RedirectedConsole(lines[0] + lines[1] + lines[2]));
    EXPECT_EQ(
        run.errors,
        RedirectedConsole("q7r: Ergebnis.txt konnte nicht angelegt werden: ist ein Verzeichnis\n"
                          "q7r: TN_Liste.txt blieb leer: ein fr\xC3\xBCherer Fehler verhinderte "
                          "das Schreiben\n"));
    EXPECT_TRUE(fs::is_directory(fs::u8path(folder.path() + "/Ergebnis.txt")));
  }
}

TEST(WindowsPlatformTest, RedirectedConsoleIsUtf8WithCrLf) {
  ScratchFolder folder;
  const std::wstring path = Utf8ToWide(folder.path() + "/console.txt");
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  {
    WindowsPlatform platform;
    platform.WriteConsoleText("TEILN_01.dat G\xC3\xBCnter K\xC3\xB6hler\n");
    platform.WriteConsoleText("\xE2\x95\x90\xE2\x95\x90 \r Ende\n\n");
  }
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(file);
  EXPECT_EQ(folder.Read("console.txt"),
            "TEILN_01.dat G\xC3\xBCnter K\xC3\xB6hler\r\n\xE2\x95\x90\xE2\x95\x90 \r Ende\r\n\r\n");
}

TEST(WindowsPlatformTest, CheckerConvertsEditorFilesUnderTheirOwnNames) {
  // q7r-check --fix writes each converted file beside its original, then
  // puts it in the original's place, keeping the name as the folder stores
  // it (KOEFF.DAT stays in upper case).
  ScratchFolder examples;
  examples.CopyFrom(std::string(Q7R_SOURCE_DIR) + "/examples");
  std::map<std::string, std::string> original;
  for (const auto& [name, content] : examples.Contents()) {
    original[name == "koeff.dat" ? "KOEFF.DAT" : name] = content;
  }
  ScratchFolder folder;
  for (const auto& [name, content] : original) {
    folder.Write(name, q7r::testing::AsUtf8WithLf(content));
  }
  const auto result = q7r::testing::RunProgramFile(Q7R_CHECK_BINARY, folder.path(), {"--fix"});
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find(
                RedirectedConsole("KOEFF.DAT: in Codepage 437 mit CR LF umgewandelt, das Original "
                                  "steht in KOEFF.DAT.bak\n")),
            std::string::npos)
      << result.output;
  for (const auto& [name, content] : original) {
    EXPECT_EQ(folder.Read(name), content) << name;
    EXPECT_EQ(folder.Read(name + ".bak"), q7r::testing::AsUtf8WithLf(content)) << name;
  }
  const std::vector<std::string> names = folder.Names();
  EXPECT_EQ(names.size(), 2 * original.size());
  EXPECT_NE(std::find(names.begin(), names.end(), "KOEFF.DAT"), names.end());
}

TEST(WindowsPlatformTest, ArgumentsAreCountedInUtf8) {
  // One letter outside ASCII is two bytes in UTF-8, as on other systems, so
  // it gives the usage text, not a run.
  ScratchFolder folder;
  folder.Write("koeff.dat", Example("koeff.dat"));
  const auto run = RunProgram(folder.path(), {"\xC3\xA4", "3"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.output, RedirectedConsole(ReadFile(std::string(Q7R_SOURCE_DIR) +
                                                   "/tests/e2e/golden/no_argument/console.txt")));
}

TEST(WindowsPlatformTest, StandardInputThatIsNoConsoleBringsNoKey) {
  // Participant 1's file ends in its flight block, where the reader waits
  // for a key; with NUL as standard input the wait ends at once.
  ScratchFolder folder;
  folder.Write("koeff.dat", Example("koeff.dat"));
  const std::string participant = Example("TEILN_01.dat");
  std::size_t end = 0;
  for (int line = 0; line < 25; ++line) end = participant.find("\r\n", end) + 2;
  folder.Write("TEILN_01.dat", participant.substr(0, end));
  const auto run = RunProgram(folder.path(), {"g", "3"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output.rfind(RedirectedConsole(ExampleConsoleLines()[0]), 0), 0U);
  EXPECT_NE(run.output.find("TEILN_01.dat"), std::string::npos);

  // The platform itself: a wait ends at once, and no hint tells anybody to
  // press a key.
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  const HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE savedErrors = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE errors =
      CreateFileW(Utf8ToWide(folder.path() + "/errors.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  SetStdHandle(STD_ERROR_HANDLE, errors);
  SetStdHandle(STD_INPUT_HANDLE, nul);
  WindowsPlatform waiting;
  SetStdHandle(STD_INPUT_HANDLE, saved);
  SetStdHandle(STD_ERROR_HANDLE, savedErrors);
  waiting.WaitForKey("q7r: eine Taste setzt es fort");
  CloseHandle(errors);
  EXPECT_EQ(folder.Read("errors.txt"), "");
  CloseHandle(nul);
}

}  // namespace
}  // namespace q7r
