// The participant's line on the console after the file name: name, club,
// model, channel and the three scores, the way the walk shows its progress.
#ifndef Q7R_REPORTS_PARTICIPANT_LINE_H_
#define Q7R_REPORTS_PARTICIPANT_LINE_H_

#include "model/competition_data.h"
#include "textio/text_output.h"

namespace q7r {

// Writes the line and its line end.
void WriteParticipantLine(TextWriter& console, const ParticipantEntry& entry);

}  // namespace q7r

#endif  // Q7R_REPORTS_PARTICIPANT_LINE_H_
