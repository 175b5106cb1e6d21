// What the desk accepts in each field, checked where the scorer types it:
// texts no longer than the printed lists show them and only with characters
// that code page 437 holds, start numbers 1 to the number of pilots and each
// once, marks 0 to 10 in steps of 0.5 with "," or "." as the decimal point.
// Every refusal is a German sentence for the scorer.
#ifndef Q7R_DESK_FIELD_RULES_H_
#define Q7R_DESK_FIELD_RULES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desk/competition.h"

namespace q7r::desk {

// The text fields of a pilot and of the competition.
// kLabel: the label of a build item or manoeuvre.
enum class TextField { kName, kClub, kModel, kRemark, kTitle, kDateLabel, kLabel };

// The most characters a field may have: the columns the results list and the
// start list give it (the blank after the file's colon takes one of them).
std::size_t MaxLength(TextField field);

// A refusal, or nothing when the text may stand in the field.
std::optional<std::string> CheckText(TextField field, std::string_view utf8);

// An integer field (start number, channel, noise) as typed: the value, or
// the refusal in error.
std::optional<int> ParseWholeNumber(std::string_view typed, int low, int high, std::string* error);

// A mark as typed: "8,5", "8.5", "10", " 7 ". The decimal text the file
// will hold ("8.5", "10"), empty for a field left empty (the mark is then
// open), or nothing with the refusal in error.
std::optional<std::string> ParseMark(std::string_view typed, std::string* error);

// A coefficient or factor as typed: a decimal number 0 to 1000 with at most
// two places.
std::optional<std::string> ParseWeight(std::string_view typed, std::string* error);

struct FieldNote {
  bool warning = false;  // false: an error that keeps the files from being written
  std::string text;
};

// What stands against the pilots taken together: start numbers that are
// not 1 to the count or not unique (errors), channels shared (warnings).
std::vector<FieldNote> CheckPilots(const std::vector<Pilot>& pilots);

}  // namespace q7r::desk

#endif  // Q7R_DESK_FIELD_RULES_H_
