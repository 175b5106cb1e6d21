// The judges' report as a CSV file: a head row, then one row per mark
// compared (pilot, judging, round, item, judge, the mark, the median, the
// deviation, a note), pilots in number order, in the style and with the
// text-cell guard of the results' CSV.
#ifndef Q7R_JUDGES_JUDGES_CSV_H_
#define Q7R_JUDGES_JUDGES_CSV_H_

#include <string>
#include <string_view>

#include "export/results_csv.h"
#include "judges/judge_comparison.h"
#include "model/competition_data.h"

namespace q7r {

constexpr std::string_view kJudgesCsvName = "Punktrichter.csv";

std::string JudgesCsv(const CompetitionData& data, const JudgeComparison& comparison,
                      CsvStyle style);

}  // namespace q7r

#endif  // Q7R_JUDGES_JUDGES_CSV_H_
