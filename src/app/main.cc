// q7r: evaluates the judging of a semi-scale model-aircraft competition in
// the working directory. Usage: q7r <b|f|g> <n>
#include <memory>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "platform/system_platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = q7r::ProgramArguments(argc, argv);
  const std::unique_ptr<q7r::Platform> platform = q7r::MakeSystemPlatform();
  return q7r::RunControl(arguments, *platform);
}
