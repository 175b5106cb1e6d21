#include "reports/report_header.h"

#include "reports/fields.h"

namespace q7r {

void ReportHeader(TextWriter& file, const CompetitionInfo& info, const RunClock& clock,
                  bool withDateTime) {
  file.WriteLineEnd();
  file.WriteText(CentredTitleLine(info.titleLines[1].view()));
  file.WriteLineEnd();
  file.WriteText(CentredTitleLine(info.titleLines[2].view()));
  file.WriteLineEnd();
  file.WriteLineEnd();
  if (withDateTime) {
    file.WriteText(DateTimeLine(info.dateLabel.view(), clock));
    file.WriteLineEnd();
    file.WriteLineEnd();
  }
}

}  // namespace q7r
