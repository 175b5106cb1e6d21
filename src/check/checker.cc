#include "check/checker.h"

#include <memory>
#include <string>
#include <vector>

#include "check/coefficient_rules.h"
#include "check/competition_rules.h"
#include "check/info_rules.h"
#include "check/participant_rules.h"
#include "check/read_only_files.h"
#include "check/source_file.h"
#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/competition_data.h"
#include "model/file_names.h"
#include "scoring/total_score.h"
#include "textio/console.h"
#include "textio/keyboard.h"

namespace q7r {

namespace {

// Whether every search of a participant file found what it looked for, on
// the row's own line: a file that ends before its table, or a label over
// line ends, has labels that are no row's.
struct CleanSearches : ReaderObserver {
  void SeparatorSearch(ItemTable /*table*/, std::uint64_t /*searchStart*/, std::uint64_t /*at*/,
                       SearchEnd end) override {
    clean = clean && end == SearchEnd::kFound;
  }
  void Label(ItemTable /*table*/, int /*item*/, std::uint64_t /*labelStart*/,
             std::uint64_t /*labelEnd*/, std::string_view label, SearchEnd end) override {
    clean =
        clean && end == SearchEnd::kFound && label.find_first_of("\r\n") == std::string_view::npos;
  }
  bool clean = true;
};

// The sequence of a check: koeff.dat, the participant files in the order
// the run walks them, the checks across them, q7r_info.txt, and the score
// sheets an earlier run left.
class Checker {
 public:
  Checker(Files& files, Folder& folder)
      : reading_(files), folder_(folder), console_(nobody_), file_(reading_, status_) {}

  CheckReport Run() {
    CheckCoefficients();
    FindRowReferences();
    const int walked = CheckParticipants();
    CheckAcrossParticipants(participants_, walked, present_, report_);
    CheckMarkSteps(participants_, report_);
    CheckInfo();
    CheckOldSheets(folder_, walked, report_);
    CheckFolderNames(folder_, report_);
    return std::move(report_);
  }

 private:
  // A file's bytes under the name the run finds it by; code is 0, or why
  // it cannot be read (the bytes are then empty).
  // A file far too large is reported here and not read any further.
  struct Loaded {
    SourceFile source;
    int code = 0;
    bool tooLarge = false;
    // NAME.bak, when there is one.
    std::string backup;
  };
  Loaded Load(std::string_view name) {
    std::string bytes;
    std::uint64_t tooLarge = 0;
    const int code = ReadWholeFile(reading_, name, &bytes, &tooLarge);
    std::string found = folder_.InputFileName(name);
    if (found.empty()) found = std::string(name);
    if (code == 0) ++report_.filesRead;
    std::string backup = BackupOf(found);
    Loaded loaded{SourceFile(reading_, std::move(found), std::move(bytes)), code, tooLarge != 0,
                  std::move(backup)};
    if (loaded.tooLarge) {
      report_.findings.push_back(loaded.source.Whole(Severity::kError, TooLargeText(tooLarge)));
    }
    return loaded;
  }

  // The name of the file's NAME.bak (as --fix writes it) if there is one.
  std::string BackupOf(const std::string& name) { return folder_.InputFileName(name + ".bak"); }

  // Whether the reader can go on: the file's bytes were read, and its line
  // ends are checked; a file that cannot be read is told to the rules.
  static bool Begin(FileRules& rules, const Loaded& loaded, std::string_view consequence) {
    if (loaded.tooLarge) return false;
    if (loaded.code != 0) {
      rules.OpenFailed(loaded.code);
      return false;
    }
    rules.CheckCharacters(consequence, loaded.backup);
    return true;
  }

  void CheckCoefficients() {
    const Loaded loaded = Load(kCoefficientFileName);
    CoefficientRules rules(loaded.source, report_);
    if (!Begin(rules, loaded, "jeder Koeffizient wird 0, und jede Wertung zählt 0 Punkte")) return;
    const bool read = ReadCoefficientFile(file_, status_, coefficients_, &rules);
    if (!read && !rules.hadError()) {
      report_.findings.push_back(loaded.source.Whole(
          Severity::kError,
          "kann nicht gelesen werden; q7r meldet \"Koeffizientendatei existiert "
          "nicht !\""));
    }
  }

  // Participant files from 01 on, as the run walks them, up to the first
  // one missing or unreadable; the files behind that gap are checked too,
  // but the run never reads them. Gives the number of files before the gap.
  int CheckParticipants() {
    int walked = 0;
    bool gap = false;
    for (int n = 1; n <= kMaxParticipants; ++n) {
      const std::string name = ParticipantDataFileName(n);
      if (folder_.InputFileName(name).empty()) {
        gap = true;
        continue;
      }
      ++present_;
      const Loaded loaded = Load(name);
      if (loaded.code != 0) {
        report_.findings.push_back(loaded.source.Whole(
            Severity::kError,
            "kann nicht gelesen werden: " + reading_.DescribeFailure(loaded.code) +
                "; q7r nimmt sie als fehlend und hört hier auf"));
        gap = true;
        continue;
      }
      if (gap) {
        report_.findings.push_back(loaded.source.Whole(
            Severity::kWarning, "wird nie gelesen: " + ParticipantDataFileName(walked + 1) +
                                    " fehlt, und q7r hört bei der ersten Lücke der Nummern auf"));
      } else {
        walked = n;
      }
      if (loaded.tooLarge) continue;
      ParticipantSummary summary;
      summary.number = n;
      summary.file = loaded.source.name();
      CheckParticipant(loaded.source, summary);
      if (!gap) participants_.push_back(summary);
    }
    return walked;
  }

