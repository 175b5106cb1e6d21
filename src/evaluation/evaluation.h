// Evaluation: the competition in the working directory read and scored the
// way a run of q7r does it (the coefficient file, the participant files in
// number order up to the first missing or faulty one, the info file before
// every participant's sheet, the placing). The run itself is built on it,
// so a program that evaluates the competition without console text and
// without writing a report can never disagree with the run's reports.
#ifndef Q7R_EVALUATION_EVALUATION_H_
#define Q7R_EVALUATION_EVALUATION_H_

#include <memory>
#include <optional>
#include <string_view>

#include "model/competition_data.h"
#include "model/participant_marks.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "textio/io_status.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r {

enum class WalkEnd {
  kMissingFile,  // the next participant file does not exist (or cannot be opened)
  kFaultyFile,   // a participant file was faulty: the run would be incomplete
  kFileLimit,    // all 99 participant files were read
};

// What a program does at the steps of the evaluation. Each step sees the
// competition data as the evaluation left it; in the walk over the
// participant files, data.dataFileName is the file being read.
class EvaluationObserver {
 public:
  virtual ~EvaluationObserver() = default;
  // The clock is read, which happens first; the coefficient file is next.
  virtual void Started(const CompetitionData& /*data*/) {}
  // The participant file is open and is about to be read.
  virtual void FileOpened(const CompetitionData& /*data*/) {}
  // The participant file was faulty, or a score too large to be stored: the
  // walk ends.
  virtual void FileFaulty(const CompetitionData& /*data*/) {}
  // Participant n is read and scored; the info file is not yet read anew.
  virtual void ParticipantScored(const CompetitionData& /*data*/, int /*n*/) {}
  // The info file is read anew: data holds what participant n's score sheet
  // shows (the marks, the labels, the info).
  virtual void SheetDue(const CompetitionData& /*data*/, int /*n*/) {}
};

// What the evaluation reads with: the clock, and the input file, the
// failure status and the keyboard of the program.
struct EvaluationTools {
  Clock& clock;
  IoStatus& status;
  InputTextFile& input;
  Keyboard& keyboard;
};

// Reads the clock, the coefficient file (the coefficients of a judging that
// data.settings does not count set to 0) and the participant files into
// data, scores them and places the participants read without fault, telling
// the observer of each step. Nothing when the coefficient file could not be
// read: nothing after it was done. Otherwise how the walk ended;
// data.dataFileName is then the file that ended it, unless the file limit.
std::optional<WalkEnd> Evaluate(const EvaluationTools& tools, CompetitionData& data,
                                EvaluationObserver& observer);

struct Evaluation {
  // False when the coefficient file could not be read: nothing else was
  // done, and a run would have written no report.
  bool coefficientsRead = false;
  CompetitionData data;
  // The marks and labels of each participant 1..participantCount, as its
  // score sheet shows them.
  MarksTable marks;
  WalkEnd end = WalkEnd::kMissingFile;
  // The participant file that ended the walk (missing or faulty), the
  // coefficient file when it could not be read; empty after the file limit.
  ShortText stopFileName;
};

// The judging mode and the round count from the command line: the mode is
// exactly one character (B, F, G in either case, anything else counts
// neither judging), the round count one character whose code minus that of
// "0" is limited to 0..3 (any other length gives 0). False when the mode is
// not exactly one character: the run then only shows its usage.
bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings);

// Reads and scores the competition in the files, keeping every
// participant's marks, without console text and without anybody at the
// keyboard: where the participant reader would wait for a key, the wait
// ends at once, as in a run of q7r whose standard input is not a terminal.
std::unique_ptr<Evaluation> EvaluateCompetition(Files& files, Clock& clock,
                                                const RunSettings& settings);

}  // namespace q7r

#endif  // Q7R_EVALUATION_EVALUATION_H_
