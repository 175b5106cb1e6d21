// The results as one web page: the competition's titles and the date, the
// results table, then every participant's score sheet (each build and
// flight mark with its coefficient, the item points, the sums, the factor
// where it changed the build score, the flight score and the total).
// Self-contained (no other file, no script), UTF-8, in German; readable on
// a phone, printable with a sheet per page, and tables marked up for
// screen readers. Every number is the text the printed reports show.
#ifndef Q7R_EXPORT_RESULTS_HTML_H_
#define Q7R_EXPORT_RESULTS_HTML_H_

#include <string>

#include "model/competition_data.h"
#include "model/participant_marks.h"

namespace q7r {

constexpr std::string_view kResultsHtmlName = "Ergebnis.html";

// The page's bytes. Its markup is also well-formed XML (every element
// closed, every attribute quoted), so that simple tools can read it.
std::string ResultsHtml(const CompetitionData& data, const MarksTable& marks);

}  // namespace q7r

#endif  // Q7R_EXPORT_RESULTS_HTML_H_
