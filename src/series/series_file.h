// The series file: which competitions make up a season's series, how a
// place in each is turned into points and how many results count. The
// scorer writes it in any editor, so it is UTF-8 (a byte order mark and LF
// or CR LF line ends are all taken); a line holds one keyword and its value
// after a colon, a line whose first character other than a blank is "#" is
// a comment:
//
//   Titel: Semi-Scale-Pokal 2026
//   Wettbewerb: fruehjahr g 3
//   Wettbewerb: sommer f 2
//   Punkte: Promille                      (or: Punkte: Platz 20 17 15 13)
//   Es zählen: 2
//   Schreibweise: Jörg Gross = Jörg Groß
//
// Every fault is a finding with its line and column, as the checker writes
// them for the competition files.
#ifndef Q7R_SERIES_SERIES_FILE_H_
#define Q7R_SERIES_SERIES_FILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/finding.h"
#include "model/competition_data.h"

namespace q7r {

// Not "serie.txt": on a system that ignores letter case that would be the
// same file as the report Serie.txt.
constexpr std::string_view kSeriesFileName = "serienwertung.txt";

// The most competitions a series takes: the text report has a column for
// each.
constexpr int kMaxSeriesCompetitions = 10;

struct SeriesCompetition {
  std::string folder;  // UTF-8, relative to the series folder
  RunSettings settings;
  std::string modeText;  // "g 3", as written in the file
  int line = 0;
};

enum class PointsRule {
  kPerMille,    // the winner 1000, every other pilot his total in per mille of the winner's
  kPlaceTable,  // points by place from a table, places beyond it 0
};

// Another spelling of a pilot's name, taken as the name it stands for.
struct Spelling {
  std::string from;  // code page 437
  std::string to;    // code page 437
};

struct SeriesDefinition {
  std::string title;  // code page 437
  std::vector<SeriesCompetition> competitions;
  PointsRule rule = PointsRule::kPerMille;
  std::vector<int> placePoints;  // kPlaceTable: the points of place 1, 2, ...
  int counted = 0;               // how many results count; all when 0
  std::vector<Spelling> spellings;

  int CountedResults() const {
    return counted > 0 ? counted : static_cast<int>(competitions.size());
  }
};

struct SeriesFileReading {
  SeriesDefinition definition;
  std::vector<Finding> findings;  // file: kSeriesFileName
  bool HasError() const;
};

// Reads the file's bytes. The definition is complete only when no finding
// is a Fehler.
SeriesFileReading ReadSeriesFile(std::string_view bytes);

// A name as the series compares it: letter case folded (also that of the
// code page 437 umlauts and accented letters), runs of blanks and tabs made
// one blank, none at either end. The text is code page 437.
std::string FoldedName(std::string_view cp437);

// UTF-8 text as code page 437. Nothing when a character has no place there
// or the text is no UTF-8; failedAt then holds the offset of that character.
std::optional<std::string> Cp437Text(std::string_view utf8, std::size_t* failedAt = nullptr);

// The text between the blanks at either end.
std::string_view TrimmedText(std::string_view text);

}  // namespace q7r

#endif  // Q7R_SERIES_SERIES_FILE_H_
