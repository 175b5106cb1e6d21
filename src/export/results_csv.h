// The results as a CSV file: a head row, then one row per participant in
// place order with place, start number, name, club, model, channel, build
// score before and after the missing-judge factor, flight score, total and
// the three round scores. Every number is
// the text the printed reports show for it; texts are UTF-8.
#ifndef Q7R_EXPORT_RESULTS_CSV_H_
#define Q7R_EXPORT_RESULTS_CSV_H_

#include <string>

#include "model/competition_data.h"

namespace q7r {

enum class CsvStyle {
  // What German spreadsheet programs open directly: ";" between the
  // fields, a decimal comma.
  kSpreadsheet,
  // "," between the fields and a decimal point, as RFC 4180 describes it.
  kRfc4180,
};

constexpr std::string_view kResultsCsvName = "Ergebnis.csv";

// The file's bytes: a UTF-8 byte order mark (so that a spreadsheet program
// does not take the file for its local code page), then the rows, each
// ended by CR LF. A field is quoted when it holds the separator, a quote, a
// CR or an LF; a quote inside is doubled.
std::string ResultsCsv(const CompetitionData& data, CsvStyle style);

}  // namespace q7r

#endif  // Q7R_EXPORT_RESULTS_CSV_H_
