// A series evaluated: the series file read, every competition checked as
// q7r-check checks it and evaluated as q7r evaluates it (never read from
// its reports), and the table worked out. Any Fehler in the series file or
// in one competition's files refuses the whole series with its findings:
// a competition is never left out without a word.
#ifndef Q7R_SERIES_SERIES_RUN_H_
#define Q7R_SERIES_SERIES_RUN_H_

#include <string>
#include <vector>

#include "model/competition_data.h"
#include "platform/platform.h"
#include "series/series_table.h"

namespace q7r {

// What a report shows of a competition beside its points.
struct SeriesCompetitionInfo {
  std::string folder;    // UTF-8, as in the series file
  std::string modeText;  // "g 3"
  std::string title;     // the first title line of its q7r_info.txt, code page 437
  int pilots = 0;
};

struct Series {
  SeriesDefinition definition;
  std::vector<SeriesCompetitionInfo> competitions;
  SeriesTable table;
  RunClock clock;
};

struct SeriesOutcome {
  // Every finding and fault, one line each (GNU style for findings, the
  // file named from the series folder); Warnungen too.
  std::vector<std::string> lines;
  bool refused = true;
  Series series;
};

// Joins a folder of the series file to the series folder; an absolute one
// stays as it is.
std::string CompetitionPath(const std::string& seriesFolder, const std::string& folder);

// Evaluates the series whose file is in seriesFolder (an absolute path, so
// that the competitions' folders can be entered one after another). The
// working directory is the series folder afterwards.
SeriesOutcome EvaluateSeries(Platform& platform, const std::string& seriesFolder);

}  // namespace q7r

#endif  // Q7R_SERIES_SERIES_RUN_H_
