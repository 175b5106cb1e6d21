// Every I/O call of a small competition's run, made to fail in turn: each
// run must leave the input files as they were and end the way the failing
// step calls for, with exit status 1 exactly when the run is incomplete and
// a reason on the error stream then (and only then). The expected end is
// worked out from the step alone (which file, which operation), usually as
// the outcome of a run without failures on a folder changed to match: a
// participant file that cannot be opened ends the walk as a missing file
// does (but the run is incomplete), one that cannot be read is reported
// like a faulty file, a failing close of an input changes nothing, and so
// on.
//
// The fake platform hands out files in blocks of 7 bytes, and a failed read
// delivers nothing; the bytes it would have delivered would come with the
// next read. A reading that went on after the failure would therefore read
// on behind a gap: a failed read must make the file unreadable instead.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/participant_text.h"

namespace q7r {
namespace {

using Files = std::map<std::string, std::string>;
using Step = FakePlatform::Step;

using q7r::testing::JoinLines;
using q7r::testing::Lines;
using q7r::testing::ParticipantText;
using q7r::testing::WithCrLf;

// Line 1 has 13 characters, so with blocks of 7 bytes its CR ends the second
// block and its LF begins the third: a read can fail exactly between them.
const std::string kCoefficients = WithCrLf(
    "Koeffizienten\n"
    "10 10 10 10 10 10 10 10\n"
    "Flugkoeffizienten\n"
    "5 5 5 5 5 5 5\n"
    "5 5 5 5 5 5\n"
    "Baufaktor\n"
    "1.5\n"
    "Flugfaktor\n"
    "1\n");

const std::string kInfo = WithCrLf(
    "Semi-Scale Meisterschaft\n"
    "Flugplatz am See\n"
    "Tag: \n");

// Every item of the participant with the same three marks.
std::string Participant(const std::string& name, const std::string& club, int startNumber,
                        const std::string& model, int channel, const std::string& marks) {
  ParticipantText p;
  p.name = name;
  p.club = club;
  p.startNumber = std::to_string(startNumber);
  p.model = model;
  p.channel = std::to_string(channel);
  p.buildMarks = "    " + marks;
  p.flightMarks = "  " + marks + " " + marks + " " + marks;
  return p.Text();
}

Files Competition() {
  return {
      {"koeff.dat", kCoefficients},
      {"q7r_info.txt", kInfo},
      {"TEILN_01.dat",
       Participant("Pilot Eins", "MFV Musterstadt", 1, "Hochdecker A", 35, "7 7.5 8")},
      {"TEILN_02.dat", Participant("Pilotin Zwei", "LSV Beispiel", 2, "Tiefdecker", 40, "6 6 6.5")},
      {"TEILN_03.dat", Participant("Pilot Drei", "MFC Nord", 3, "Doppeldecker", 61, "8 8.5 9")},
  };
}

std::string DataName(int n) { return "TEILN_0" + std::to_string(n) + ".dat"; }
std::string SheetName(int n) { return "TEILN_0" + std::to_string(n) + ".out"; }

constexpr const char* kResults = "Ergebnis.txt";
constexpr const char* kStartList = "TN_Liste.txt";
const std::string kResultsConfirmation = " Endergebnisse im File Ergebnis.txt !\n";
const std::string kStartListConfirmation = " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";

using Call = FakePlatform::Call;

struct Outcome {
  std::string console;
  Files reports;   // every file that is not an input file
  int status = 0;  // the exit status
};

Outcome Collect(const FakePlatform& platform, const Files& inputs, int status) {
  Outcome outcome{platform.console, {}, status};
  for (const auto& [name, content] : platform.files) {
    if (!inputs.contains(name)) outcome.reports[name] = content;
  }
  return outcome;
}

// A run without failures on the folder.
Outcome CleanRun(const Files& folder) {
  FakePlatform platform;
  platform.files = folder;
  const int status = RunControl({"g", "3"}, platform);
  return Collect(platform, folder, status);
}

std::string Without(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// The report's header lines with other competition texts: the two centred
// title lines and, where the report has one, the date line.
std::string WithHeader(const std::string& report, const std::string& title1,
                       const std::string& title2, bool withDate, const std::string& dateLabel) {
  std::vector<std::string> lines = Lines(report);
  auto centred = [](const std::string& title) {
    const int blanks = (75 - static_cast<int>(title.size())) / 2;
    return std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0U, ' ') + title;
  };
  lines.at(1) = centred(title1);
  lines.at(2) = centred(title2);
  if (withDate) lines.at(4) = " " + dateLabel + "  5. 3.2000  14: 5: 9 Uhr";
  return JoinLines(lines);
}

struct InfoTexts {
  std::string title1, title2, dateLabel;
};

class FaultInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inputs_ = Competition();
    FakePlatform platform;
    platform.files = inputs_;
    ASSERT_EQ(RunControl({"g", "3"}, platform), 0);
    trace_ = platform.log;
    ASSERT_EQ(static_cast<int>(trace_.size()), platform.calls());
    clean_ = Collect(platform, inputs_, 0);
    // The run evaluates all three participants and writes every report.
    ASSERT_EQ(clean_.reports.size(), 5U);
    ASSERT_NE(clean_.console.find(kStartListConfirmation), std::string::npos);
  }

