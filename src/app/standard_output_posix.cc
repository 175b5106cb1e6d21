#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "app/standard_output.h"

namespace q7r {

std::optional<std::string> WriteStandardOutput(Platform& platform, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
      continue;
    }
    if (count == 0) return platform.DescribeFailure(EIO);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking pipe that is full: wait until its reader has taken
      // some, without using the processor meanwhile.
      pollfd drained{STDOUT_FILENO, POLLOUT, 0};
      if (poll(&drained, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (errno == EPIPE) return std::string(kStandardOutputClosed);
    return platform.DescribeFailure(errno);
  }
  return std::nullopt;
}

}  // namespace q7r
