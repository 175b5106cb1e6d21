// The competition as the scorer edits it at the desk: the titles of
// q7r_info.txt, the weights of koeff.dat, the item labels that every
// participant file repeats, and each pilot's header fields and marks.
// Texts are UTF-8 here; they become code page 437 only when a file is
// written. Numbers are kept as the decimal text the file shows ("8.5",
// "10"), so that what was read is written back unchanged. A mark that has
// not been entered yet is open: the file holds a 0 for it, the desk knows
// it is no real 0.
#ifndef Q7R_DESK_COMPETITION_H_
#define Q7R_DESK_COMPETITION_H_

#include <array>
#include <string>
#include <vector>

#include "model/competition_data.h"

namespace q7r::desk {

constexpr std::size_t kBuild = kBuildItems;
constexpr std::size_t kFlight = kFlightItems;
constexpr std::size_t kJudgeCount = kJudges;
constexpr std::size_t kRoundCount = kRounds;

// One mark: its decimal text, empty while it is open.
struct Mark {
  std::string text;
  bool open() const { return text.empty(); }
  friend bool operator==(const Mark&, const Mark&) = default;
};

struct Pilot {
  std::string name;
  std::string club;
  int startNumber = 0;
  std::string model;
  int channel = 0;
  int noise = 0;
  // The line "Bemerkung: ..." after the marks, which the run passes over.
  std::string remark;
  // build[item][judge], indexed from 0.
  std::array<std::array<Mark, kJudgeCount>, kBuild> build{};
  // flight[item][round][judge], indexed from 0.
  std::array<std::array<std::array<Mark, kJudgeCount>, kRoundCount>, kFlight> flight{};

  int OpenMarks() const;
  friend bool operator==(const Pilot&, const Pilot&) = default;
};

struct Competition {
  // q7r_info.txt: written only when the competition has one.
  bool hasInfo = true;
  std::array<std::string, 2> titles;
  std::string dateLabel = "Ausgewertet am";
  std::array<std::string, kBuild> buildCoefficients;
  std::array<std::string, kFlight> flightCoefficients;
  std::string buildFactor = "1.5";
  std::string flightFactor = "0.5";
  std::array<std::string, kBuild> buildLabels;
  std::array<std::string, kFlight> flightLabels;
  std::vector<Pilot> pilots;  // pilot i stands in TEILN_(i+1).dat

  int OpenMarks() const;
  friend bool operator==(const Competition&, const Competition&) = default;
};

// A competition with no pilot yet: the weights, factors and labels that the
// club's sheets use, and a title to be filled in.
Competition NewCompetition();

}  // namespace q7r::desk

#endif  // Q7R_DESK_COMPETITION_H_
