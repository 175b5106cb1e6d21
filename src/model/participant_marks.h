// The marks and item labels of every participant of a run, kept after the
// walk has moved on: the run itself holds them only for the participant
// being processed, but a document with every score sheet needs them all.
#ifndef Q7R_MODEL_PARTICIPANT_MARKS_H_
#define Q7R_MODEL_PARTICIPANT_MARKS_H_

#include "model/competition_data.h"

namespace q7r {

struct ParticipantMarks {
  CurrentMarks marks;
  ItemLabels labels;
};

// Indexed by participant number, like the participant table.
using MarksTable = OneBased<ParticipantMarks, kMaxParticipants>;

}  // namespace q7r

#endif  // Q7R_MODEL_PARTICIPANT_MARKS_H_
