// The score sheet TEILN_nn.out of one participant: the header data, every
// build and flight mark with its coefficient, the sums, the flight score,
// the total, a farewell and the footer.
#ifndef Q7R_REPORTS_SCORE_SHEET_H_
#define Q7R_REPORTS_SCORE_SHEET_H_

#include <string_view>

#include "model/competition_data.h"
#include "textio/text_output.h"

namespace q7r {

// Creates the file sheetFileName, writes the sheet of participant p (the
// current marks and labels in data are p's) and closes it. Never tests the
// I/O status: a failure stays pending for the walk to find.
void WriteScoreSheet(OutputTextFile& file, const CompetitionData& data, int p,
                     std::string_view sheetFileName);

}  // namespace q7r

#endif  // Q7R_REPORTS_SCORE_SHEET_H_
