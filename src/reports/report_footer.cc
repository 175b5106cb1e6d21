/*
 * Writes three fixed lines straight to the writer, so a line still held in a ReportLine must go
 * out first.
 */
#include "reports/report_footer.h"

namespace q7r {

void ReportFooter(TextWriter& file) {
  file.WriteText(" --- Datenauswerteprogramm Q7R-B ---");
  file.WriteLineEnd();
  file.WriteText(" --- Q7R-B Entwicklerteam, freie Software ---");
  file.WriteLineEnd();
  file.WriteText(" --- Quelltext und Anleitung liegen dem Programm bei ---");
  file.WriteLineEnd();
}

}  // namespace q7r
