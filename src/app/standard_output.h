// The bytes of an export on standard output, as they are: the program's
// product, not console text, so a failure to write them fails the run.
#ifndef Q7R_APP_STANDARD_OUTPUT_H_
#define Q7R_APP_STANDARD_OUTPUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace q7r {

// Writes all of the bytes to standard output, unchanged (no line end is
// translated on any system). A stream that cannot take them at once (a full
// non-blocking pipe) is waited for. Returns nothing when every byte went
// out, else the reason in German; a closed pipe is such a failure and never
// ends the program. The system's platform must have been made before, which
// keeps a closed pipe from raising a signal.
std::optional<std::string> WriteStandardOutput(Platform& platform, std::string_view bytes);

// The reason for a standard output whose reader has gone.
inline constexpr std::string_view kStandardOutputClosed =
    "die Standardausgabe ist geschlossen (kein Programm liest sie mehr)";

}  // namespace q7r

#endif  // Q7R_APP_STANDARD_OUTPUT_H_
