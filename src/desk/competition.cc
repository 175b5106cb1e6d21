/*
 * Counts the marks still open and supplies the content of a fresh competition.
 * Competition::OpenMarks sums what Pilot::OpenMarks finds in the build and flight tables; a mark
 * is open while its text is empty. NewCompetition is also a starting point for data that is then
 * overwritten.
 */
#include "desk/competition.h"

namespace q7r::desk {

int Pilot::OpenMarks() const {
  int open = 0;
  for (const auto& item : build) {
    for (const Mark& mark : item) open += mark.open() ? 1 : 0;
  }
  for (const auto& item : flight) {
    for (const auto& round : item) {
      for (const Mark& mark : round) open += mark.open() ? 1 : 0;
    }
  }
  return open;
}

int Competition::OpenMarks() const {
  int open = 0;
  for (const Pilot& pilot : pilots) open += pilot.OpenMarks();
  return open;
}

Competition NewCompetition() {
  // The factors, the date label and hasInfo come from the member defaults; with no pilots
  // OpenMarks gives 0.
  Competition competition;
  competition.titles = {"Semi-Scale-Wettbewerb", ""};
  competition.buildCoefficients = {"10", "6", "6", "5", "3", "4", "8", "6"};
  competition.flightCoefficients = {"11", "4", "4", "7",  "7", "7", "7",
                                    "7",  "4", "7", "11", "9", "5"};
  competition.buildLabels = {"Seitenansicht", "Vorderansicht", "Draufsicht",    "Farbgebung",
                             "Kennzeichen",   "Oberfläche",    "Bauausführung", "Äußere Details"};
  competition.flightLabels = {"Start",         "Steigflug",   "Geradeausflug", "Achterkreis",
                              "Wahlfigur 1",   "Wahlfigur 2", "Wahlfigur 3",   "Wahlfigur 4",
                              "Überflug",      "Landeanflug", "Landung",       "Flugbild",
                              "Gesamteindruck"};
  return competition;
}

}  // namespace q7r::desk