  // Reads every participant file once without rules, for the labels of
  // those read without fault.
  void FindRowReferences() {
    std::vector<std::pair<std::string, RowLabels>> build;
    std::vector<std::pair<std::string, RowLabels>> flight;
    for (int n = 1; n <= kMaxParticipants; ++n) {
      const std::string name = folder_.InputFileName(ParticipantDataFileName(n));
      if (name.empty()) continue;
      Keyboard keyboard(nobody_, console_);
      auto data = std::make_unique<CompetitionData>();
      file_.OpenForReading(name);
      if (status_.TakeFailure() != 0) continue;
      CleanSearches searches;
      const bool read = ReadParticipantFile(
          file_, status_, keyboard, {data->participants[n], data->marks, data->labels}, &searches);
      file_.CloseTextFile();
      status_.TakeFailure();
      if (!read || !searches.clean) continue;
      build.emplace_back(name, LabelsOfTable(data->labels, ItemTable::kBuild));
      flight.emplace_back(name, LabelsOfTable(data->labels, ItemTable::kFlight));
    }
    references_.build = MajorityRows(build);
    references_.flight = MajorityRows(flight);
  }

  void CheckParticipant(const SourceFile& source, ParticipantSummary& summary) {
    ParticipantRules rules(source, report_, summary, references_);
    rules.CheckCharacters("die Felder und Wertungen verrutschen", BackupOf(source.name()));
    // Each file is read as in a run where every file before it was in
    // order: no key has been pressed yet.
    Keyboard keyboard(nobody_, console_);
    auto data = std::make_unique<CompetitionData>();
    file_.OpenForReading(source.name());
    // The status keeps only 16 bits of a failure code; the reason comes
    // from the whole code the file kept.
    if (status_.TakeFailure() != 0) {
      report_.findings.push_back(source.Whole(
          Severity::kError,
          "kann nicht gelesen werden: " + reading_.DescribeFailure(file_.OpenFailure())));
      return;
    }
    summary.readWithoutFault = ReadParticipantFile(
        file_, status_, keyboard, {data->participants[summary.number], data->marks, data->labels},
        &rules);
    file_.CloseTextFile();
    status_.TakeFailure();
    if (!summary.readWithoutFault) {
      if (!rules.hadError()) {
        report_.findings.push_back(
            source.Whole(Severity::kError, "q7r meldet \"Dateien fehlerhaft\""));
      }
      return;
    }
    if (!ScoresFit(*data, summary.number)) {
      summary.readWithoutFault = false;
      report_.findings.push_back(source.Whole(
          Severity::kError,
          "die Punktzahl wird zu groß für q7r (Wertungen oder Koeffizienten viel zu groß); q7r "
          "meldet \"Dateien fehlerhaft\""));
      return;
    }
    rules.Finish();
  }

  // Whether the scores can be computed in every judging mode and with
  // every round count: judging both with all coefficients covers the other
  // modes, which only leave coefficients out.
  bool ScoresFit(const CompetitionData& data, int number) const {
    for (std::int16_t rounds = 1; rounds <= kRounds; ++rounds) {
      ParticipantEntry entry = data.participants[number];
      if (!ScoreParticipant(coefficients_, data.marks, rounds, entry)) return false;
    }
    return true;
  }

  void CheckInfo() {
    const Loaded loaded = Load(kInfoFileName);
    InfoRules rules(loaded.source, report_);
    if (!Begin(rules, loaded, "die zweite Titelzeile und die Datumsbezeichnung bleiben leer")) {
      return;
    }
    CompetitionInfo info;
    ReadInfoFile(file_, status_, info, &rules);
  }

  ReadOnlyFiles reading_;
  Folder& folder_;
  // Nobody is at the keyboard: a search that would wait ends at once, as in
  // a run whose standard input is not a terminal, so the check never waits.
  UnattendedTerminal nobody_;
  Console console_;
  IoStatus status_;
  InputTextFile file_;
  CheckReport report_;
  CoefficientSet coefficients_;
  std::vector<ParticipantSummary> participants_;
  int present_ = 0;  // participant files found, behind a gap too
  // The labels most participant files share: they show which row another
  // file lacks, repeats or swaps.
  RowReferences references_;
};

}  // namespace

CheckReport CheckCompetition(Platform& platform) { return Checker(platform, platform).Run(); }

}  // namespace q7r
