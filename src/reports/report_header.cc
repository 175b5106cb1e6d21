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

void ReportFooter(TextWriter& file) {
  file.WriteText(" --- Datenauswerteprogramm Q7R-B ---");
  file.WriteLineEnd();
  file.WriteText(" --- Q7R-B Entwicklerteam, freie Software ---");
  file.WriteLineEnd();
  file.WriteText(" --- https://q7r-b.example.org ---");
  file.WriteLineEnd();
}

}  // namespace q7r
