// The judges' report as one web page: what the figures mean, a table of
// every judge's mean deviation and far-off marks over build and flight,
// then per pilot every mark against its median, far-off marks marked.
// Self-contained (no other file, no script), UTF-8, in German, readable on
// a phone; its markup is also well-formed XML.
#ifndef Q7R_JUDGES_JUDGES_HTML_H_
#define Q7R_JUDGES_JUDGES_HTML_H_

#include <string>
#include <string_view>

#include "judges/judge_comparison.h"
#include "model/competition_data.h"

namespace q7r {

constexpr std::string_view kJudgesHtmlName = "Punktrichter.html";

// The sentence every view of the report shows.
constexpr std::string_view kChangesNoScore =
    "Dieser Bericht vergleicht nur die Noten der Punktrichter; er ändert keine Wertung und "
    "keinen Platz.";

std::string JudgesHtml(const CompetitionData& data, const JudgeComparison& comparison);

}  // namespace q7r

#endif  // Q7R_JUDGES_JUDGES_HTML_H_
