// Evaluation: the competition in the working directory read and scored the
// way a run of q7r does it (the clock, the coefficient file, the
// participant files in number order up to the first missing or faulty one,
// the info file before every participant's sheet, the placing). The run
// itself is built on these steps, so a program that evaluates the
// competition without console text and without writing a report can never
// disagree with the run's reports.
#ifndef Q7R_EVALUATION_EVALUATION_H_
#define Q7R_EVALUATION_EVALUATION_H_

#include <memory>
#include <string_view>

#include "model/competition_data.h"
#include "model/participant_marks.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "textio/io_status.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r {

// What the evaluation reads with: the files (which tell a missing file from
// one that cannot be opened), and the input file, the failure status and the
// keyboard of the program.
struct EvaluationTools {
  Files& files;
  IoStatus& status;
  InputTextFile& input;
  Keyboard& keyboard;
};

// The judging mode and the round count from the command line: the mode is
// exactly one character (B, F, G in either case, anything else counts
// neither judging), the round count one character whose code minus that of
// "0" is limited to 0..3 (any other length gives 0). False when the mode is
// not exactly one character: the run then only shows its usage.
bool TakeRunSettings(std::string_view mode, std::string_view rounds, RunSettings& settings);

// The run's time, read once at its start; every report shows it.
void ReadRunClock(Clock& clock, RunClock& runClock);

// Reads koeff.dat into data.coefficients and sets the coefficients of a
// judging that data.settings does not count to 0. False when it could not
// be read: the run then ends without a report.
bool ReadCoefficients(const EvaluationTools& tools, CompetitionData& data);

// After ReadCoefficients found the coefficient file unreadable: the files'
// failure code when the file exists but could not be opened or read, 0 when
// it is missing or its content is at fault.
int CoefficientFailure(Files& files, const InputTextFile& input);

enum class WalkEnd {
  kMissingFile,  // the next participant file does not exist, or exists but cannot
                 // be opened (failure() then holds the reason)
  kFaultyFile,   // a participant file was faulty: the run would be incomplete
  kFileLimit,    // all 99 participant files were read
};

// The walk over the participant files TEILN_01.dat, TEILN_02.dat, ... in
// number order without gaps, one step at a time, so that a program does
// its own work between the steps:
//
//   ParticipantWalk walk(tools, data);
//   while (walk.OpenNext()) {            // the file is open
//     if (!walk.ReadAndScore()) break;   // faulty: the walk ends
//     walk.ReadInfo();                   // what the sheet shows is in data
//   }
//   walk.PlaceParticipants();
//
// data.participantCount is always the number of files read without fault.
class ParticipantWalk {
 public:
  ParticipantWalk(const EvaluationTools& tools, CompetitionData& data)
      : tools_(tools), data_(data) {}

  // Opens the next participant file. False when the walk ends here: the
  // file is missing or cannot be opened (a failure left pending by the
  // previous score sheet counts so too), or all 99 files were read.
  bool OpenNext();
  // Reads the open file into participant number() and the current marks
  // and labels, closes it and works out the three scores. False when the
  // file is faulty, a read of it failed, or a score is too large to be
  // stored: the walk ends.
  bool ReadAndScore();
  // Reads the info file anew: the sheet of this participant and the lists
  // show what its last reading gave.
  void ReadInfo();
  // Places the participants read without fault, once the walk has ended.
  void PlaceParticipants();

  // The participant being read, and the name of its file: after the walk,
  // the file that ended it (missing or faulty).
  int number() const { return number_; }
  std::string_view fileName() const { return fileName_.view(); }
  WalkEnd end() const { return end_; }
  // The files' failure code when the file that ended the walk exists but
  // could not be opened or read; 0 when it is missing or its content is at
  // fault.
  int failure() const { return failure_; }

 private:
  const EvaluationTools& tools_;
  CompetitionData& data_;
  int number_ = 0;
  ShortText fileName_;
  WalkEnd end_ = WalkEnd::kMissingFile;
  int failure_ = 0;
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
  // The participant file that ended the walk (missing or faulty), the
  // coefficient file when it could not be read; empty after the file limit.
  ShortText stopFileName;
  // The files' failure code when that file exists but could not be opened
  // or read; 0 when it is missing or its content is at fault.
  int stopFailure = 0;
};

// Reads and scores the competition in the files, keeping every
// participant's marks, without console text and without anybody at the
// keyboard: where the participant reader would wait for a key, the wait
// ends at once, as in a run of q7r whose standard input is not a terminal.
std::unique_ptr<Evaluation> EvaluateCompetition(Files& files, Clock& clock,
                                                const RunSettings& settings);

// The titles and the date label as a sheet printed now would show them:
// q7r_info.txt read once, its defaults where it cannot be read. The walk
// reads it only before a participant's sheet, so a competition without
// participants needs this to have titles at all.
void ReadCompetitionInfo(Files& files, CompetitionInfo& info);

}  // namespace q7r

#endif  // Q7R_EVALUATION_EVALUATION_H_
