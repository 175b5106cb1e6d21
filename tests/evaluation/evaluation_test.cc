#include "evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/run_control.h"
#include "reports/results_list.h"
#include "reports/score_sheet.h"
#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/participant_text.h"
#include "textio/text_output.h"

namespace q7r {
namespace {

using q7r::testing::ParticipantText;
using q7r::testing::WithCrLf;

const std::string kCoefficients = WithCrLf(
    "Bau\n10 6 6 5 3 4 8 6\nFlug\n11 4 4 7 7 7 7 7 4 7 11 9 5\nBaufaktor\n1.5\nFlugfaktor\n0.5\n");

// Participant files that differ in every mark, so that a sheet shown with
// another participant's marks cannot pass; judge 3 of every third gives no
// build marks, so the factor applies there.
std::string Participant(int n, const std::string& lastFlightLine = "") {
  ParticipantText p;
  p.name = "Pilot " + std::to_string(n);
  p.club = "MFV " + std::to_string(n);
  p.startNumber = std::to_string(20 - n);
  p.model = "Ka " + std::to_string(n);
  p.channel = std::to_string(60 + n);
  p.noise = "7" + std::to_string(n);
  p.buildHeading = {"1. Baubewertung", "-----"};
  p.flightHeading = {"2. Flugbewertung", "-----"};
  for (int i = 1; i <= 8; ++i) {
    p.buildLines[i] = "Bau " + std::to_string(i) + ": " + std::to_string((n * i) % 10) + " 7.5 " +
                      (n % 3 == 0 ? "0" : std::to_string(i % 4));
  }
  for (int i = 1; i <= 13; ++i) {
    std::string& line = p.flightLines[i] = "Figur " + std::to_string(i) + ":";
    for (int r = 1; r <= 3; ++r) {
      line += " " + std::to_string((n + i * r) % 10) + " " + std::to_string((i + r) % 10) + " 6.5";
    }
  }
  if (lastFlightLine.empty()) return p.Text();
  // The given last line ends the file, without a line end.
  p.flightLines[13] = lastFlightLine;
  std::string text = p.Text();
  text.resize(text.size() - 2);
  return text;
}

std::string DataName(int n) { return "TEILN_0" + std::to_string(n) + ".dat"; }

std::map<std::string, std::string> Competition(int count) {
  std::map<std::string, std::string> files{{"koeff.dat", kCoefficients}};
  for (int n = 1; n <= count; ++n) files[DataName(n)] = Participant(n);
  files["q7r_info.txt"] = WithCrLf("Pokal\nFlugplatz\nDatum\n");
  return files;
}

// The reports a run of q7r writes, and the same reports written from an
// evaluation of the same files: the results list from its data, each score
// sheet from its data with that participant's kept marks.
struct Compared {
  std::map<std::string, std::string> run;
  std::map<std::string, std::string> evaluated;
  std::unique_ptr<Evaluation> evaluation;
  FakePlatform evaluationPlatform;
};

void Compare(const std::map<std::string, std::string>& files, const std::string& mode,
             const std::string& rounds, Compared& out) {
  FakePlatform runPlatform;
  runPlatform.files = files;
  RunControl({mode, rounds}, runPlatform);
  for (const auto& [name, content] : runPlatform.files) {
    if (!files.contains(name)) out.run[name] = content;
  }
  out.evaluationPlatform.files = files;
  RunSettings settings;
  ASSERT_TRUE(TakeRunSettings(mode, rounds, settings));
  out.evaluation = EvaluateCompetition(out.evaluationPlatform, out.evaluationPlatform, settings);
  FakePlatform reports;
  IoStatus status;
  OutputTextFile file(reports, status);
  CompetitionData& data = out.evaluation->data;
  if (!out.evaluation->coefficientsRead) return;
  for (int n = 1; n <= data.participantCount; ++n) {
    data.marks = out.evaluation->marks[n].marks;
    data.labels = out.evaluation->marks[n].labels;
    WriteScoreSheet(file, data, n, "TEILN_0" + std::to_string(n) + ".out");
  }
  WriteResultsList(file, data, data.participantCount);
  for (const auto& [name, content] : reports.files) {
    if (name != "TN_Liste.txt") out.evaluated[name] = content;
  }
  out.run.erase("TN_Liste.txt");
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST(EvaluationTest, GivesWhatTheRunsReportsShow) {
  for (const auto& [mode, rounds] : std::vector<std::pair<std::string, std::string>>{
           {"g", "3"}, {"b", "1"}, {"F", "2"}, {"x", "0"}}) {
    SCOPED_TRACE(mode + rounds);
    Compared compared;
    Compare(Competition(7), mode, rounds, compared);
    EXPECT_EQ(compared.evaluation->data.participantCount, 7);
    EXPECT_EQ(compared.evaluation->end, WalkEnd::kMissingFile);
    EXPECT_EQ(compared.evaluation->stopFileName.view(), "TEILN_08.dat");
    EXPECT_EQ(compared.run.size(), 8U);
    EXPECT_EQ(compared.evaluated, compared.run);
    // Nothing written, nothing shown.
    EXPECT_TRUE(compared.evaluationPlatform.created.empty());
    EXPECT_EQ(compared.evaluationPlatform.console, "");
  }
}

TEST(EvaluationTest, StopsAtAFaultyFileOrAGap) {
  std::map<std::string, std::string> files = Competition(4);
  files[DataName(3)] = Participant(3).replace(Participant(3).find("7.5"), 3, "7,5");
  Compared faulty;
  Compare(files, "g", "3", faulty);
  EXPECT_EQ(faulty.evaluation->data.participantCount, 2);
  EXPECT_EQ(faulty.evaluation->end, WalkEnd::kFaultyFile);
  EXPECT_EQ(faulty.evaluation->stopFileName.view(), "TEILN_03.dat");
  EXPECT_EQ(faulty.evaluated, faulty.run);

  files.erase(DataName(3));
  Compared gap;
  Compare(files, "g", "3", gap);
  EXPECT_EQ(gap.evaluation->data.participantCount, 2);
  EXPECT_EQ(gap.evaluation->end, WalkEnd::kMissingFile);
  EXPECT_EQ(gap.evaluated, gap.run);

  files.erase("koeff.dat");
  Compared none;
  Compare(files, "g", "3", none);
  EXPECT_FALSE(none.evaluation->coefficientsRead);
  EXPECT_EQ(none.evaluation->data.participantCount, 0);
}

// A last flight line without its colon makes the reader wait for a key at
// the end of the file. Unattended, no key can come: the wait ends at once,
// as in a run whose standard input is not a terminal, without asking the
// keyboard at all. The key then counts as pressed for the rest of the run,
// so the next file's searches stop early and it is faulty, as in the run.
TEST(EvaluationTest, NeverWaitsForAKey) {
  std::map<std::string, std::string> files = Competition(3);
  files[DataName(2)] = Participant(2, "Figur 13");
  Compared compared;
  Compare(files, "g", "3", compared);
  EXPECT_EQ(compared.evaluation->data.participantCount, 2);
  EXPECT_EQ(compared.evaluation->end, WalkEnd::kFaultyFile);
  EXPECT_EQ(compared.evaluated, compared.run);
  EXPECT_EQ(compared.evaluationPlatform.keyWaits, 0);
  EXPECT_TRUE(compared.evaluationPlatform.waitHints.empty());
}

TEST(EvaluationTest, RunSettingsAsTheCommandLineGivesThem) {
  struct Case {
    const char* mode;
    const char* rounds;
    bool taken, build, flight;
    int roundCount;
  };
  for (const Case& c : std::vector<Case>{{"g", "3", true, true, true, 3},
                                         {"B", "7", true, true, false, 3},
                                         {"f", "", true, false, true, 0},
                                         {"f", "10", true, false, true, 0},
                                         {"x", "-", true, false, false, 0},
                                         {"b", "z", true, true, false, 3},
                                         {"gb", "3", false, false, false, 0},
                                         {"", "3", false, false, false, 0}}) {
    SCOPED_TRACE(std::string(c.mode) + "|" + c.rounds);
    RunSettings settings;
    EXPECT_EQ(TakeRunSettings(c.mode, c.rounds, settings), c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(settings.judgeBuild, c.build);
    EXPECT_EQ(settings.judgeFlight, c.flight);
    EXPECT_EQ(settings.roundCount, c.roundCount);
  }
}

}  // namespace
}  // namespace q7r
