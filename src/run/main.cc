// q7r: evaluates the judging of a semi-scale model-aircraft competition in
// the working directory. Usage: q7r <b|f|g> <n>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "run/run_control.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  q7r::PosixPlatform platform;
  return q7r::RunControl(arguments, platform);
}
