// The start list TN_Liste.txt: start numbers, names, models and radio
// channels in order of start number.
#ifndef Q7R_REPORTS_START_LIST_H_
#define Q7R_REPORTS_START_LIST_H_

#include "model/competition_data.h"
#include "textio/text_output.h"

namespace q7r {

constexpr std::string_view kStartListName = "TN_Liste.txt";

// Lists the participants whose start number lies in 1..participantCount,
// those sharing a number in participant-number order. Never tests the I/O
// status; the file is created even while a failure is pending.
void WriteStartList(OutputTextFile& file, const CompetitionData& data,
                    std::int16_t participantCount);

}  // namespace q7r

#endif  // Q7R_REPORTS_START_LIST_H_
