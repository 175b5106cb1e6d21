// Runs one program as a child process and measures it: wall time from just
// before the child is made to just after it has ended, its peak resident
// size and its user and system processor time.
//
//   q7r_launch [-t] [-l SECONDS] REPORT PROGRAM [ARGUMENTS...]
//
// The child inherits the standard streams and the working directory. With
// -t the child starts a session of its own with its standard input as the
// controlling terminal, as a program started from a terminal has it. With
// -l the child is ended by SIGALRM after that many seconds, so that a run
// that hangs cannot stall the benchmark (the alarm survives the exec). The
// figures are written to the file REPORT as one line:
//   wall_ns=N maxrss_kb=N user_us=N sys_us=N status=N
// where status is the wait status (a signal number in its low 7 bits).
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long Nanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long Microseconds(const timeval& time) {
  return static_cast<long long>(time.tv_sec) * 1000000LL + time.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool terminal = false;
  unsigned limit = 0;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "-t") == 0) {
      terminal = true;
    } else if (std::strcmp(argv[first], "-l") == 0 && first + 1 < argc) {
      limit = static_cast<unsigned>(std::strtoul(argv[++first], nullptr, 10));
    } else {
      break;
    }
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: q7r_launch [-t] [-l SECONDS] REPORT PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const char* report = argv[first];
  char** program = argv + first + 1;

  const long long started = Nanoseconds();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    if (terminal) {
      setsid();
      ioctl(STDIN_FILENO, TIOCSCTTY, 0);
    }
    if (limit > 0) alarm(limit);
    execv(program[0], program);
    std::perror(program[0]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return 1;
    }
  }
  const long long ended = Nanoseconds();

  std::FILE* out = std::fopen(report, "w");
  if (out == nullptr) {
    std::perror(report);
    return 1;
  }
  std::fprintf(out, "wall_ns=%lld maxrss_kb=%ld user_us=%lld sys_us=%lld status=%d\n",
               ended - started, usage.ru_maxrss, Microseconds(usage.ru_utime),
               Microseconds(usage.ru_stime), status);
  std::fclose(out);
  return 0;
}
