/*
 * Scores a competition in a fixed order: settings first, then the coefficients that depend on
 * them, then one participant file after another, and the placing last. The input file and the walk
 * share one IoStatus, through which a failed opening reaches OpenNext. The marks and labels in the
 * data belong to the current participant only, so a caller who needs them later must copy them
 * before the next file is read.
 */
#include "evaluation/evaluation.h"

#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/file_names.h"
#include "platform/terminal.h"
#include "scoring/judging_mode.h"
#include "scoring/placing.h"
#include "scoring/total_score.h"
#include "textio/console.h"

namespace q7r {

bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings) {
  if (mode.size() != 1) return false;
  char letter = mode[0];
  // Lower case is raised first, so "g" sets both judgings just as "G" does. Any other character
  // leaves both false and still returns true.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  settings.judgeBuild = letter == 'B' || letter == 'G';
  settings.judgeFlight = letter == 'F' || letter == 'G';
  settings.roundCount = 0;
  if (rounds.size() == 1) {
    const int value = static_cast<unsigned char>(rounds[0]) - '0';
    // "2" gives 2, "7" gives 3, and a letter gives 3 too because its code lies above the digits; a
    // character below "0", such as "-", gives 0.
    settings.roundCount = static_cast<std::int16_t>(value > 3 ? 3 : (value < 0 ? 0 : value));
  }
  return true;
}

void ReadRunClock(Clock& clock, RunClock& runClock) {
  const LocalTime now = clock.Now();
  runClock.year = static_cast<std::uint16_t>(now.year);
  runClock.month = static_cast<std::uint16_t>(now.month);
  runClock.day = static_cast<std::uint16_t>(now.day);
  runClock.hour = static_cast<std::uint16_t>(now.hour);
  runClock.minute = static_cast<std::uint16_t>(now.minute);
  runClock.second = static_cast<std::uint16_t>(now.second);
}

bool ReadCoefficients(const EvaluationTools& tools, CompetitionData& data) {
  if (!ReadCoefficientFile(tools.input, tools.status, data.coefficients)) return false;
  // This must follow the reading, which fills the coefficients, and needs data.settings to be set
  // already.
  ZeroUnjudgedCoefficients(data.settings, data.coefficients);
  return true;
}

int CoefficientFailure(Files& files, const InputTextFile& input) {
  const int open = input.OpenFailure();
  if (open != 0) return files.IsMissingFile(open) ? 0 : open;
  return input.ReadFailure();
}

bool ParticipantWalk::OpenNext() {
  if (number_ == kMaxParticipants) {
    end_ = WalkEnd::kFileLimit;
    fileName_.Assign("");
    return false;
  }
  // The number moves on before the opening, so after a failure number() and fileName() name the
  // file that ended the walk.
  ++number_;
  fileName_.Assign(ParticipantDataFileName(number_));
  // The open file does not count yet: with the third file open the count is 2, and only
  // ReadAndScore raises it to 3.
  data_.participantCount = static_cast<std::int16_t>(number_ - 1);
  tools_.input.OpenForReading(fileName_.view());
  // This test also takes up a failure left by the previous score sheet:
  // the file then counts as missing.
  if (tools_.status.TakeFailure() != 0) {
    end_ = WalkEnd::kMissingFile;
    const int code = tools_.input.OpenFailure();
    if (code != 0 && !tools_.files.IsMissingFile(code)) failure_ = code;
    return false;
  }
  tools_.keyboard.SetFileBeingRead(fileName_.view());
  return true;
}

bool ParticipantWalk::ReadAndScore() {
  // Entries are indexed from 1 by file number. A faulty file may leave its entry partly filled;
  // the count, which stays one lower, keeps it out of the placing.
  ParticipantEntry& entry = data_.participants[number_];
  const bool read = ReadParticipantFile(tools_.input, tools_.status, tools_.keyboard,
                                        {entry, data_.marks, data_.labels});
  const int readFailure = tools_.input.ReadFailure();
  tools_.input.CloseTextFile();
  // The scores are worked out before anything of the participant is shown,
  // so that a score too large to be stored can still be reported as a
  // faulty file.
  if (!read ||
      !ScoreParticipant(data_.coefficients, data_.marks, data_.settings.roundCount, entry)) {
    end_ = WalkEnd::kFaultyFile;
    // This is 0 when the content was at fault or a score was too large, since no read failed then.
    failure_ = readFailure;
    return false;
  }
  data_.participantCount = static_cast<std::int16_t>(number_);
  return true;
}

void ParticipantWalk::ReadInfo() { ReadInfoFile(tools_.input, tools_.status, data_.info); }

void ParticipantWalk::PlaceParticipants() {
  AssignPlaces(data_.participants, data_.participantCount);
}

std::unique_ptr<Evaluation> EvaluateCompetition(Files& files, Clock& clock,
                                                const RunSettings& settings) {
  auto evaluation = std::make_unique<Evaluation>();
  CompetitionData& data = evaluation->data;
  data.settings = settings;
  IoStatus status;
  UnattendedTerminal nobody;
  Console console(nobody);
  Keyboard keyboard(nobody, console);
  InputTextFile input(files, status);
  const EvaluationTools tools{files, status, input, keyboard};
  // The clock is read before the coefficients, so the result carries the time even when it is
  // returned early.
  ReadRunClock(clock, data.clock);
  if (!ReadCoefficients(tools, data)) {
    evaluation->stopFileName.Assign(kCoefficientFileName);
    evaluation->stopFailure = CoefficientFailure(files, input);
    return evaluation;
  }
  evaluation->coefficientsRead = true;
  ParticipantWalk walk(tools, data);
  while (walk.OpenNext()) {
    if (!walk.ReadAndScore()) break;
    walk.ReadInfo();
    // The next file overwrites data.marks and data.labels, so they are copied under the
    // participant's number here.
    evaluation->marks[walk.number()] = {data.marks, data.labels};
  }
  walk.PlaceParticipants();
  evaluation->end = walk.end();
  evaluation->stopFileName.Assign(walk.fileName());
  evaluation->stopFailure = walk.failure();
  return evaluation;
}

void ReadCompetitionInfo(Files& files, CompetitionInfo& info) {
  // A status of its own keeps a failed reading of the info file from being taken up by a walk as a
  // missing participant file.
  IoStatus status;
  InputTextFile input(files, status);
  ReadInfoFile(input, status, info);
}

}  // namespace q7r
