// The command line the companion programs share, each run as a process:
// --help and --version answered on standard output with status 0 wherever
// they stand, a wrong call told on standard error with status 2, and
// nothing written into the folder either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_process.h"

namespace q7r {
namespace {

using q7r::testing::ProcessResult;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;

struct Program {
  const char* binary;
  const char* name;
  const char* usage;  // the first line of the usage
  // Arguments that are a wrong call on their own, and still ask for the
  // usage once --help is among them.
  std::vector<std::string> wrongCall;
};

std::vector<Program> Companions() {
  std::vector<Program> programs = {
      {Q7R_CHECK_BINARY, "q7r-check", "Aufruf: q7r-check [--fix] [ORDNER]\n", {"a", "b"}},
      {Q7R_EXPORT_BINARY,
       "q7r-export",
       "Aufruf: q7r-export csv [--rfc4180] [-o DATEI] <b|f|g> <n> [ORDNER]\n",
       {"pdf", "g", "3"}},
  };
#ifdef Q7R_WEB_BINARY
  programs.push_back(
      Program{Q7R_WEB_BINARY,
              "q7r-web",
              "Aufruf: q7r-web [--port N] [--no-browser] [--lan] [--serie SERIENORDNER] [ORDNER]\n",
              {"--port", "0"}});
#endif
  return programs;
}

std::vector<std::string> With(std::vector<std::string> arguments, const std::string& last) {
  arguments.push_back(last);
  return arguments;
}

TEST(CompanionProgramTest, HelpVersionAndWrongCall) {
  for (const Program& program : Companions()) {
    SCOPED_TRACE(program.name);
    ScratchFolder folder;
    const std::string usage = RedirectedConsole(program.usage);
    const std::string version =
        RedirectedConsole(std::string(program.name) + " " + Q7R_PROJECT_VERSION + "\n");
    struct Case {
      std::vector<std::string> arguments;
      int status;
      bool help;  // the usage on standard output, else the version line there
    };
    const Case cases[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {With(program.wrongCall, "--help"), 0, true},
        {{"--version"}, 0, false},
        {With(program.wrongCall, "--version"), 0, false},
        // The first of the two counts.
        {{"--version", "--help"}, 0, false},
        {{"-h", "--version"}, 0, true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.arguments.back());
      const ProcessResult result = RunProgramFile(program.binary, folder.path(), c.arguments);
      EXPECT_FALSE(result.timedOut);
      EXPECT_EQ(result.exitStatus, c.status);
      if (c.help) {
        EXPECT_EQ(result.output.compare(0, usage.size(), usage), 0) << result.output;
        EXPECT_NE(result.output.find("--version"), std::string::npos) << result.output;
      } else {
        EXPECT_EQ(result.output, version);
      }
      EXPECT_EQ(result.errors, "");
    }
    const ProcessResult wrong = RunProgramFile(program.binary, folder.path(), program.wrongCall);
    EXPECT_FALSE(wrong.timedOut);
    EXPECT_EQ(wrong.exitStatus, 2);
    EXPECT_EQ(wrong.output, "");
    EXPECT_NE(wrong.errors.find(usage), std::string::npos) << wrong.errors;
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
  }
}

// After "--" nothing is an option: a mode named --help is a wrong call.
TEST(CompanionProgramTest, NoOptionAfterTheEndOfOptions) {
  ScratchFolder folder;
  const ProcessResult result =
      RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"csv", "--", "--help", "3"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.output, "");
  EXPECT_NE(result.errors.find(RedirectedConsole("Aufruf: q7r-export csv")), std::string::npos)
      << result.errors;
}

}  // namespace
}  // namespace q7r