  Files WithoutParticipantsFrom(int n) const {
    Files folder = inputs_;
    for (int m = n; m <= 3; ++m) folder.erase(DataName(m));
    return folder;
  }

  // The coefficient file: its message, and no report at all.
  Outcome CoefficientsNotRead() const {
    return {clean_.console.substr(0, clean_.console.find(DataName(1))) +
                " Koeffizientendatei existiert nicht !\n",
            {},
            1};
  }

  // A read of participant file n fails: the file is faulty, as an empty
  // one is (the error stream gives the reason instead of the checker).
  Outcome ParticipantReadFails(int n) {
    ++coverage_["participant read"];
    Files folder = WithoutParticipantsFrom(n + 1);
    folder[DataName(n)] = "";
    Outcome expected = CleanRun(folder);
    return expected;
  }

  // The score sheet of participant n (and, for the last one, the two lists)
  // with the header from other info texts.
  Outcome SheetWithInfo(int n, const InfoTexts& info) const {
    Outcome expected = clean_;
    std::string& sheet = expected.reports[SheetName(n)];
    sheet = WithHeader(sheet, info.title1, info.title2, true, info.dateLabel);
    if (n == 3) {
      std::string& results = expected.reports[kResults];
      results = WithHeader(results, info.title1, info.title2, true, info.dateLabel);
      std::string& startList = expected.reports[kStartList];
      startList = WithHeader(startList, info.title1, info.title2, false, "");
    }
    return expected;
  }

  // Participant n's score sheet fails: the failure stays pending, so the
  // next participant file counts as missing; participant n is counted.
  Outcome SheetFails(int n, const std::optional<std::string>& sheet) {
    Outcome expected = CleanRun(WithoutParticipantsFrom(n + 1));
    expected.status = 1;
    if (sheet) {
      expected.reports[SheetName(n)] = *sheet;
    } else {
      expected.reports.erase(SheetName(n));
    }
    return expected;
  }

  // A failure pending while a list is written silences the rest of it, the
  // start list's content and the confirmations that are still to come.
  Outcome ListFails(const std::string& list, const std::optional<std::string>& content) const {
    Outcome expected = clean_;
    expected.status = 1;
    expected.console = Without(expected.console, kStartListConfirmation);
    if (list == kResults) {
      expected.console = Without(expected.console, kResultsConfirmation);
      expected.reports[kStartList] = "";
    }
    if (content) {
      expected.reports[list] = *content;
    } else {
      expected.reports.erase(list);
    }
    return expected;
  }

  // The expected end of the run whose call k fails. A failing write with
  // shortWrite writes only part of its block (prefix), as on a full disk.
  Outcome Expected(std::size_t k, bool shortWrite, bool* prefixOnly) {
    const Call& call = trace_.at(k - 1);
    *prefixOnly = false;
    int infoReading = 0;  // which reading of the info file call k belongs to
    for (std::size_t i = 0; i < k; ++i) {
      if (trace_[i].step == Step::kOpen && trace_[i].file == "q7r_info.txt") ++infoReading;
    }
    auto written = [&](const std::string& complete) -> std::optional<std::string> {
      if (call.step == Step::kCreate) return std::nullopt;
      if (call.step == Step::kClose) return complete;
      *prefixOnly = shortWrite;
      return shortWrite ? complete : "";
    };

    if (call.file == "koeff.dat") {
      if (call.step == Step::kOpen) return CoefficientsNotRead();
      if (call.step == Step::kRead) {
        ++coverage_["coefficient read"];
        return CoefficientsNotRead();
      }
      // Everything was read before the close: its failure changes nothing.
      ++coverage_["input close"];
      return clean_;
    }
    for (int n = 1; n <= 4; ++n) {
      if (call.file == DataName(n)) {
        if (call.step == Step::kOpen) {
          // It exists but cannot be opened: the walk ends there as at a
          // missing file, but the run is incomplete.
          Outcome expected = CleanRun(WithoutParticipantsFrom(n));
          expected.status = 1;
          return expected;
        }
        if (call.step == Step::kRead) return ParticipantReadFails(n);
        ++coverage_["input close"];
        return clean_;
      }
      if (call.file == SheetName(n)) return SheetFails(n, written(clean_.reports.at(SheetName(n))));
    }
    if (call.file == "q7r_info.txt") {
      if (call.step == Step::kOpen) {
        return SheetWithInfo(infoReading, {"Semi-Scale Q7R-B Wettbewerb", "", "Datum "});
      }
      // A failed read counts as a file that cannot be opened.
      if (call.step == Step::kRead) {
        ++coverage_["info read"];
        return SheetWithInfo(infoReading, {"Semi-Scale Q7R-B Wettbewerb", "", "Datum "});
      }
      // The close's failure is cleared, so the score sheet that follows is
      // written normally.
      ++coverage_["input close"];
      return clean_;
    }
    if (call.file == kResults || call.file == kStartList) {
      return ListFails(call.file, written(clean_.reports.at(call.file)));
    }
    ADD_FAILURE() << "call " << k << " concerns an unexpected file " << call.file;
    return clean_;
  }

