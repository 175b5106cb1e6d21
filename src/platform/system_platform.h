// The platform of the machine the program was built for; which one that is
// the build decides, so the programs' mains need not know.
#ifndef Q7R_PLATFORM_SYSTEM_PLATFORM_H_
#define Q7R_PLATFORM_SYSTEM_PLATFORM_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace q7r {

std::unique_ptr<Platform> MakeSystemPlatform();

// The program's arguments after its name, in UTF-8 as everywhere else (on
// Windows from the Unicode command line, not from argv's code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace q7r

#endif  // Q7R_PLATFORM_SYSTEM_PLATFORM_H_
