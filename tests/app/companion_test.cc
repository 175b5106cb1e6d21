#include "app/companion.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"

namespace q7r {
namespace {

// Whatever ends the work, the program ends with a status it documents and a
// German line: memory that ran out, any other exception.
TEST(GuardedRunTest, EveryExceptionBecomesALineAndTheFailureStatus) {
  struct Case {
    int (*work)();
    int status;
    std::string errors;
  };
  const Case cases[] = {
      {[] { return 1; }, 1, ""},
      {[] { return 0; }, 0, ""},
      {[]() -> int { throw std::bad_alloc(); }, 7,
       "q7r-x: zu wenig Arbeitsspeicher, abgebrochen; es wurde nicht alles geschrieben\n"},
      {[]() -> int { throw std::length_error("basic_string"); }, 7,
       "q7r-x: unerwarteter Programmfehler, abgebrochen; es wurde nicht alles geschrieben\n"},
      {[]() -> int { throw 3; }, 7,
       "q7r-x: unerwarteter Programmfehler, abgebrochen; es wurde nicht alles geschrieben\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    EXPECT_EQ(GuardedRun(platform, "q7r-x", 7, c.work), c.status);
    EXPECT_EQ(platform.errors, c.errors);
    EXPECT_EQ(platform.console, "");
  }
}

// --help and --version are found wherever they stand before "--", and the
// first of them is the request; any other argument is the program's own.
TEST(AskedForTest, HelpOrVersionBeforeTheEndOfOptions) {
  struct Case {
    std::vector<std::string> arguments;
    Asked asked;
  };
  const Case cases[] = {
      {{}, Asked::kWork},
      {{"g", "3"}, Asked::kWork},
      {{"--fix", "ORDNER"}, Asked::kWork},
      {{"--help"}, Asked::kHelp},
      {{"-h"}, Asked::kHelp},
      {{"--version"}, Asked::kVersion},
      {{"csv", "g", "3", "--help"}, Asked::kHelp},
      {{"a", "b", "--version"}, Asked::kVersion},
      {{"--version", "-h"}, Asked::kVersion},
      {{"-h", "--version"}, Asked::kHelp},
      {{"csv", "--", "--help"}, Asked::kWork},
      {{"--", "--version", "--help"}, Asked::kWork},
      {{"--help=1", "-help", "--Help", "-v", "-V", "--versio"}, Asked::kWork},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(AskedFor(c.arguments), c.asked) << shown;
  }
}

TEST(AnswerTest, UsageOrVersionOnStandardOutputWithStatusZero) {
  constexpr std::string_view kUsage[] = {"Aufruf: q7r-x [ORDNER]", "Ende: 0"};
  FakePlatform help;
  EXPECT_EQ(Answer(help, "q7r-x", Asked::kHelp, kUsage), 0);
  EXPECT_EQ(help.console, "Aufruf: q7r-x [ORDNER]\nEnde: 0\n");
  EXPECT_EQ(help.errors, "");
  FakePlatform version;
  EXPECT_EQ(Answer(version, "q7r-x", Asked::kVersion, kUsage), 0);
  EXPECT_EQ(version.console, "q7r-x " + std::string(ProgramVersion()) + "\n");
  EXPECT_EQ(version.errors, "");
  // The number is the project's, which the packages carry as well.
  EXPECT_EQ(ProgramVersion(), Q7R_PROJECT_VERSION);
}

}  // namespace
}  // namespace q7r
