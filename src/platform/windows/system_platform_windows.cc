/*
 * Makes the Windows platform object and splits the process's own command line into UTF-8
 * arguments.
 */
#include "platform/system_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows/windows_platform.h"

namespace q7r {

std::unique_ptr<Platform> MakeSystemPlatform() { return std::make_unique<WindowsPlatform>(); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count); wide != nullptr) {
    for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
    // The pointers and their strings share one block, so this one call frees both.
    LocalFree(wide);
    return arguments;
  }
  // Reached only when the split failed: argv's bytes are then taken unconverted.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace q7r
