/*
 * Sends the bytes to the process's output handle piece by piece, advancing by what each write
 * took, until none are left or a Win32 error becomes the returned reason.
 */
#include <windows.h>

#include <algorithm>

#include "app/standard_output.h"

namespace q7r {

std::optional<std::string> WriteStandardOutput(Platform& platform, std::string_view bytes) {
  // The handle itself, not the C library's stream, which would turn every
  // LF into CR LF.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return std::string(kStandardOutputClosed);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // At most 1 MiB a call, so the size fits a DWORD: 2.5 MiB goes as 1, 1 and 0.5 if each write
    // is complete.
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20U));
    DWORD count = 0;
    if (!WriteFile(output, bytes.data() + done, piece, &count, nullptr)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE) {
        return std::string(kStandardOutputClosed);
      }
      return platform.DescribeFailure(static_cast<int>(code));
    }
    // A write that succeeds but takes nothing would leave done unchanged and repeat the loop
    // endlessly.
    if (count == 0) return platform.DescribeFailure(static_cast<int>(ERROR_WRITE_FAULT));
    done += count;
  }
  return std::nullopt;
}

}  // namespace q7r
