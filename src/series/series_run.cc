/*
 * Runs a whole series: it reads the series file, checks and evaluates the competitions one after
 * another, and passes their standings to BuildSeriesTable. EvaluateSeries owns the outcome, and
 * SeriesEvaluation fills it through a reference. The platform's current folder is shared state, so
 * the reading steps depend on the EnterFolder before them. The outcome starts out refused and is
 * cleared at the very end of Run, so an early return needs no more than its message.
 */
#include "series/series_run.h"

#include <memory>
#include <optional>

#include "check/checker.h"
#include "evaluation/evaluation.h"
#include "export/export_text.h"
#include "model/file_names.h"

namespace q7r {

namespace {

// The whole of a small file; the files' failure code, or 0.
int ReadWhole(Files& files, std::string_view name, std::string& bytes) {
  FileHandle handle = kNoFile;
  if (const int code = files.OpenForReading(name, &handle); code != 0) return code;
  char block[4096];
  int code = 0;
  while (true) {
    std::size_t received = 0;
    code = files.ReadBlock(handle, block, sizeof block, &received);
    if (code != 0 || received == 0) break;
    bytes.append(block, received);
  }
  // The file is closed after a failed read too, and the read's code wins over that of the close.
  // The bytes may then be incomplete.
  const int closed = files.Close(handle);
  return code != 0 ? code : closed;
}

bool IsAbsolute(const std::string& path) {
  if (path.starts_with('/') || path.starts_with('\\')) return true;
  return path.size() >= 2 && path[1] == ':';
}

// Folder and outcome are held by reference and must outlive the object, which serves for a single
// Run.
class SeriesEvaluation {
 public:
  SeriesEvaluation(Platform& platform, const std::string& seriesFolder, SeriesOutcome& outcome)
      : platform_(platform), seriesFolder_(seriesFolder), outcome_(outcome) {}

  void Run() {
    if (const int code = platform_.EnterFolder(seriesFolder_); code != 0) {
      Say("Ordner " + seriesFolder_ + " nicht lesbar: " + platform_.DescribeFailure(code));
      return;
    }
    ReadRunClock(platform_, outcome_.series.clock);
    std::string bytes;
    if (const int code = ReadWhole(platform_, kSeriesFileName, bytes); code != 0) {
      Say(std::string(kSeriesFileName) + " nicht lesbar: " + platform_.DescribeFailure(code));
      return;
    }
    SeriesFileReading reading = ReadSeriesFile(bytes);
    for (const Finding& finding : reading.findings)
      outcome_.lines.push_back(FormatFinding(finding));
    if (reading.HasError()) return;
    outcome_.series.definition = std::move(reading.definition);

    bool good = true;
    std::vector<Standing> standings;
    for (const SeriesCompetition& competition : outcome_.series.definition.competitions) {
      Standing standing;
      // The call stands left of &&, so the remaining competitions are still examined after one was
      // refused, and their faults show in the same run.
      good = Competition(competition, standing) && good;
      standings.push_back(std::move(standing));
    }
    // Going back comes before the test of good, so that a refused series ends in the series folder
    // as well.
    if (const int code = platform_.EnterFolder(seriesFolder_); code != 0) {
      Say("Ordner " + seriesFolder_ + " nicht lesbar: " + platform_.DescribeFailure(code));
      return;
    }
    // A refused competition leaves an empty or partial standing, which must not reach the table.
    if (!good) return;
    outcome_.series.table = BuildSeriesTable(outcome_.series.definition, standings);
    for (const std::string& problem : outcome_.series.table.problems) Say(problem);
    outcome_.refused = !outcome_.series.table.problems.empty();
  }

 private:
  void Say(std::string line) { outcome_.lines.push_back(std::move(line)); }

