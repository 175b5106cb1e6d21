// Evaluation: the competition in the working directory read and scored the
// way a run of q7r does it (the coefficient file, the participant files in
// number order up to the first missing or faulty one, the info file before
// every participant's sheet, the placing), without console text and without
// writing a report. What it gives is what the reports of that run show, so
// a program built on it can never disagree with them.
#ifndef Q7R_APP_EVALUATION_H_
#define Q7R_APP_EVALUATION_H_

#include <memory>
#include <string_view>

#include "model/competition_data.h"
#include "model/participant_marks.h"
#include "platform/platform.h"

namespace q7r {

enum class WalkEnd {
  kMissingFile,  // the next participant file does not exist (or cannot be opened)
  kFaultyFile,   // a participant file was faulty: the run would be incomplete
  kFileLimit,    // all 99 participant files were read
};

struct Evaluation {
  // False when the coefficient file could not be read: nothing else was
  // done, and a run would have written no report.
  bool coefficientsRead = false;
  CompetitionData data;
  // The marks and labels of each participant 1..participantCount, as its
  // score sheet shows them.
  MarksTable marks;
  WalkEnd end = WalkEnd::kMissingFile;
  // The participant file that ended the walk (missing or faulty); empty
  // after the file limit.
  ShortText stopFileName;
};

// The judging mode and the round count from the command line: the mode is
// exactly one character (B, F, G in either case, anything else counts
// neither judging), the round count one character whose code minus that of
// "0" is limited to 0..3 (any other length gives 0). False when the mode is
// not exactly one character: the run then only shows its usage.
bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings);

// The date and time of the run, from the platform's clock.
RunClock ReadRunClock(Platform& platform);

// Reads and scores the competition. The platform's keyboard decides what
// the participant reader does where it would wait for a key.
std::unique_ptr<Evaluation> EvaluateCompetition(Platform& platform, const RunSettings& settings);

}  // namespace q7r

#endif  // Q7R_APP_EVALUATION_H_
