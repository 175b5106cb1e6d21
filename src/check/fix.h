// --fix: converts the competition's input files that a present-day editor
// wrote (UTF-8, LF or CR line ends) into the code page 437 with CR LF that
// the run reads, keeping each original as NAME.bak.
#ifndef Q7R_CHECK_FIX_H_
#define Q7R_CHECK_FIX_H_

#include <string>
#include <vector>

#include "check/finding.h"
#include "platform/platform.h"

namespace q7r {

struct FixOutcome {
  // Fehler that stopped the conversion; when any comes before the first
  // change (a character without code page 437 form, a NAME.bak already
  // there), no file has been changed.
  CheckReport report;
  // One line for each file converted.
  std::vector<std::string> converted;
};

// Converts koeff.dat, every TEILN_nn.dat and q7r_info.txt that need it. A
// file already in the legacy form is not touched at all. Each conversion
// writes the original to NAME.bak and the converted text to a temporary
// file, both created new (an existing file is never overwritten), and then
// renames the temporary file to NAME, so that NAME is at every moment
// either the whole original or the whole conversion.
FixOutcome FixCompetition(Platform& platform);

}  // namespace q7r

#endif  // Q7R_CHECK_FIX_H_
