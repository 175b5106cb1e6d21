#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/serving.h"

extern char** environ;  // NOLINT: the process's environment, for the browser

namespace q7r {

namespace {

// The ending signals are taken by sigwait, never by a handler, so the
// server's threads (which inherit the mask) are never interrupted.
sigset_t EndingSignals() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  return ending;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

void TakeEndRequests() {
  const sigset_t ending = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
}

void WaitForEndRequest() {
  const sigset_t ending = EndingSignals();
  int signal = 0;
  sigwait(&ending, &signal);
}

void RequestEnd() { kill(getpid(), SIGTERM); }

BrowserStart OpenInBrowser(const std::string& url) {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return BrowserStart::kNoScreen;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string target = url;
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return BrowserStart::kFailed;
  // The opener is waited for in the background, so that it leaves no zombie.
  std::thread([child] {
    int ignored = 0;
    waitpid(child, &ignored, 0);
  }).detach();
  return BrowserStart::kStarted;
}

bool ConsoleClosesWithProgram() { return false; }

}  // namespace q7r