  // Checks and evaluates one competition; false when it is refused.
  bool Competition(const SeriesCompetition& competition, Standing& standing) {
    const std::string& folder = competition.folder;
    SeriesCompetitionInfo info{folder, competition.modeText, "", 0};
    // Entered before anything can fail, so this list keeps the order of the definition's
    // competitions. Title and number of pilots follow after the evaluation.
    outcome_.series.competitions.push_back(info);
    const std::string path = CompetitionPath(seriesFolder_, folder);
    if (const int code = platform_.EnterFolder(path); code != 0) {
      Say(std::string(kSeriesFileName) + ":" + std::to_string(competition.line) +
          ": Fehler: Ordner " + folder + " nicht lesbar: " + platform_.DescribeFailure(code));
      return false;
    }
    const CheckReport report = CheckCompetition(platform_);
    bool faulty = false;
    // A copy, since the file name gets the folder in front: "x.txt" in folder "a" becomes
    // "a/x.txt". Findings below an error are passed over.
    for (Finding finding : report.findings) {
      if (finding.severity != Severity::kError) continue;
      finding.file = folder + "/" + finding.file;
      Say(FormatFinding(finding));
      faulty = true;
    }
    if (faulty) {
      Say("Wettbewerb " + folder + " hat Fehler (siehe oben), die Serie ist nicht ausgewertet");
      return false;
    }
    const std::unique_ptr<Evaluation> evaluation =
        EvaluateCompetition(platform_, platform_, competition.settings);
    const std::string stop = folder + "/" + std::string(evaluation->stopFileName.view());
    if (!evaluation->coefficientsRead) {
      Say(stop + ": Fehler: nicht lesbar, die Serie ist nicht ausgewertet");
      return false;
    }
    // The platform's reason joins the message just when there is a failure code; a faulty file
    // comes without one.
    if (evaluation->stopFailure != 0 || evaluation->end == WalkEnd::kFaultyFile) {
      Say(stop + ": Fehler: nicht lesbar" +
          (evaluation->stopFailure != 0 ? ": " + platform_.DescribeFailure(evaluation->stopFailure)
                                        : std::string()) +
          "; die Serie ist nicht ausgewertet");
      return false;
    }
    const CompetitionData& data = evaluation->data;
    SeriesCompetitionInfo& shown = outcome_.series.competitions.back();
    shown.title = std::string(TrimmedText(data.info.titleLines[1].view()));
    shown.pilots = data.participantCount;
    // Participants are numbered from 1.
    for (int q = 1; q <= data.participantCount; ++q) {
      const ParticipantEntry& entry = data.participants[q];
      // The total the results list prints, one decimal.
      const std::string printed = ScoreText(entry.totalScore, 1);
      // Going through the printed text makes the series count the figure on the results list,
      // rounding included: "873.4" becomes 8734 tenths.
      const std::optional<std::int64_t> tenths = TenthsOfPrintedScore(printed);
      if (!tenths) {
        Say(folder + "/" + ParticipantDataFileName(q) + ": Fehler: die Gesamtpunkte " + printed +
            " sind keine Zahl, die die Serie werten kann");
        return false;
      }
      standing.push_back(
          {std::string(entry.name.view()), std::string(entry.club.view()), entry.place, *tenths});
    }
    return true;
  }

  Platform& platform_;
  const std::string& seriesFolder_;
  SeriesOutcome& outcome_;
};

}  // namespace

std::string CompetitionPath(const std::string& seriesFolder, const std::string& folder) {
  if (IsAbsolute(folder)) return folder;
  // "s" and "a" give "s/a", while "s/" gets no second slash; with an empty series folder the
  // result is the folder itself.
  if (seriesFolder.empty() || seriesFolder.ends_with('/') || seriesFolder.ends_with('\\')) {
    return seriesFolder + folder;
  }
  return seriesFolder + "/" + folder;
}

SeriesOutcome EvaluateSeries(Platform& platform, const std::string& seriesFolder) {
  SeriesOutcome outcome;
  SeriesEvaluation(platform, seriesFolder, outcome).Run();
  return outcome;
}

}  // namespace q7r
