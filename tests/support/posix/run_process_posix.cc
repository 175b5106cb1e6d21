// Scratch folders and program runs on a POSIX system.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments) {
  return RunProgramFile(Q7R_BINARY, folder, arguments);
}

void ExecProgram(const std::vector<std::string>& arguments) {
  ExecProgramFile(Q7R_BINARY, arguments);
}

void ExecProgramFile(const std::string& binary, const std::vector<std::string>& arguments) {
  // The emulator's words, each a string literal followed by a comma; none
  // in a native build.
  std::vector<std::string> command = {Q7R_EMULATOR};
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

ProcessResult RunProgramFile(const std::string& binary, const std::string& folder,
                             const std::vector<std::string>& arguments) {
  int outputFds[2];
  int errorFds[2];
  if (pipe(outputFds) != 0 || pipe(errorFds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    dup2(outputFds[1], STDOUT_FILENO);
    dup2(errorFds[1], STDERR_FILENO);
    for (const int fd : {outputFds[0], outputFds[1], errorFds[0], errorFds[1]}) close(fd);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(127);
    ExecProgramFile(binary, arguments);
  }
  close(outputFds[1]);
  close(errorFds[1]);
  ProcessResult result;
  // A run that hangs is killed after a generous limit, so that it fails its
  // test instead of stalling the whole suite.
  constexpr int kLimitMilliseconds = 30000;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kLimitMilliseconds);
  char buffer[4096];
  pollfd streams[2] = {{outputFds[0], POLLIN, 0}, {errorFds[0], POLLIN, 0}};
  std::string* texts[2] = {&result.output, &result.errors};
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(streams, 2, static_cast<int>(left.count())) == 0) {
      kill(child, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
      if (count <= 0) {
        close(streams[i].fd);
        streams[i].fd = -1;
      } else {
        texts[i]->append(buffer, static_cast<std::size_t>(count));
      }
    }
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  return result;
}

std::string RedirectedConsole(const std::string& text) { return text; }

std::tm LocalTimeOf(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace q7r::testing
