// What the companion programs share around their work: the answers to
// --help and --version, the change into the competition's folder, and the
// guard that turns every exception into one German line on standard error
// and the program's failure status, so that none ends with a status of its
// own choosing nor without a word.
#ifndef Q7R_APP_COMPANION_H_
#define Q7R_APP_COMPANION_H_

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace q7r {

// The version of the programs: the one number the build defines (the
// project's VERSION in CMakeLists.txt, which the packages carry as well),
// such as "1.0.0".
std::string_view ProgramVersion();

// What a companion program was asked for. --help (or -h) and --version are
// answered before anything else, wherever they stand among the arguments;
// the first of them counts. After "--" no argument is an option.
enum class Asked { kWork, kHelp, kVersion };
Asked AskedFor(const std::vector<std::string>& arguments);

// Answers --help with the usage on standard output and --version with one
// line, "q7r-check 1.0.0". Either request is met, so the status is 0.
int Answer(Platform& platform, std::string_view program, Asked asked,
           std::span<const std::string_view> usage);

// Makes the folder the working directory. Returns nothing when it is, else
// the reason in German, in the platform's words for the failure.
std::optional<std::string> EnterFolder(Platform& platform, const std::string& folder);

// The line for a run that memory ran out on, and for one that met a fault
// of the program itself, after the program's name and ": ".
inline constexpr std::string_view kOutOfMemory =
    "zu wenig Arbeitsspeicher, abgebrochen; es wurde nicht alles geschrieben";
inline constexpr std::string_view kUnexpectedFault =
    "unerwarteter Programmfehler, abgebrochen; es wurde nicht alles geschrieben";

// Runs the work and returns its status. An exception that leaves it, and a
// fault that would end the program through std::terminate, is told on
// standard error ("q7r-check: zu wenig Arbeitsspeicher, ...") and ends the
// run with failureStatus.
int GuardedRun(Platform& platform, std::string_view program, int failureStatus,
               const std::function<int()>& work);

}  // namespace q7r

#endif  // Q7R_APP_COMPANION_H_
