// The results list Ergebnis.txt: the judging mode and one row per
// participant in order of place.
#ifndef Q7R_REPORTS_RESULTS_LIST_H_
#define Q7R_REPORTS_RESULTS_LIST_H_

#include "model/competition_data.h"
#include "textio/text_output.h"

namespace q7r {

constexpr std::string_view kResultsListName = "Ergebnis.txt";

// Never tests the I/O status: a failure leaves the rest of the list unwritten.
void WriteResultsList(OutputTextFile& file, const CompetitionData& data,
                      std::int16_t participantCount);

}  // namespace q7r

#endif  // Q7R_REPORTS_RESULTS_LIST_H_
