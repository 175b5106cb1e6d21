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

  void Execute(const std::vector<std::string>& arguments) {
    if (!TakeArguments(arguments)) {
      for (const std::string_view line : kUsage) Line(line);
      return;
    }
    data_->clock = ReadRunClock(platform_);
    for (const std::string_view line : kBanner) Line(line);
    if (!ReadCoefficientFile(input_, status_, data_->coefficients)) {
      Line(" Koeffizientendatei existiert nicht !");
      return;
    }
    ZeroUnjudgedCoefficients(data_->settings, data_->coefficients);
    data_->participantCount = Walk();
    AssignPlaces(data_->participants, data_->participantCount);
    WriteResultsList(output_, *data_, data_->participantCount);
    Line(" Endergebnisse im File Ergebnis.txt !");
    WriteStartList(output_, *data_, data_->participantCount);
    Line(" Teilnehmer und Kanalbelegung in File TN_Liste.txt");
  }

 private:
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
      ParticipantEntry& entry = data.participants[n];
      const bool read =
          ReadParticipantFile(input_, status_, keyboard_, {entry, data.marks, data.labels});
      input_.CloseTextFile();
      // Scores are worked out before the participant's line is shown, so
      // that a score too large to be stored can still be reported as a
      // faulty file.
      if (!read || !ScoreParticipant(data, entry)) {
        log_.WriteText("Dateien fehlerhaft");
        return static_cast<std::int16_t>(n - 1);
      }
      WriteParticipantLine(log_, entry);
      ReadInfoFile(input_, status_, data.info);
      WriteScoreSheet(output_, data, n);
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
};

}  // namespace

int RunControl(const std::vector<std::string>& arguments, Platform& platform) {
  Run(platform).Execute(arguments);
  return 0;
}

}  // namespace q7r
