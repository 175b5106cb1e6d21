#include "app/run_control.h"

#include <memory>
#include <string_view>

#include "app/evaluation.h"
#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/file_names.h"
#include "reports/participant_line.h"
#include "reports/results_list.h"
#include "reports/score_sheet.h"
#include "reports/start_list.h"
#include "scoring/judging_mode.h"
#include "scoring/placing.h"
#include "scoring/total_score.h"
#include "textio/console.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"
#include "textio/text_output.h"

namespace q7r {

namespace {

constexpr std::string_view kUsage[] = {
    " Aufuf: Q7R <b|f|g> <n>",      " b: nur Baubewertung",
    " f: nur Flugwertung",          " g: Gesamtwertung",
    " n: Anzahl Flugdurchg\x84nge", " Teilnehmerdaten in den Dateien TEIL_nn.DAT",
};

constexpr std::string_view kBanner[] = {
    "---------- Datenauswerteprogramm Q7R-B  V1.00 ----------",
    "-------------- (c) Q7R-B Entwicklerteam 2026 -----------",
};

class Run {
 public:
  explicit Run(Platform& platform)
      : platform_(platform),
        console_(platform),
        keyboard_(platform, console_),
        log_(console_, status_),
        input_(platform, status_),
        output_(platform, status_),
        data_(std::make_unique<CompetitionData>()) {}

  int Execute(const std::vector<std::string>& arguments) {
    if (!TakeArguments(arguments)) {
      for (const std::string_view line : kUsage) Line(line);
      return kUsageShown;
    }
    DeclareInputs();
    data_->clock = ReadRunClock(platform_);
    for (const std::string_view line : kBanner) Line(line);
    if (!ReadCoefficientFile(input_, status_, data_->coefficients)) {
      Line(" Koeffizientendatei existiert nicht !");
      FileToCheck(kCoefficientFileName, " fehlt oder ist fehlerhaft");
      return kRunIncomplete;
    }
    ZeroUnjudgedCoefficients(data_->settings, data_->coefficients);
    data_->participantCount = Walk();
    AssignPlaces(data_->participants, data_->participantCount);
    WriteResultsList(output_, *data_, data_->participantCount);
    CheckReport(kResultsListName);
    Line(" Endergebnisse im File Ergebnis.txt !");
    WriteStartList(output_, *data_, data_->participantCount);
    CheckReport(kStartListName);
    Line(" Teilnehmer und Kanalbelegung in File TN_Liste.txt");
    return complete_ ? kRunComplete : kRunIncomplete;
  }

 private:
  // Every file the run reads or may read: no report may be written into one
  // of them, whatever links lead there.
  void DeclareInputs() {
    std::vector<std::string> names{std::string(kCoefficientFileName), std::string(kInfoFileName)};
    for (int n = 1; n <= kMaxParticipants; ++n) names.push_back(ParticipantDataFileName(n));
    platform_.SetInputNames(std::move(names));
  }

  // The console only says that a file is faulty; the error stream names the
  // file and the program that tells what is wrong with it.
  void FileToCheck(std::string_view name, std::string_view what) {
    complete_ = false;
    console_.ErrorLine("q7r: " + std::string(name) + std::string(what) +
                       "; q7r-check erkl\xC3\xA4rt, was daran falsch ist");
  }

  // A report that could not be written is named on the error stream with
  // the reason; the console and the report itself stay as they are.
  void CheckReport(std::string_view name) {
    const ReportFailure& failure = output_.reportFailure();
    if (failure.kind == ReportFailure::Kind::kNone) return;
    complete_ = false;
    std::string line = "q7r: " + std::string(name);
    switch (failure.kind) {
      case ReportFailure::Kind::kCreate:
        line += " konnte nicht angelegt werden: " + platform_.DescribeFailure(failure.code);
        break;
      case ReportFailure::Kind::kWrite:
      case ReportFailure::Kind::kClose:
        line += " konnte nicht vollst\xC3\xA4ndig geschrieben werden: " +
                platform_.DescribeFailure(failure.code);
        break;
      case ReportFailure::Kind::kDiskFull:
        line += " konnte nicht vollst\xC3\xA4ndig geschrieben werden: Datentr\xC3\xA4ger voll";
        break;
      case ReportFailure::Kind::kEarlierFailure:
      case ReportFailure::Kind::kNone:
        line += " blieb leer: ein fr\xC3\xBCherer Fehler verhinderte das Schreiben";
        break;
    }
    console_.ErrorLine(line);
  }

  void Line(std::string_view text) {
    log_.WriteText(text);
    log_.WriteLineEnd();
  }

  // False when the first argument is not exactly one character (counted in
  // bytes): the usage text is due.
  bool TakeArguments(const std::vector<std::string>& arguments) {
    const std::string_view mode = arguments.empty() ? std::string_view() : arguments[0];
    const std::string_view rounds = arguments.size() < 2 ? std::string_view() : arguments[1];
    return TakeRunSettings(mode, rounds, data_->settings);
  }

  // Reads the participant files in number order without gaps and stops at
  // the first one that is missing or faulty. Returns how many were read
  // without fault.
  std::int16_t Walk() {
    CompetitionData& data = *data_;
    for (int n = 1;; ++n) {
      data.sheetFileName.Assign(ScoreSheetFileName(n));
      data.dataFileName.Assign(ParticipantDataFileName(n));
      input_.OpenForReading(data.dataFileName.view());
      // This test also takes up a failure left by the previous score sheet:
      // the file then counts as missing.
      if (status_.TakeFailure() != 0) return static_cast<std::int16_t>(n - 1);
      log_.WriteText(data.dataFileName.view());
      keyboard_.SetFileBeingRead(data.dataFileName.view());
      ParticipantEntry& entry = data.participants[n];
      const bool read =
          ReadParticipantFile(input_, status_, keyboard_, {entry, data.marks, data.labels});
      input_.CloseTextFile();
      // Scores are worked out before the participant's line is shown, so
      // that a score too large to be stored can still be reported as a
      // faulty file.
      if (!read || !ScoreParticipant(data, entry)) {
        log_.WriteText("Dateien fehlerhaft");
        FileToCheck(data.dataFileName.view(), " ist fehlerhaft");
        return static_cast<std::int16_t>(n - 1);
      }
      WriteParticipantLine(log_, entry);
      ReadInfoFile(input_, status_, data.info);
      WriteScoreSheet(output_, data, n);
      CheckReport(data.sheetFileName.view());
      if (n == kMaxParticipants) return static_cast<std::int16_t>(n);
    }
  }

  Platform& platform_;
  IoStatus status_;
  Console console_;
  Keyboard keyboard_;
  ConsoleLog log_;
  InputTextFile input_;
  OutputTextFile output_;
  std::unique_ptr<CompetitionData> data_;
  bool complete_ = true;
};

}  // namespace

int RunControl(const std::vector<std::string>& arguments, Platform& platform) {
  return Run(platform).Execute(arguments);
}

}  // namespace q7r
