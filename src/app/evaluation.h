// Evaluation: the competition in the working directory read and scored the
// way a run of q7r does it (the coefficient file, the participant files in
// number order up to the first missing or faulty one, the info file before
// every participant's sheet, the placing). The run itself is built on it,
// so a program that evaluates the competition without console text and
// without writing a report can never disagree with the run's reports.
#ifndef Q7R_APP_EVALUATION_H_
#define Q7R_APP_EVALUATION_H_

#include <memory>
#include <optional>
#include <string_view>

#include "model/competition_data.h"
#include "model/participant_marks.h"
#include "platform/platform.h"
#include "textio/io_status.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r {

enum class WalkEnd {
  kMissingFile,  // the next participant file does not exist, or exists but cannot
                 // be opened (Evaluation::stopFailure then holds the reason)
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
  // The participant file exists but could not be opened: the walk ends
  // there as at a missing file. code is the platform's failure code.
  virtual void FileNotOpened(const CompetitionData& /*data*/, int /*code*/) {}
  // The participant file was faulty, or a score too large to be stored: the
  // walk ends. readFailure is the platform's failure code when a read of
  // the file failed, 0 when its content is at fault.
  virtual void FileFaulty(const CompetitionData& /*data*/, int /*readFailure*/) {}
  // Participant n is read and scored; the info file is not yet read anew.
  virtual void ParticipantScored(const CompetitionData& /*data*/, int /*n*/) {}
  // The info file is read anew: data holds what participant n's score sheet
  // shows (the marks, the labels, the info).
  virtual void SheetDue(const CompetitionData& /*data*/, int /*n*/) {}
};

// What the evaluation reads with: the clock of the platform, and the input
// file, the failure status and the keyboard of the program.
struct EvaluationTools {
  Platform& platform;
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

// After Evaluate found the coefficient file unreadable: the platform's
// failure code when the file exists but could not be opened or read, 0 when
// it is missing or its content is at fault.
int CoefficientFailure(Platform& platform, const InputTextFile& input);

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
  // The platform's failure code when that file exists but could not be
  // opened or read; 0 when it is missing or its content is at fault.
  int stopFailure = 0;
};

// The judging mode and the round count from the command line: the mode is
// exactly one character (B, F, G in either case, anything else counts
// neither judging), the round count one character whose code minus that of
// "0" is limited to 0..3 (any other length gives 0). False when the mode is
// not exactly one character: the run then only shows its usage.
bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings);

// Reads and scores the competition, keeping every participant's marks,
// without console text. The platform's keyboard decides what the
// participant reader does where it would wait for a key.
std::unique_ptr<Evaluation> EvaluateCompetition(Platform& platform, const RunSettings& settings);

}  // namespace q7r

#endif  // Q7R_APP_EVALUATION_H_
