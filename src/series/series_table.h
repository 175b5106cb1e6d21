// The series table: every pilot of the series with his points in each
// competition, the results that count and those that are dropped, the total
// and the place. It is worked out from each competition's places and
// printed totals alone, in whole tenths of a point, so that a point figure
// is exactly the digit the reports print.
#ifndef Q7R_SERIES_SERIES_TABLE_H_
#define Q7R_SERIES_SERIES_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "series/series_file.h"

namespace q7r {

// A pilot of one competition as its results list shows him.
struct StandingEntry {
  std::string name;  // code page 437, as in the participant file
  std::string club;
  int place = 0;
  std::int64_t totalTenths = 0;  // the printed total, in tenths of a point
};

// The pilots of one competition, in any order.
using Standing = std::vector<StandingEntry>;

// A printed score ("1184.3", "-0.5", "12") in tenths of a point; nothing
// when it is no plain decimal number of at most one decimal (the exponent
// form of a score beyond any real competition).
std::optional<std::int64_t> TenthsOfPrintedScore(std::string_view text);

// The points, in tenths, for a place and printed total when the winner's
// printed total is winnerTenths. Per mille: total x 10000 / winner, rounded
// once to the nearest tenth (a half upwards); 0 for a total of 0 or less and
// for everybody when the winner's total is 0 or less. By place: the table's
// points for the place, 0 beyond the table.
std::int64_t PointsFor(const SeriesDefinition& definition, int place, std::int64_t totalTenths,
                       std::int64_t winnerTenths);

struct SeriesCell {
  bool present = false;     // the pilot flew in this competition
  std::int64_t points = 0;  // tenths
  bool dropped = false;     // present, but not among the results that count
};

struct SeriesPilot {
  std::string name;  // code page 437: the first spelling met, or the mapped one
  std::string club;
  std::vector<SeriesCell> cells;  // one per competition
  std::int64_t total = 0;         // tenths: the counted results
  int place = 0;
  bool sharedPlace = false;  // tied with another pilot after every tie rule
};

// A name written otherwise than the name the table shows.
struct NameMatch {
  std::size_t competition = 0;  // index in the definition
  std::string written;          // as in the participant file, code page 437
  std::string shownAs;
  bool throughSpelling = false;  // by a "Schreibweise:" line, not by letter case or blanks
};

enum class TieStep {
  kDroppedResult,  // equal totals, a better dropped result
  kBestResult,     // equal totals and dropped results, a better best result
  kShared,         // equal after every rule: the same place
};

// Two neighbours of the table with equal totals and the rule that settled
// their order (first is above second in the table).
struct TieNote {
  std::size_t first = 0;  // indices in SeriesTable::pilots
  std::size_t second = 0;
  TieStep step = TieStep::kShared;
};

struct SeriesTable {
  std::vector<SeriesPilot> pilots;  // in place order
  std::vector<NameMatch> matches;
  std::vector<TieNote> ties;
  // Faults that make a table impossible (a pilot twice in one results
  // list), German; the table is then empty.
  std::vector<std::string> problems;
};

// Matches the pilots of the competitions (in the definition's order) by
// name, and by club where two pilots of one competition share a name; gives
// the points, drops all but the best results, totals and places.
SeriesTable BuildSeriesTable(const SeriesDefinition& definition,
                             const std::vector<Standing>& standings);

}  // namespace q7r

#endif  // Q7R_SERIES_SERIES_TABLE_H_
