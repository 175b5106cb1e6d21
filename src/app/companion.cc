/*
 * Gives a program's run a message and a status when it breaks off. GuardedRun stores the platform,
 * name and status in globals, installs Terminated and runs the work. It catches exceptions itself,
 * while faults that bypass its catch clauses reach Terminated, which reads the globals; both
 * report through Tell. The option and folder helpers keep no state.
 */
#include "app/companion.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

namespace q7r {

namespace {

// For the terminate handler, which gets no arguments.
Platform* guardedPlatform = nullptr;
std::string_view guardedProgram;
int guardedStatus = 1;

// Writes "program: what" on standard error. The line is put together
// without taking memory, which may be what ran out; false when even the
// platform could not write it, and then the status alone tells.
bool Tell(Platform& platform, std::string_view program, std::string_view what) noexcept {
  std::array<char, 256> buffer{};
  std::size_t length = 0;
  for (const std::string_view part : {program, std::string_view(": "), what}) {
    for (const char ch : part) {
      // Text past 256 bytes is dropped: "q7r-check" and ": " take 11, leaving 245 for the message.
      if (length < buffer.size()) buffer[length++] = ch;
    }
  }
  // An exception leaving this noexcept function would call std::terminate, whose handler calls
  // Tell again.
  try {
    platform.WriteErrorLine(std::string_view(buffer.data(), length));
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void Terminated() {
  if (guardedPlatform != nullptr) {
    static_cast<void>(Tell(*guardedPlatform, guardedProgram, kUnexpectedFault));
  }
  // A terminate handler must not return; this exit runs no destructors or atexit handlers.
  std::_Exit(guardedStatus);
}

}  // namespace

std::string_view ProgramVersion() { return Q7R_VERSION; }

Asked AskedFor(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // So "-- --help" gives kWork, while "--version -h" gives kVersion.
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return Asked::kHelp;
    if (argument == "--version") return Asked::kVersion;
  }
  return Asked::kWork;
}

int Answer(Platform& platform, std::string_view program, Asked asked,
           std::span<const std::string_view> usage) {
  if (asked == Asked::kVersion) {
    platform.WriteConsoleText(std::string(program) + " " + std::string(ProgramVersion()) + "\n");
  } else {
    for (const std::string_view line : usage) platform.WriteConsoleText(std::string(line) + "\n");
  }
  return 0;
}

std::optional<std::string> EnterFolder(Platform& platform, const std::string& folder) {
  if (const int code = platform.EnterFolder(folder); code != 0) {
    return platform.DescribeFailure(code);
  }
  return std::nullopt;
}

int GuardedRun(Platform& platform, std::string_view program, int failureStatus,
               const std::function<int()>& work) {
  // Filled before the handler is installed, which needs them from then on.
  guardedPlatform = &platform;
  guardedProgram = program;
  guardedStatus = failureStatus;
  std::set_terminate(Terminated);
  try {
    return work();
  } catch (const std::bad_alloc&) {
    static_cast<void>(Tell(platform, program, kOutOfMemory));
  } catch (...) {
    static_cast<void>(Tell(platform, program, kUnexpectedFault));
  }
  return failureStatus;
}

}  // namespace q7r
