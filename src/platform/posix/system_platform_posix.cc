/*
 * Supplies the POSIX platform object and hands on argv's bytes unconverted, starting at index 1 to
 * skip the program name.
 */
#include "platform/posix/posix_platform.h"
#include "platform/system_platform.h"

namespace q7r {

std::unique_ptr<Platform> MakeSystemPlatform() { return std::make_unique<PosixPlatform>(); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace q7r
