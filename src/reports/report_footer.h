// The footer that closes the score sheet and the results list.
#ifndef Q7R_REPORTS_REPORT_FOOTER_H_
#define Q7R_REPORTS_REPORT_FOOTER_H_

#include "textio/text_output.h"

namespace q7r {

// The program's name, the authors' notice and the web address.
void ReportFooter(TextWriter& file);

}  // namespace q7r

#endif  // Q7R_REPORTS_REPORT_FOOTER_H_
