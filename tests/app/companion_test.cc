#include "app/companion.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace q7r
