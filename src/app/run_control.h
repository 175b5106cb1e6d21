// RunControl: the program's main sequence. Takes the judging mode and the
// round count from the command line, has the coefficient file read, walks
// the participant files TEILN_01.dat, TEILN_02.dat, ... in number order,
// scoring each and writing its score sheet, then places the participants
// and writes the results list and the start list. Owns every console text.
#ifndef Q7R_APP_RUN_CONTROL_H_
#define Q7R_APP_RUN_CONTROL_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace q7r {

// Exit statuses: the run was complete (every participant file found was
// evaluated and every report written), the run failed or is incomplete,
// the usage text was shown.
constexpr int kRunComplete = 0;
constexpr int kRunIncomplete = 1;
constexpr int kUsageShown = 2;

// arguments are the command-line arguments after the program's name.
// Returns the exit status. What the console does not say (which report
// could not be written and why, which file to check) goes to the error
// stream, one line each.
// The run reads and writes the files, shows its text on the terminal and
// takes its time from the clock; it needs nothing else of the system.
int RunControl(const std::vector<std::string>& arguments, Files& files, Terminal& terminal,
               Clock& clock);
inline int RunControl(const std::vector<std::string>& arguments, Platform& platform) {
  return RunControl(arguments, platform, platform, platform);
}

}  // namespace q7r

#endif  // Q7R_APP_RUN_CONTROL_H_
