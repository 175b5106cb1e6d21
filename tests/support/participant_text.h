// The text of a participant file (TEILN_nn.dat) for tests: the six header
// lines, the build heading and its eight item lines, an empty line, the
// flight heading and the thirteen flight item lines. Each test sets only
// what its case is about:
//
//   ParticipantText pilot;
//   pilot.name = "Pilot Zwei";
//   pilot.buildMarks = "   1E5 1 1";
//   platform.files["TEILN_02.dat"] = pilot.Text();
#ifndef Q7R_TESTS_SUPPORT_PARTICIPANT_TEXT_H_
#define Q7R_TESTS_SUPPORT_PARTICIPANT_TEXT_H_

#include <map>
#include <string>
#include <vector>

namespace q7r::testing {

struct ParticipantText {
  // The header fields, each written after its label and ": ".
  std::string name = "Pilot Eins";
  std::string club = "MFV Musterstadt";
  std::string startNumber = "7";
  std::string model = "Hochdecker A";
  std::string channel = "35";
  std::string noise = "82";
  // The lines between the noise line and the first build item.
  std::vector<std::string> buildHeading = {"1. Baubewertung          Punktrichter 1    2    3",
                                           std::string(49, '-')};
  // What follows "Baupunkt <i>:" on every build item line.
  std::string buildMarks = "   7 7.5 8";
  // The lines between the empty line after the build items and the first
  // flight item.
  std::vector<std::string> flightHeading = {"2. Flugbewertung", std::string(55, '-')};
  // What follows "Flugfigur <i>:" on every flight item line: round 1,
  // round 2, round 3.
  std::string flightMarks = "   7 7 8   8 7 7   6 7 7";
  // How many flight item lines the file has; fewer than 13 cut it short.
  int flightItems = 13;
  // Item lines given whole, by item number (from 1), in place of the
  // generated ones: for other labels or marks of a single item.
  std::map<int, std::string> buildLines;
  std::map<int, std::string> flightLines;

  // The file's lines, without line ends.
  std::vector<std::string> Lines() const;
  // The file with CR LF line ends.
  std::string Text() const;
};

// The short layout, every mark 1: club "MFV", model "Hochdecker", each
// heading a line of dashes after "1. Baubewertung". With every coefficient
// and both factors 1 the build score is 24 and every round scores 39.
ParticipantText EveryMarkOne();

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_PARTICIPANT_TEXT_H_
