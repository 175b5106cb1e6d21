/*
 * Makes and removes scratch folders, and runs the program in a child process while the parent
 * collects its output and the way it ended. RunProgram sets up the pipe and forks; the child goes
 * through StartProgram, which arranges its streams, into ExecProgram, which replaces it. The
 * parent meanwhile reads the pipe to its end and only then waits for the exit, both under one
 * deadline.
 */
#include "support/run_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/posix/exec_program.h"

namespace q7r::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards holds
  // the real path.
  std::string pattern = (fs::temp_directory_path() / "q7r-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path_ + "/" + name, ignored));
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> ScratchFolder::Contents() const {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(path_)) {
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      contents[name] = Read(name);
    }
  }
  return contents;
}

void ScratchFolder::CopyFrom(const std::string& folder) const {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
  }
}

namespace {

// A run that hangs is killed after a generous limit, so that it fails its
// test instead of stalling the whole suite.
constexpr auto kTimeLimit = std::chrono::seconds(30);

// In the child: the standard streams as asked, then the program.
[[noreturn]] void StartProgram(const std::string& folder, std::vector<std::string> arguments,
                               Streams streams, const int (&pipeFds)[2]) {
  // An ignored signal stays ignored across execv, so a test runner that ignores SIGPIPE would
  // otherwise pass that on to the program.
  signal(SIGPIPE, SIG_DFL);
  switch (streams.output) {
    case StandardOutput::kPipe:
    case StandardOutput::kPipeClosedEarly:
      dup2(pipeFds[1], STDOUT_FILENO);
      // The copy on standard output is enough. A read end left open in the child would keep the
      // pipe readable, and the program would never notice that its reader had gone.
      close(pipeFds[1]);
      if (pipeFds[0] >= 0) close(pipeFds[0]);
      break;
    case StandardOutput::kFullDevice:
      dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
      break;
    case StandardOutput::kClosed:
      close(STDOUT_FILENO);
      break;
  }
  if (streams.input == StandardInput::kClosed) {
    close(STDIN_FILENO);
  } else {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    // When the parent had no standard input, open may return descriptor 0 itself; closing it then
    // would undo the setup.
    if (devNull != STDIN_FILENO) close(devNull);
  }
  ExecProgram(folder, std::move(arguments));
}

}  // namespace

void ExecProgram(const std::string& folder, std::vector<std::string> arguments) {
  // _exit skips the exit handlers and stream buffers inherited from the parent, which would
  // otherwise run or be flushed a second time.
  if (chdir(folder.c_str()) != 0) _exit(127);
  std::string program = Q7R_BINARY;
  // The pointers lead into program and arguments, so neither may change before execv. Arguments
  // {"a", "b"} give four entries: the program, a, b and the closing null.
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                         Streams streams) {
  int pipeFds[2] = {-1, -1};
  const bool piped =
      streams.output == StandardOutput::kPipe || streams.output == StandardOutput::kPipeClosedEarly;
  if (piped && pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  if (streams.output == StandardOutput::kPipeClosedEarly) {
    close(pipeFds[0]);  // nobody will ever read what the run shows
    pipeFds[0] = -1;
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) StartProgram(folder, arguments, streams, pipeFds);
  // As long as the parent holds a write end, read never reports the end of the output, and every
  // piped run would last until the deadline.
  if (pipeFds[1] >= 0) close(pipeFds[1]);

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      // The blocking wait reaps the killed child and fills status, which the lines after the loop
      // turn into result.signal.
      waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    if (pipeFds[0] >= 0) {
      // The output is read to its end; then the exit is waited for.
      pollfd output{pipeFds[0], POLLIN, 0};
      // With 30000 ms left this waits 100 ms, with 40 ms left only 40, so the deadline is not
      // overrun. A timeout or an interrupted poll just starts another round.
      const int waitMilliseconds = static_cast<int>(std::min<std::int64_t>(left.count(), 100));
      if (poll(&output, 1, waitMilliseconds) > 0) {
        char buffer[4096];
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count > 0) {
          result.output.append(buffer, static_cast<std::size_t>(count));
        } else {
          // A count of 0 means that no writer is left; an error is treated alike. The -1 moves the
          // loop on to waiting for the exit.
          close(pipeFds[0]);
          pipeFds[0] = -1;
        }
      }
      continue;
    }
    if (waitpid(child, &status, WNOHANG) == child) break;
    usleep(1000);
  }
  // Still open only after a timeout.
  if (pipeFds[0] >= 0) close(pipeFds[0]);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace q7r::testing
