// The desk's state as the page receives it: the competition, the notes on
// its pilots and the results the evaluation computed, as JSON.
#ifndef Q7R_WEB_API_JSON_H_
#define Q7R_WEB_API_JSON_H_

#include <nlohmann/json.hpp>

#include "desk/desk.h"

namespace q7r::web {

// Everything the page shows. An open mark is null, never 0.
nlohmann::json CompetitionJson(desk::Desk& desk);

// What a saved mark changes, and all the page needs to show it: the pilot
// (under "pilot", as in "pilots"), the count of open marks of the
// competition and the results. The other pilots, the notes on them and the
// competition's own data stay as they were. pilot counts from 1 and is
// one the competition has (a mark was just saved for it).
nlohmann::json MarkedJson(desk::Desk& desk, int pilot);

// A pilot's marks as the page's grids hold them: build [item][judge],
// flight [item][round][judge], an open mark as null.
nlohmann::json BuildMarksJson(const desk::Pilot& pilot);
nlohmann::json FlightMarksJson(const desk::Pilot& pilot);

// What the run showed on its console and how it ended.
nlohmann::json RunJson(const desk::RunOutcome& outcome);

// The JSON as UTF-8 text; a text that is no valid UTF-8 cannot make it fail.
std::string JsonText(const nlohmann::json& json);

}  // namespace q7r::web

#endif  // Q7R_WEB_API_JSON_H_
