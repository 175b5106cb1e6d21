#include "app/companion.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/failure_reasons.h"

namespace q7r {

namespace {

// The reason for a folder that cannot be entered. The library names the
// usual ones with portable conditions; any other code is the system's own,
// which the platform describes.
std::string FolderFailure(Platform& platform, const std::error_code& error) {
  const std::error_condition condition = error.default_error_condition();
  // A file where the folder should be is "not a directory" on some
  // systems, an "invalid argument" on others.
  if (condition == std::errc::no_such_file_or_directory ||
      condition == std::errc::not_a_directory || condition == std::errc::invalid_argument) {
    return std::string(reasons::kPathNotFound);
  }
  if (condition == std::errc::permission_denied ||
      condition == std::errc::operation_not_permitted) {
    return std::string(reasons::kAccessDenied);
  }
  if (condition == std::errc::filename_too_long) return std::string(reasons::kNameTooLong);
  return platform.DescribeFailure(error.value());
}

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
      if (length < buffer.size()) buffer[length++] = ch;
    }
  }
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
  std::_Exit(guardedStatus);
}

}  // namespace

std::optional<std::string> EnterFolder(Platform& platform, const std::string& folder) {
  std::error_code error;
  // The name is UTF-8, as every argument is; the path converts it to the
  // system's own form.
  std::filesystem::current_path(std::filesystem::path(std::u8string(folder.begin(), folder.end())),
                                error);
  if (!error) return std::nullopt;
  return FolderFailure(platform, error);
}

int GuardedRun(Platform& platform, std::string_view program, int failureStatus,
               const std::function<int()>& work) {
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
