// The series as the scorer hands it out: Serie.txt in the style of the
// results list (code page 437, CR LF, fixed columns), Serie.csv as the CSV
// export writes its rows, and Serie.html, one self-contained page. Each shows
// every pilot's points per competition with the dropped results marked, the
// total and the place, then the tie rule, how the ties of this table were
// settled, and every name that was matched though written otherwise.
#ifndef Q7R_SERIES_SERIES_REPORT_H_
#define Q7R_SERIES_SERIES_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "export/results_csv.h"
#include "series/series_run.h"

namespace q7r {

constexpr std::string_view kSeriesTextName = "Serie.txt";
constexpr std::string_view kSeriesCsvName = "Serie.csv";
constexpr std::string_view kSeriesHtmlName = "Serie.html";

// Points in tenths as the reports print them: one decimal for per mille
// ("873.4"), whole points for a table of points by place ("20").
std::string PointsText(std::int64_t tenths, PointsRule rule);

// The bytes of each file.
std::string SeriesText(const Series& series);
std::string SeriesCsv(const Series& series, CsvStyle style);
std::string SeriesHtml(const Series& series);

}  // namespace q7r

#endif  // Q7R_SERIES_SERIES_REPORT_H_
