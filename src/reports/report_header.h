// The lines that open every report, and the footer shared by the score
// sheet and the results list.
#ifndef Q7R_REPORTS_REPORT_HEADER_H_
#define Q7R_REPORTS_REPORT_HEADER_H_

#include "reports/text_output.h"
#include "run/competition_data.h"

namespace q7r {

// An empty line, the two centred title lines, an empty line and, with
// withDateTime, the date and time line and another empty line.
void ReportHeader(TextWriter& file, const CompetitionInfo& info, const RunClock& clock,
                  bool withDateTime);

// The program's name, the authors' notice and the web address.
void ReportFooter(TextWriter& file);

}  // namespace q7r

#endif  // Q7R_REPORTS_REPORT_HEADER_H_
