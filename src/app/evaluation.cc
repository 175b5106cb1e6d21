#include "app/evaluation.h"

#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/file_names.h"
#include "scoring/judging_mode.h"
#include "scoring/placing.h"
#include "scoring/total_score.h"
#include "textio/console.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r {

namespace {

// The participant files in number order without gaps, up to the first that
// is missing or faulty; each participant read without fault is scored and
// keeps its marks. Returns how many were read without fault.
std::int16_t Walk(Evaluation& evaluation, InputTextFile& input, IoStatus& status,
                  Keyboard& keyboard) {
  CompetitionData& data = evaluation.data;
  for (int n = 1; n <= kMaxParticipants; ++n) {
    data.sheetFileName.Assign(ScoreSheetFileName(n));
    data.dataFileName.Assign(ParticipantDataFileName(n));
    evaluation.stopFileName = data.dataFileName;
    input.OpenForReading(data.dataFileName.view());
    if (status.TakeFailure() != 0) {
      evaluation.end = WalkEnd::kMissingFile;
      return static_cast<std::int16_t>(n - 1);
    }
    ParticipantEntry& entry = data.participants[n];
    const bool read =
        ReadParticipantFile(input, status, keyboard, {entry, data.marks, data.labels});
    input.CloseTextFile();
    if (!read || !ScoreParticipant(data, entry)) {
      evaluation.end = WalkEnd::kFaultyFile;
      return static_cast<std::int16_t>(n - 1);
    }
    // The info file is read before every score sheet, so the lists show
    // what its last reading gave.
    ReadInfoFile(input, status, data.info);
    evaluation.marks[n] = {data.marks, data.labels};
  }
  evaluation.end = WalkEnd::kFileLimit;
  evaluation.stopFileName.Clear();
  return kMaxParticipants;
}

}  // namespace

RunClock ReadRunClock(Platform& platform) {
  const LocalTime now = platform.Now();
  RunClock clock;
  clock.year = static_cast<std::uint16_t>(now.year);
  clock.month = static_cast<std::uint16_t>(now.month);
  clock.day = static_cast<std::uint16_t>(now.day);
  clock.hour = static_cast<std::uint16_t>(now.hour);
  clock.minute = static_cast<std::uint16_t>(now.minute);
  clock.second = static_cast<std::uint16_t>(now.second);
  return clock;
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
  data.clock = ReadRunClock(platform);
  IoStatus status;
  Console console(platform);
  Keyboard keyboard(platform, console);
  InputTextFile input(platform, status);
  evaluation->coefficientsRead = ReadCoefficientFile(input, status, data.coefficients);
  if (!evaluation->coefficientsRead) {
    evaluation->stopFileName.Assign(kCoefficientFileName);
    return evaluation;
  }
  ZeroUnjudgedCoefficients(data.settings, data.coefficients);
  data.participantCount = Walk(*evaluation, input, status, keyboard);
  AssignPlaces(data.participants, data.participantCount);
  return evaluation;
}

}  // namespace q7r
