// The platform of the machine the program was built for; which one that is
// the build decides, so the programs' mains need not know.
#ifndef Q7R_PLATFORM_SYSTEM_PLATFORM_H_
#define Q7R_PLATFORM_SYSTEM_PLATFORM_H_

#include <memory>

#include "platform/platform.h"

namespace q7r {

std::unique_ptr<Platform> MakeSystemPlatform();

}  // namespace q7r

#endif  // Q7R_PLATFORM_SYSTEM_PLATFORM_H_
