#include "platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include "platform/input_names.h"

namespace q7r {

namespace {

// The terminal as it was found; restored on every way out of the program.
struct termios savedTerminal;
volatile std::sig_atomic_t terminalChanged = 0;

void RestoreTerminal() {
  if (terminalChanged != 0) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    terminalChanged = 0;
  }
}

void RestoreTerminalAndDie(int signal) {
  RestoreTerminal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

int LastError() { return errno != 0 ? errno : EIO; }

// A missing exact name falls back to the first name in byte order that
// matches it without regard to ASCII case.
std::string FindIgnoringCase(std::string_view name) {
  std::string found;
  DIR* directory = opendir(".");
  if (directory == nullptr) return found;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view candidate(entry->d_name);
    if (SameNameIgnoringCase(candidate, name) && (found.empty() || candidate < found)) {
      found.assign(candidate);
    }
  }
  closedir(directory);
  return found;
}

FileHandle HandleOf(int descriptor) { return static_cast<FileHandle>(descriptor); }
int DescriptorOf(FileHandle handle) { return static_cast<int>(handle); }

// Only a regular file can be an input file. A directory, a named pipe or a
// device under an input name counts as a file that cannot be opened: a pipe
// or a device like /dev/zero could keep the run waiting or reading for ever.

int OpenExisting(const std::string& name, FileHandle* handle) {
  // Non-blocking, so that opening a named pipe does not wait for a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LastError();
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  *handle = HandleOf(fd);
  return 0;
}

std::int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

PosixPlatform::PosixPlatform() {
  // A closed pipe on the console must not end the run: its text is just lost.
  std::signal(SIGPIPE, SIG_IGN);
  // Standard streams that are closed get /dev/null, so that no file of the
  // run is ever handed one of their numbers and then written as the console.
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) < 0 && errno == EBADF) {
      const int placeholder = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (placeholder >= 0 && placeholder != stream) close(placeholder);
    }
  }
  // A run in the background of its own terminal may not change the
  // terminal's settings (it would be stopped); a terminal that is not the
  // controlling one, or the foreground's own, may.
  const bool terminal = isatty(STDIN_FILENO) != 0;
  const pid_t foreground = terminal ? tcgetpgrp(STDIN_FILENO) : -1;
  const bool mayChange = foreground == getpgrp() || (foreground == -1 && errno == ENOTTY);
  if (terminal && mayChange && tcgetattr(STDIN_FILENO, &savedTerminal) == 0) {
    keyboardIsTerminal_ = true;
    struct termios singleKey = savedTerminal;
    singleKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    singleKey.c_cc[VMIN] = 1;
    singleKey.c_cc[VTIME] = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      std::signal(signal, RestoreTerminalAndDie);
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &singleKey) == 0) terminalChanged = 1;
  }
}

PosixPlatform::~PosixPlatform() { RestoreTerminal(); }

int PosixPlatform::OpenForReading(std::string_view name, FileHandle* handle) {
  const std::string exact(name);
  const int result = OpenExisting(exact, handle);
  if (result != ENOENT) return result;
  const std::string other = FindIgnoringCase(name);
  if (other.empty()) return result;
  return OpenExisting(other, handle);
}

int PosixPlatform::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                             std::size_t* received) {
  *received = 0;
  for (;;) {
    const ssize_t count = read(DescriptorOf(handle), buffer, capacity);
    if (count >= 0) {
      *received = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) return LastError();
  }
}

int PosixPlatform::CreateForWriting(std::string_view name, FileHandle* handle) {
  const std::string path(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return LastError();
  *handle = HandleOf(fd);
  return 0;
}

int PosixPlatform::WriteBlock(FileHandle handle, const char* data, std::size_t size,
                              std::size_t* written) {
  *written = 0;
  while (*written < size) {
    const ssize_t count = write(DescriptorOf(handle), data + *written, size - *written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (count == 0) break;
    *written += static_cast<std::size_t>(count);
  }
  return 0;
}

int PosixPlatform::Close(FileHandle handle) {
  return close(DescriptorOf(handle)) == 0 ? 0 : LastError();
}

void PosixPlatform::WriteConsoleText(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

LocalTime PosixPlatform::Now() {
  const std::time_t now = std::time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool PosixPlatform::KeyPressed(bool mayBlock) {
  // Where standard input is no terminal no key can come: a wait ends at once
  // as if a key had been pressed then.
  if (!keyboardIsTerminal_) return mayBlock;
  if (!mayBlock) {
    // The reader asks after every label character; a key press needs no
    // answer faster than a millisecond, so the terminal is looked at no more
    // often than that.
    const std::int64_t now = MonotonicNanoseconds();
    if (now - lastLookNanoseconds_ < 1000000) return false;
    lastLookNanoseconds_ = now;
  }
  pollfd keyboard{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&keyboard, 1, mayBlock ? -1 : 0);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return mayBlock;
  }
}

}  // namespace q7r
