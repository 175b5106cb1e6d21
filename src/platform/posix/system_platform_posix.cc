#include "platform/posix/posix_platform.h"
#include "platform/system_platform.h"

namespace q7r {

std::unique_ptr<Platform> MakeSystemPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace q7r
