// A finding of the checker: what is wrong with a competition's file and
// where, written in the GNU style that editors jump to:
//   TEILN_03.dat:14:9: Fehler: ...
#ifndef Q7R_CHECK_FINDING_H_
#define Q7R_CHECK_FINDING_H_

#include <string>
#include <vector>

namespace q7r {

enum class Severity {
  kError,    // the run stops at, misreads or waits on the file
  kWarning,  // legal, but likely not what was meant
};

struct Finding {
  std::string file;
  int line = 0;    // 0: the finding is about the whole file
  int column = 0;  // 0: the line is known, the column not
  Severity severity = Severity::kError;
  std::string text;
};

// "FILE:LINE:COL: Fehler: text", leaving out what is 0.
std::string FormatFinding(const Finding& finding);

struct CheckReport {
  std::vector<Finding> findings;
  int filesRead = 0;

  int Count(Severity severity) const;
  // 2 when there is a Fehler, 1 when there are only Warnungen, 0 otherwise.
  int ExitStatus() const;
  // The closing line: files read, errors, warnings.
  std::string Summary() const;
};

}  // namespace q7r

#endif  // Q7R_CHECK_FINDING_H_
