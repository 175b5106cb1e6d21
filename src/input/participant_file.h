// A participant data file TEILN_nn.dat: six header fields found by their
// colons (name, club, start number, model, channel, noise), the 8 build lines
// after a line of dashes, one gap line, and the 13 flight lines after the next
// line of dashes. Free about layout, strict about order and counts.
#ifndef Q7R_INPUT_PARTICIPANT_FILE_H_
#define Q7R_INPUT_PARTICIPANT_FILE_H_

#include "input/reader_observer.h"
#include "model/competition_data.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r {

// What the participant reader fills.
struct ParticipantRecord {
  ParticipantEntry& entry;
  CurrentMarks& marks;
  ItemLabels& labels;
};

// Reads the open file into the record. True when all 13 flight lines were
// read, no read of the file failed and the last test of the status gave 0; IoStatus is clear on
// return. A faulty file leaves what was stored before the fault. An observer, if given, is told of
// every field, label, number and search end as it is read.
bool ReadParticipantFile(InputTextFile& file, IoStatus& status, Keyboard& keyboard,
                         ParticipantRecord record, ReaderObserver* observer = nullptr);

}  // namespace q7r

#endif  // Q7R_INPUT_PARTICIPANT_FILE_H_
