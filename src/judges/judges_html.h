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
#include "platform/clock.h"
#include "platform/files.h"

namespace q7r {

constexpr std::string_view kJudgesHtmlName = "Punktrichter.html";

// The sentence every view of the report shows.
constexpr std::string_view kChangesNoScore =
    "Dieser Bericht vergleicht nur die Noten der Punktrichter; er ändert keine Wertung und "
    "keinen Platz.";

std::string JudgesHtml(const CompetitionData& data, const JudgeComparison& comparison);

// The page for the competition in the files, evaluated as a run with these
// settings evaluates it (the pilots up to the first missing or faulty
// file). False when there is no page: the coefficient file could not be
// read, or a mark cannot be compared; fault then says why, in German.
bool JudgesHtmlOfFiles(Files& files, Clock& clock, const RunSettings& settings, std::string& page,
                       std::string& fault);

}  // namespace q7r

#endif  // Q7R_JUDGES_JUDGES_HTML_H_
