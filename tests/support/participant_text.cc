/*
 * Builds a participant file from the struct's fields: Lines puts header, headings and item lines
 * in file order, taking each item line from ItemLine, and Text joins them with CR LF.
 */
#include "support/participant_text.h"

#include "support/lines.h"

namespace q7r::testing {

namespace {

std::string ItemLine(const std::map<int, std::string>& given, const std::string& label, int item,
                     const std::string& marks) {
  const auto found = given.find(item);
  if (found != given.end()) return found->second;
  // The marks bring their own leading space: item 3 with " 1 1 1" gives "Baupunkt 3: 1 1 1".
  return label + " " + std::to_string(item) + ":" + marks;
}

}  // namespace

std::vector<std::string> ParticipantText::Lines() const {
  std::vector<std::string> lines = {
      "Name: " + name,    "Verein: " + club,   "Start-Nr: " + startNumber,
      "Modell: " + model, "Kanal: " + channel, "Ger\x84usch: " + noise};
  lines.insert(lines.end(), buildHeading.begin(), buildHeading.end());
  for (int item = 1; item <= 8; ++item) {
    lines.push_back(ItemLine(buildLines, "Baupunkt", item, buildMarks));
  }
  lines.emplace_back();
  lines.insert(lines.end(), flightHeading.begin(), flightHeading.end());
  // With flightItems at 5, a line given in flightLines for item 6 is not written.
  for (int item = 1; item <= flightItems; ++item) {
    lines.push_back(ItemLine(flightLines, "Flugfigur", item, flightMarks));
  }
  return lines;
}

std::string ParticipantText::Text() const { return JoinLines(Lines()); }

ParticipantText EveryMarkOne() {
  ParticipantText p;
  p.club = "MFV";
  p.model = "Hochdecker";
  p.buildHeading = {"1. Baubewertung", "------"};
  p.buildMarks = " 1 1 1";
  p.flightHeading = {"------"};
  // Nine marks, three for each of the three rounds; name, start number, channel and noise keep
  // their defaults.
  p.flightMarks = " 1 1 1 1 1 1 1 1 1";
  return p;
}

}  // namespace q7r::testing