  // Runs with call k failing; an empty text when the run ends as expected.
  std::string Check(std::size_t k, bool shortWrite) {
    FakePlatform platform;
    platform.files = inputs_;
    platform.FailCall(static_cast<int>(k), std::nullopt, shortWrite);
    const int status = RunControl({"g", "3"}, platform);
    bool prefixOnly = false;
    const Outcome expected = Expected(k, shortWrite, &prefixOnly);
    const Outcome actual = Collect(platform, inputs_, status);
    const Call& call = trace_[k - 1];
    const std::string where = "call " + std::to_string(k) + " (" + call.file +
                              (shortWrite ? ", short write" : "") + "): ";
    if (status != expected.status) return where + "exit status " + std::to_string(status);
    if ((status == 0) != platform.errors.empty()) return where + "error stream " + platform.errors;
    for (const auto& [name, content] : inputs_) {
      if (platform.files.at(name) != content) return where + name + " changed";
    }
    if (platform.openFiles() != 0) return where + "a file stayed open";
    if (actual.console != expected.console) {
      return where + "console\n" + actual.console + "\ninstead of\n" + expected.console;
    }
    std::set<std::string> names;
    std::set<std::string> expectedNames;
    for (const auto& entry : actual.reports) names.insert(entry.first);
    for (const auto& entry : expected.reports) expectedNames.insert(entry.first);
    if (names != expectedNames) return where + "other reports were written";
    for (const auto& [name, content] : expected.reports) {
      const std::string& got = actual.reports.at(name);
      if (prefixOnly && name == call.file) {
        if (got.size() >= content.size() || content.compare(0, got.size(), got) != 0) {
          return where + name + " is not cut short";
        }
      } else if (got != content) {
        return where + name + " differs";
      }
    }
    return "";
  }

  Files inputs_;
  std::vector<Call> trace_;
  Outcome clean_;
  std::map<std::string, int> coverage_;
};

TEST_F(FaultInjectionTest, EveryFailingCallEndsAsItsStepDemands) {
  std::vector<std::string> problems;
  for (std::size_t k = 1; k <= trace_.size(); ++k) {
    const std::string problem = Check(k, false);
    if (!problem.empty()) problems.push_back(problem);
  }
  for (std::size_t i = 0; i < problems.size() && i < 8; ++i) ADD_FAILURE() << problems[i];
  EXPECT_EQ(problems.size(), 0U);
  // The fixture reaches every kind of failure the rules above tell apart.
  for (const char* kind : {"coefficient read", "participant read", "info read", "input close"}) {
    EXPECT_GT(coverage_[kind], 0) << kind;
  }
}

TEST_F(FaultInjectionTest, EveryShortWriteEndsAsAFullDisk) {
  std::vector<std::string> problems;
  int writes = 0;
  for (std::size_t k = 1; k <= trace_.size(); ++k) {
    if (trace_[k - 1].step != Step::kWrite) continue;
    ++writes;
    const std::string problem = Check(k, true);
    if (!problem.empty()) problems.push_back(problem);
  }
  for (std::size_t i = 0; i < problems.size() && i < 8; ++i) ADD_FAILURE() << problems[i];
  EXPECT_EQ(problems.size(), 0U);
  EXPECT_EQ(writes, 5);  // three score sheets and two lists, one block each
}

TEST_F(FaultInjectionTest, AnUnreadableParticipantFileIsNamedWithTheReason) {
  // The fake's failures: EACCES (13) for an opening, EIO (5) for a read.
  struct Case {
    Step step;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {Step::kOpen, "q7r: TEILN_02.dat konnte nicht gelesen werden: Fehler 13\n"},
      {Step::kRead,
       "q7r: TEILN_02.dat konnte nicht gelesen werden: Fehler " + std::to_string(EIO) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    FakePlatform platform;
    platform.files = inputs_;
    int k = 0;  // the first call of the step on TEILN_02.dat
    for (std::size_t i = 0; i < trace_.size(); ++i) {
      if (trace_[i].step == c.step) ++k;
      if (trace_[i].step == c.step && trace_[i].file == DataName(2)) break;
    }
    platform.FailCall(k, c.step);
    EXPECT_EQ(RunControl({"g", "3"}, platform), 1);
    EXPECT_EQ(platform.errors, c.errors);
  }
}

}  // namespace
}  // namespace q7r
