#include "app/evaluation.h"

#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/file_names.h"
#include "scoring/judging_mode.h"
#include "scoring/placing.h"
#include "scoring/total_score.h"
#include "textio/console.h"

namespace q7r {

namespace {

void ReadClock(Platform& platform, RunClock& clock) {
  const LocalTime now = platform.Now();
  clock.year = static_cast<std::uint16_t>(now.year);
  clock.month = static_cast<std::uint16_t>(now.month);
  clock.day = static_cast<std::uint16_t>(now.day);
  clock.hour = static_cast<std::uint16_t>(now.hour);
  clock.minute = static_cast<std::uint16_t>(now.minute);
  clock.second = static_cast<std::uint16_t>(now.second);
}

// The participant files in number order without gaps, up to the first that
// is missing or faulty. Sets how many were read without fault.
WalkEnd Walk(const EvaluationTools& tools, CompetitionData& data, EvaluationObserver& observer) {
  for (int n = 1; n <= kMaxParticipants; ++n) {
    data.sheetFileName.Assign(ScoreSheetFileName(n));
    data.dataFileName.Assign(ParticipantDataFileName(n));
    data.participantCount = static_cast<std::int16_t>(n - 1);
    tools.input.OpenForReading(data.dataFileName.view());
    // This test also takes up a failure left by the previous score sheet:
    // the file then counts as missing.
    if (tools.status.TakeFailure() != 0) {
      const int code = tools.input.OpenFailure();
      if (code != 0 && !tools.platform.IsMissingFile(code)) observer.FileNotOpened(data, code);
      return WalkEnd::kMissingFile;
    }
    observer.FileOpened(data);
    tools.keyboard.SetFileBeingRead(data.dataFileName.view());
    ParticipantEntry& entry = data.participants[n];
    const bool read = ReadParticipantFile(tools.input, tools.status, tools.keyboard,
                                          {entry, data.marks, data.labels});
    const int readFailure = tools.input.ReadFailure();
    tools.input.CloseTextFile();
    // The scores are worked out before anything of the participant is
    // shown, so that a score too large to be stored can still be reported
    // as a faulty file.
    if (!read ||
        !ScoreParticipant(data.coefficients, data.marks, data.settings.roundCount, entry)) {
      observer.FileFaulty(data, readFailure);
      return WalkEnd::kFaultyFile;
    }
    observer.ParticipantScored(data, n);
    // The info file is read before every score sheet, so the lists show
    // what its last reading gave.
    ReadInfoFile(tools.input, tools.status, data.info);
    observer.SheetDue(data, n);
  }
  data.participantCount = kMaxParticipants;
  return WalkEnd::kFileLimit;
}

// Keeps each participant's marks and labels, which the walk holds only for
// the participant being read, and the failure that ended the walk.
class MarksKeeper : public EvaluationObserver {
 public:
  explicit MarksKeeper(Evaluation& evaluation) : evaluation_(evaluation) {}
  void SheetDue(const CompetitionData& data, int n) override {
    evaluation_.marks[n] = {data.marks, data.labels};
  }
  void FileNotOpened(const CompetitionData& /*data*/, int code) override {
    evaluation_.stopFailure = code;
  }
  void FileFaulty(const CompetitionData& /*data*/, int readFailure) override {
    evaluation_.stopFailure = readFailure;
  }

 private:
  Evaluation& evaluation_;
};

}  // namespace

int CoefficientFailure(Platform& platform, const InputTextFile& input) {
  const int open = input.OpenFailure();
  if (open != 0) return platform.IsMissingFile(open) ? 0 : open;
  return input.ReadFailure();
}

std::optional<WalkEnd> Evaluate(const EvaluationTools& tools, CompetitionData& data,
                                EvaluationObserver& observer) {
  ReadClock(tools.platform, data.clock);
  observer.Started(data);
  if (!ReadCoefficientFile(tools.input, tools.status, data.coefficients)) return std::nullopt;
  ZeroUnjudgedCoefficients(data.settings, data.coefficients);
  const WalkEnd end = Walk(tools, data, observer);
  AssignPlaces(data.participants, data.participantCount);
  return end;
}

bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings) {
  if (mode.size() != 1) return false;
  char letter = mode[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  settings.judgeBuild = letter == 'B' || letter == 'G';
  settings.judgeFlight = letter == 'F' || letter == 'G';
  settings.roundCount = 0;
  if (rounds.size() == 1) {
    const int value = static_cast<unsigned char>(rounds[0]) - '0';
    settings.roundCount = static_cast<std::int16_t>(value > 3 ? 3 : (value < 0 ? 0 : value));
  }
  return true;
}

std::unique_ptr<Evaluation> EvaluateCompetition(Platform& platform, const RunSettings& settings) {
  auto evaluation = std::make_unique<Evaluation>();
  CompetitionData& data = evaluation->data;
  data.settings = settings;
  IoStatus status;
  Console console(platform);
  Keyboard keyboard(platform, console);
  InputTextFile input(platform, status);
  MarksKeeper keeper(*evaluation);
  const std::optional<WalkEnd> end = Evaluate({platform, status, input, keyboard}, data, keeper);
  evaluation->coefficientsRead = end.has_value();
  if (!end) {
    evaluation->stopFileName.Assign(kCoefficientFileName);
    evaluation->stopFailure = CoefficientFailure(platform, input);
    return evaluation;
  }
  evaluation->end = *end;
  if (*end != WalkEnd::kFileLimit) evaluation->stopFileName = data.dataFileName;
  return evaluation;
}

}  // namespace q7r
