/*
 * Turns the desk's competition, marks and evaluated results into JSON values, and such values into
 * text. The full answer and the answer to a saved mark go through the same two helpers, so a pilot
 * and the results have one shape in both. Nothing is kept between calls; the server makes both
 * answers while holding the desk's lock, so versions, marks and results belong together. Text is a
 * separate step, which lets the server add its own keys first.
 */
#include "web/api_json.h"

#include "check/finding.h"

namespace q7r::web {

namespace {

nlohmann::json MarkJson(const desk::Mark& mark) {
  return mark.open() ? nlohmann::json(nullptr) : nlohmann::json(mark.text);
}

nlohmann::json PilotJson(const desk::Pilot& pilot, int number, std::uint64_t version) {
  const nlohmann::json build = BuildMarksJson(pilot);
  const nlohmann::json flight = FlightMarksJson(pilot);
  // A list made up of pairs that each start with a string becomes an object; one element of
  // another shape would make the whole an array.
  return {{"number", number},
          {"version", version},
          {"name", pilot.name},
          {"club", pilot.club},
          {"startNumber", pilot.startNumber},
          {"model", pilot.model},
          {"channel", pilot.channel},
          {"noise", pilot.noise},
          {"remark", pilot.remark},
          {"openMarks", pilot.OpenMarks()},
          {"build", build},
          {"flight", flight}};
}

nlohmann::json ResultsJson(const desk::Results& results, const desk::Competition& competition) {
  nlohmann::json rows = nlohmann::json::array();
  for (const desk::PilotResult& row : results.pilots) {
    // Numbers count from 1: number 3 reads pilots[2]. Number 0 would wrap to the largest size_t,
    // fail the bounds check and leave the name empty.
    const std::size_t index = static_cast<std::size_t>(row.number) - 1;
    const std::string name =
        index < competition.pilots.size() ? competition.pilots[index].name : "";
    rows.push_back({{"number", row.number},
                    {"place", row.place},
                    {"name", name},
                    {"build", row.build},
                    {"buildFactored", row.buildFactored},
                    {"flight", row.flight},
                    {"total", row.total},
                    {"buildRows", row.buildRows},
                    {"rounds", row.rounds},
                    {"openMarks", row.openMarks}});
  }
  return {{"evaluated", results.evaluated},
          {"provisional", results.provisional},
          {"stopFile", results.stopFile},
          {"buildFactor", results.buildFactor},
          {"rows", rows}};
}

}  // namespace

nlohmann::json BuildMarksJson(const desk::Pilot& pilot) {
  // Made an array at once: a default json is null, so a pilot without items would otherwise give
  // null, not [].
  nlohmann::json build = nlohmann::json::array();
  for (const auto& item : pilot.build) {
    nlohmann::json judges = nlohmann::json::array();
    for (const desk::Mark& mark : item) judges.push_back(MarkJson(mark));
    build.push_back(judges);
  }
  return build;
}

nlohmann::json FlightMarksJson(const desk::Pilot& pilot) {
  nlohmann::json flight = nlohmann::json::array();
  for (const auto& item : pilot.flight) {
    nlohmann::json rounds = nlohmann::json::array();
    for (const auto& round : item) {
      nlohmann::json judges = nlohmann::json::array();
      // Open marks are pushed too, so a judge's position in the array equals the judge's index in
      // the round.
      for (const desk::Mark& mark : round) judges.push_back(MarkJson(mark));
      rounds.push_back(judges);
    }
    flight.push_back(rounds);
  }
  return flight;
}

nlohmann::json CompetitionJson(desk::Desk& desk) {
  nlohmann::json findings = nlohmann::json::array();
  for (const Finding& finding : desk.findings()) findings.push_back(FormatFinding(finding));
  // Set before the check below, so the answer carries the findings even when no competition is
  // loaded.
  nlohmann::json state = {{"loaded", desk.loaded()}, {"findings", findings}};
  if (!desk.loaded()) return state;
  const desk::Competition& competition = desk.competition();
  nlohmann::json pilots = nlohmann::json::array();
  for (std::size_t i = 0; i < competition.pilots.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    pilots.push_back(PilotJson(competition.pilots[i], number, desk.PilotVersion(number)));
  }
  nlohmann::json notes = nlohmann::json::array();
  for (const desk::FieldNote& note : desk.Notes()) {
    notes.push_back({{"warning", note.warning}, {"text", note.text}});
  }
  // Changes of titles, weights and labels are checked against this version; a change of a pilot is
  // checked against the one in that pilot's entry.
  state["version"] = desk.CompetitionVersion();
  state["titles"] = competition.titles;
  state["dateLabel"] = competition.dateLabel;
  state["buildCoefficients"] = competition.buildCoefficients;
  state["flightCoefficients"] = competition.flightCoefficients;
  state["buildFactor"] = competition.buildFactor;
  state["flightFactor"] = competition.flightFactor;
  state["buildLabels"] = competition.buildLabels;
  state["flightLabels"] = competition.flightLabels;
  state["pilots"] = pilots;
  state["openMarks"] = competition.OpenMarks();
  state["notes"] = notes;
  state["results"] = ResultsJson(desk.Evaluate(), competition);
  return state;
}

nlohmann::json MarkedJson(desk::Desk& desk, int pilot) {
  const desk::Competition& competition = desk.competition();
  const auto index = static_cast<std::size_t>(pilot) - 1;
  // The version is read after the mark was saved, so the page can name it with its next change of
  // this pilot.
  return {{"pilot", PilotJson(competition.pilots[index], pilot, desk.PilotVersion(pilot))},
          {"openMarks", competition.OpenMarks()},
          {"results", ResultsJson(desk.Evaluate(), competition)}};
}

nlohmann::json RunJson(const desk::RunOutcome& outcome) {
  return {
      {"exitStatus", outcome.exitStatus}, {"console", outcome.console}, {"errors", outcome.errors}};
}

std::string JsonText(const nlohmann::json& json) {
  // Indent -1 writes one line, and false keeps non-ASCII characters as UTF-8. The replace handler
  // puts U+FFFD for invalid bytes, where the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace q7r::web
