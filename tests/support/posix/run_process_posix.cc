// Scratch folders and program runs on a POSIX system.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/run_process.h"

namespace q7r::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "q7r-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                         Streams streams) {
  return RunProgramFile(Q7R_BINARY, folder, arguments, streams);
}

void ExecProgram(const std::vector<std::string>& arguments) {
  ExecProgramFile(Q7R_BINARY, arguments);
}

std::vector<std::string> ProgramWords(const std::string& binary) {
  // The emulator's words, each a string literal followed by a comma; none
  // in a native build.
  std::vector<std::string> words = {Q7R_EMULATOR};
  words.push_back(binary);
  return words;
}

namespace {

[[noreturn]] void Exec(std::vector<std::string> command,
                       const std::vector<std::string>& arguments) {
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

void ExecProgramFile(const std::string& binary, const std::vector<std::string>& arguments) {
  Exec(ProgramWords(binary), arguments);
}

namespace {

// A run that hangs is killed after a generous limit, so that it fails its
// test instead of stalling the whole suite.
constexpr auto kTimeLimit = std::chrono::seconds(30);

bool ReadsOutput(StandardOutput output) {
  return output == StandardOutput::kPipe || output == StandardOutput::kSlowPipe;
}

// In the child: the standard streams as asked, SIGPIPE as a shell leaves
// it, then the program in the folder.
[[noreturn]] void StartProgram(const std::string& binary, bool tool, const std::string& folder,
                               const std::vector<std::string>& arguments, Streams streams,
                               const int (&outputFds)[2], const int (&errorFds)[2]) {
  signal(SIGPIPE, SIG_DFL);
  switch (streams.output) {
    case StandardOutput::kPipe:
    case StandardOutput::kPipeClosedEarly:
    case StandardOutput::kSlowPipe:
      dup2(outputFds[1], STDOUT_FILENO);
      break;
    case StandardOutput::kFullDevice:
      dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
      break;
    case StandardOutput::kClosed:
      close(STDOUT_FILENO);
      break;
  }
  dup2(errorFds[1], STDERR_FILENO);
  for (const int fd : {outputFds[0], outputFds[1], errorFds[0], errorFds[1]}) {
    if (fd > STDERR_FILENO) close(fd);
  }
  if (streams.input == StandardInput::kClosed) {
    close(STDIN_FILENO);
  } else {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    if (devNull != STDIN_FILENO) close(devNull);
  }
  if (chdir(folder.c_str()) != 0) _exit(127);
  if (tool) Exec({binary}, arguments);
  ExecProgramFile(binary, arguments);
}

// A run of the program, or of a tool of this machine, to its end.
ProcessResult Run(const std::string& binary, bool tool, const std::string& folder,
                  const std::vector<std::string>& arguments, Streams streams) {
  int outputFds[2] = {-1, -1};
  int errorFds[2] = {-1, -1};
  const bool piped =
      ReadsOutput(streams.output) || streams.output == StandardOutput::kPipeClosedEarly;
  if ((piped && pipe(outputFds) != 0) || pipe(errorFds) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (streams.output == StandardOutput::kPipeClosedEarly) {
    close(outputFds[0]);  // nobody will ever read what the run shows
    outputFds[0] = -1;
  }
  if (streams.output == StandardOutput::kSlowPipe) {
    fcntl(outputFds[0], F_SETPIPE_SZ, 4096);
    // The flag belongs to the pipe's open end, which the program inherits.
    fcntl(outputFds[1], F_SETFL, fcntl(outputFds[1], F_GETFL) | O_NONBLOCK);
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) StartProgram(binary, tool, folder, arguments, streams, outputFds, errorFds);
  if (outputFds[1] >= 0) close(outputFds[1]);
  close(errorFds[1]);
  if (streams.output == StandardOutput::kSlowPipe) usleep(200000);  // the pipe fills meanwhile

  ProcessResult result;
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  // Both pipes are read to their end, then the exit is waited for.
  pollfd pipes[2] = {{outputFds[0], POLLIN, 0}, {errorFds[0], POLLIN, 0}};
  std::string* texts[2] = {&result.output, &result.errors};
  int status = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      result.timedOut = true;
      break;
    }
    if (pipes[0].fd < 0 && pipes[1].fd < 0) {
      if (waitpid(child, &status, WNOHANG) == child) break;
      usleep(1000);
      continue;
    }
    const int waitMilliseconds = static_cast<int>(std::min<std::int64_t>(left.count(), 100));
    if (poll(pipes, 2, waitMilliseconds) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = read(pipes[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        close(pipes[i].fd);
        pipes[i].fd = -1;
      }
    }
  }
  for (const pollfd& stream : pipes) {
    if (stream.fd >= 0) close(stream.fd);
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace

ProcessResult RunProgramFile(const std::string& binary, const std::string& folder,
                             const std::vector<std::string>& arguments, Streams streams) {
  return Run(binary, false, folder, arguments, streams);
}

ProcessResult RunTool(const std::string& tool, const std::string& folder,
                      const std::vector<std::string>& arguments, Streams streams) {
  return Run(tool, true, folder, arguments, streams);
}

std::string RedirectedConsole(const std::string& text) { return text; }

std::tm LocalTimeOf(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace q7r::testing
