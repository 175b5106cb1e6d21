/*
 * Writes the opening lines partly through a ReportLine and partly straight to the file. The two
 * keep their order because each built line is ended, which empties the buffer, before the next
 * direct line end.
 */
#include "reports/report_header.h"

#include "reports/fields.h"
#include "reports/report_line.h"

namespace q7r {

void ReportHeader(TextWriter& file, const CompetitionInfo& info, const RunClock& clock,
                  bool withDateTime) {
  ReportLine line(file);
  file.WriteLineEnd();
  for (const int i : {1, 2}) {
    const std::string_view title = info.titleLines[i].view();
    line.Field(kHeaderLineLimit, [&](char* out) { return PutCentredTitleLine(out, title); }).End();
  }
  file.WriteLineEnd();
  if (withDateTime) {
    line.Field(kHeaderLineLimit,
               [&](char* out) { return PutDateTimeLine(out, info.dateLabel.view(), clock); })
        .End();
    file.WriteLineEnd();
  }
}

}  // namespace q7r
