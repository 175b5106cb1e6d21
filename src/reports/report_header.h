// The lines that open every report.
#ifndef Q7R_REPORTS_REPORT_HEADER_H_
#define Q7R_REPORTS_REPORT_HEADER_H_

#include "model/competition_data.h"
#include "textio/text_output.h"

namespace q7r {

// An empty line, the two centred title lines, an empty line and, with
// withDateTime, the date and time line and another empty line.
void ReportHeader(TextWriter& file, const CompetitionInfo& info, const RunClock& clock,
                  bool withDateTime);

}  // namespace q7r

#endif  // Q7R_REPORTS_REPORT_HEADER_H_
