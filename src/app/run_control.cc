#include "app/run_control.h"

#include <memory>

#include "evaluation/evaluation.h"
#include "input/coefficient_file.h"
#include "input/input_names.h"
#include "model/file_names.h"
#include "platform/failure_reasons.h"
#include "reports/participant_line.h"
#include "reports/results_list.h"
#include "reports/score_sheet.h"
#include "reports/start_list.h"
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
  Run(Files& files, Terminal& terminal, Clock& clock)
      : files_(files),
        clock_(clock),
        console_(terminal),
        keyboard_(terminal, console_),
        log_(console_, status_),
        input_(files, status_),
        output_(files, status_),
        data_(std::make_unique<CompetitionData>()) {}

  int Execute(const std::vector<std::string>& arguments) {
    CompetitionData& data = *data_;
    const std::string_view mode = arguments.empty() ? std::string_view() : arguments[0];
    const std::string_view rounds = arguments.size() < 2 ? std::string_view() : arguments[1];
    if (!TakeRunSettings(mode, rounds, data.settings)) {
      for (const std::string_view line : kUsage) Line(line);
      return kUsageShown;
    }
    // Every file the run reads or may read: no report may be written into
    // one of them, whatever links lead there.
    const RunInputs inputs(files_, CompetitionInputNames());
    ReadRunClock(clock_, data.clock);
    for (const std::string_view line : kBanner) Line(line);
    const EvaluationTools tools{files_, status_, input_, keyboard_};
    if (!ReadCoefficients(tools, data)) {
      Line(" Koeffizientendatei existiert nicht !");
      if (const int code = CoefficientFailure(files_, input_); code != 0) {
        Unreadable(kCoefficientFileName, code);
      } else {
        FileToCheck(kCoefficientFileName, " fehlt oder ist fehlerhaft");
      }
      return kRunIncomplete;
    }
    // Each participant file's name on the console as soon as it is open,
    // then its line or that it is faulty, then its score sheet.
    ParticipantWalk walk(tools, data);
    while (walk.OpenNext()) {
      log_.WriteText(walk.fileName());
      if (!walk.ReadAndScore()) {
        log_.WriteText("Dateien fehlerhaft");
        FileFaulty(walk);
        break;
      }
      WriteParticipantLine(log_, data.participants[walk.number()]);
      walk.ReadInfo();
      const std::string sheet = ScoreSheetFileName(walk.number());
      WriteScoreSheet(output_, data, walk.number(), sheet);
      CheckReport(sheet);
    }
    // A file that exists but cannot be opened ends the walk as a missing
    // one does; only the error stream tells it apart, and the run is
    // incomplete.
    if (walk.end() == WalkEnd::kMissingFile && walk.failure() != 0) {
      Unreadable(walk.fileName(), walk.failure());
    }
    walk.PlaceParticipants();
    WriteResultsList(output_, data, data.participantCount);
    CheckReport(kResultsListName);
    Line(" Endergebnisse im File Ergebnis.txt !");
    WriteStartList(output_, data, data.participantCount);
    CheckReport(kStartListName);
    Line(" Teilnehmer und Kanalbelegung in File TN_Liste.txt");
    return complete_ ? kRunComplete : kRunIncomplete;
  }

 private:
  // A faulty file is named with the program that explains it; one whose
  // reading failed, with the system's reason instead.
  void FileFaulty(const ParticipantWalk& walk) {
    if (walk.failure() != 0) {
      Unreadable(walk.fileName(), walk.failure());
    } else {
      FileToCheck(walk.fileName(), " ist fehlerhaft");
    }
  }

  // The console only says that a file is faulty; the error stream names the
  // file and the program that tells what is wrong with it.
  void FileToCheck(std::string_view name, std::string_view what) {
    complete_ = false;
    console_.ErrorLine("q7r: " + std::string(name) + std::string(what) +
                       "; q7r-check erkl\xC3\xA4rt, was daran falsch ist");
  }

  // A file that exists but could not be opened or read: the system's reason,
  // which no check of the file's content would explain.
  void Unreadable(std::string_view name, int code) {
    complete_ = false;
    console_.ErrorLine("q7r: " + std::string(name) +
                       " konnte nicht gelesen werden: " + files_.DescribeFailure(code));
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
        line += " konnte nicht angelegt werden: " + files_.DescribeFailure(failure.code);
        break;
      case ReportFailure::Kind::kWrite:
      case ReportFailure::Kind::kClose:
        line += " konnte nicht vollst\xC3\xA4ndig geschrieben werden: " +
                files_.DescribeFailure(failure.code);
        break;
      case ReportFailure::Kind::kDiskFull:
        line += " konnte nicht vollst\xC3\xA4ndig geschrieben werden: " +
                std::string(reasons::kDiskFull);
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

  Files& files_;
  Clock& clock_;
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

int RunControl(const std::vector<std::string>& arguments, Files& files, Terminal& terminal,
               Clock& clock) {
  return Run(files, terminal, clock).Execute(arguments);
}

}  // namespace q7r
