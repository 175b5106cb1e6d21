// The key-press wait through a real terminal. The program runs on a
// pseudo-terminal as a shell would start it: a small job-control shell in
// the test is the session leader, the program a job of its own in the
// foreground, and the shell stops and continues it on request (fg, bg). The
// terminal belongs to the program only while it waits at the end of a
// participant file that ends too early: one key (no Enter, no echo) ends the
// wait and is taken, input typed before the wait is discarded, and the
// terminal is left as the wait found it, unless another program changed it
// meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/lines.h"
#include "support/participant_text.h"
#include "support/run_process.h"

namespace q7r {
namespace {

using Clock = std::chrono::steady_clock;
using q7r::testing::EveryMarkOne;
using q7r::testing::ScratchFolder;
using q7r::testing::WithCrLf;
using std::chrono::milliseconds;

const std::string kCoefficients = WithCrLf(
    "Bau\n1 1 1 1 1 1 1 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nBaufaktor\n1\nFlugfaktor\n1\n");

const std::string kHeader =
    "Name: Pilot Eins\nVerein: MFV\nStart-Nr: 7\nModell: Hochdecker\nKanal: 35\n"
    "Ger\x84usch: 82\n1. Baubewertung\n------\n";

// A participant file that ends after its fourth build line: the label search
// of the fifth line meets the end of the file and can only be ended by a key.
const std::string kTruncatedParticipant = WithCrLf(
    kHeader + "Baupunkt 1: 7 7 8\nBaupunkt 2: 6 6 6\nBaupunkt 3: 8 8 7\nBaupunkt 4: 5 5 6\n");

// kHeader's participant, every mark 1.
std::string CompleteParticipant() { return EveryMarkOne().Text(); }

const std::string kBanner =
    "---------- Datenauswerteprogramm Q7R-B  V1.00 ----------\n"
    "-------------- (c) Q7R-B Entwicklerteam 2026 -----------\n";
// On the terminal the wait's hint (standard error) starts on a line of its
// own after the file name.
const std::string kWaitHint =
    "\nq7r: TEILN_01.dat endet zu fr\xC3\xBCh; das Programm wartet, eine Taste setzt es fort\n";
// After the key the remaining build lines read as empty and the flight
// separator is not found: the file is faulty.
const std::string kFaultyOutcome =
    "Dateien fehlerhaft\n"
    "q7r: TEILN_01.dat ist fehlerhaft; q7r-check erkl\xC3\xA4rt, was daran falsch ist\n"
    " Endergebnisse im File Ergebnis.txt !\n"
    " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";

void PrepareFolder(const ScratchFolder& folder) {
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", kTruncatedParticipant);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool SingleKeyMode(const termios& t) {
  return (t.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
}

// Whether the process sleeps (in a system call that waits).
bool Sleeping(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

struct Options {
  bool terminal = true;
  // The terminal is the job's controlling one; without, it is only its
  // standard streams, as when a harness hands it a pty.
  bool controlling = true;
  std::vector<int> ignoredSignals;  // ignored when the program starts
  // Standard output to a pipe of one page that the test reads only when
  // asked, as into a pager; the terminal stays standard input and error.
  bool outputToPipe = false;
  // The terminal's output held before the program starts (as by a Ctrl-S),
  // so that the program stops at its first console line until released.
  bool holdOutput = false;
  std::string typedAhead;  // typed before the program starts
};

// The program `q7r g 3` on a pseudo-terminal (the test keeps the slave side
// open to look at its settings) or, without a terminal, with /dev/null in
// and a pipe out for standard output and error. Every wait has a time
// limit; whatever still runs at the end is killed.
class ChildRun {
 public:
  ChildRun(const std::string& folder, const Options& options) : options_(options) {
    if (options.terminal) {
      if (openpty(&screenFd_, &slave_, nullptr, nullptr, nullptr) != 0) return;
      termios settings{};
      tcgetattr(slave_, &settings);
      settings.c_iflag |= IXON;
      tcsetattr(slave_, TCSANOW, &settings);
      tcgetattr(slave_, &before_);
      // The terminal takes typed keys in on its own time: wait for their
      // echo, so that they are surely typed before the program starts.
      for (const char key : options.typedAhead) Type(key);
      const auto echoed = Clock::now() + milliseconds(10000);
      while (shown_.size() < options.typedAhead.size() && Clock::now() < echoed) {
        ReadScreen(echoed);
      }
      if (options.holdOutput) tcflow(slave_, TCOOFF);
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    outputFd_ = fds[0];
    const int output = fds[1];
    if (options.outputToPipe) fcntl(outputFd_, F_SETPIPE_SZ, 4096);
    int reports[2];
    int commands[2];
    if (pipe(reports) != 0 || pipe(commands) != 0) return;
    reportFd_ = reports[0];
    commandFd_ = commands[1];
    shell_ = fork();
    if (shell_ == 0) {
      close(reports[0]);
      close(commands[1]);
      close(outputFd_);
      if (!options.terminal) {
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        Exec(folder);
      }
      close(screenFd_);
      if (!options.controlling) {
        setsid();
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(slave_, stream);
        close(slave_);
        Exec(folder);
      }
      if (login_tty(slave_) != 0) _exit(127);
      Shell(folder, output, reports[1], commands[0]);
    }
    close(output);
    close(reports[1]);
    close(commands[0]);
  }
  ~ChildRun() {
    if (shell_ > 0 && !exited_) {
      if (job_ > 0) kill(-job_, SIGKILL);
      kill(shell_, SIGKILL);
    }
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    for (const int fd : {screenFd_, slave_, outputFd_, reportFd_, commandFd_}) {
      if (fd >= 0) close(fd);
    }
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  bool started() const { return shell_ > 0; }
  const std::string& screen() const { return shown_; }
  const std::string& output() const { return output_; }
  const termios& before() const { return before_; }
  termios Settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  void SetSettings(const termios& settings) { tcsetattr(slave_, TCSANOW, &settings); }
  void Type(char key) { ASSERT_EQ(write(screenFd_, &key, 1), 1); }
  // Lets the held output go on, as a Ctrl-Q does.
  void ReleaseOutput() { tcflow(slave_, TCOON); }
  // The program, once the shell has started it.
  pid_t job() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (job_ <= 0 && Clock::now() < deadline) Collect(Clock::now() + milliseconds(10));
    return job_;
  }
  // Tells the shell to continue the stopped program in the foreground or
  // in the background.
  void Continue(bool foreground) {
    const char command = foreground ? 'f' : 'b';
    ASSERT_EQ(write(commandFd_, &command, 1), 1);
  }

  // Collects what comes until the condition holds or the time is up.
  template <typename Condition>
  bool WaitFor(Condition condition, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!condition()) {
      if (Clock::now() >= deadline) return false;
      Collect(std::min(deadline, Clock::now() + milliseconds(10)));
    }
    return true;
  }
  bool WaitForScreen(const std::string& text, milliseconds limit) {
    return WaitFor([&] { return shown_.find(text) != std::string::npos; }, limit);
  }
  bool WaitForStop(milliseconds limit) {
    return WaitFor([&] { return stops_ > stopsSeen_; }, limit) && ++stopsSeen_ > 0;
  }
  // Waits until the program sleeps where the test holds it (Ctrl-S, a full
  // pipe) or where it waits for a key.
  bool WaitUntilSleeping(milliseconds limit) {
    return job() > 0 && WaitFor([&] { return Sleeping(job_); }, limit);
  }
  // Whether the program ended within the time; its wait status and the
  // processor time it used are kept.
  bool WaitForExit(milliseconds limit) {
    if (!WaitFor([&] { return exited_; }, limit)) return false;
    // Take what is still on its way to the screen.
    while (Collect(Clock::now() + milliseconds(50))) {
    }
    return true;
  }
  int status() const { return status_; }
  int stops() const { return stops_; }
  std::chrono::microseconds cpu() const { return cpu_; }
  // Reads the standard output pipe until it ends.
  void DrainOutput() {
    WaitFor([&] { return outputFd_ < 0; }, milliseconds(10000));
  }
  // What is still in the terminal's input queue, for the shell to read.
  std::string LeftForTheShell() {
    termios raw = Settings();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    SetSettings(raw);
    char buffer[64];
    const ssize_t count = read(slave_, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : std::string();
  }

 private:
  [[noreturn]] static void Exec(const std::string& folder) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    q7r::testing::ExecProgram({"g", "3"});
  }

  // The shell: starts the program as a job in the foreground, reports its
  // start ('J' and its pid), every stop ('S') and its end ('E', the wait
  // status and the processor time), and on a stop takes the terminal back
  // and continues the job as told. Like a plain shell it does not put back
  // any terminal settings of its own.
  [[noreturn]] void Shell(const std::string& folder, int output, int report, int commands) {
    signal(SIGTTOU, SIG_IGN);
    signal(SIGTSTP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpgrp());
      for (const int signal : {SIGTTOU, SIGTSTP, SIGINT}) std::signal(signal, SIG_DFL);
      for (const int signal : options_.ignoredSignals) std::signal(signal, SIG_IGN);
      if (options_.outputToPipe) dup2(output, STDOUT_FILENO);
      close(output);
      close(report);
      close(commands);
      Exec(folder);
    }
    close(output);
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    char start[1 + sizeof job];
    start[0] = 'J';
    std::memcpy(start + 1, &job, sizeof job);
    if (write(report, start, sizeof start) != static_cast<ssize_t>(sizeof start)) _exit(1);
    for (;;) {
      int status = 0;
      rusage usage{};
      if (wait4(job, &status, WUNTRACED, &usage) != job) _exit(1);
      if (WIFSTOPPED(status)) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        if (write(report, "S", 1) != 1) _exit(1);
        char command = 0;
        if (read(commands, &command, 1) != 1) _exit(1);
        if (command == 'f') tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
        continue;
      }
      const long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                            usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
      char end[1 + sizeof status + sizeof cpu];
      end[0] = 'E';
      std::memcpy(end + 1, &status, sizeof status);
      std::memcpy(end + 1 + sizeof status, &cpu, sizeof cpu);
      if (write(report, end, sizeof end) != static_cast<ssize_t>(sizeof end)) _exit(1);
      _exit(0);
    }
  }

  // Reads what is available before the deadline; false when nothing came.
  // Reads what the terminal shows, until the deadline at the latest.
  void ReadScreen(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd screen{screenFd_, POLLIN, 0};
    if (poll(&screen, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) return;
    char buffer[256];
    const ssize_t count = read(screenFd_, buffer, sizeof buffer);
    if (count > 0) shown_.append(buffer, static_cast<std::size_t>(count));
  }
  bool Collect(Clock::time_point deadline) {
    if (!options_.terminal || !options_.controlling) ReapDirectChild();
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    // The output pipe is read only when the program writes to the terminal
    // or when the test asks for it.
    const bool readOutput = outputFd_ >= 0 && (!options_.outputToPipe || draining_);
    pollfd streams[3] = {
        {screenFd_, POLLIN, 0}, {readOutput ? outputFd_ : -1, POLLIN, 0}, {reportFd_, POLLIN, 0}};
    if (poll(streams, 3, static_cast<int>(left > 0 ? left : 0)) <= 0) return false;
    bool any = false;
    char buffer[4096];
    if (streams[0].fd >= 0 && (streams[0].revents & POLLIN) != 0) {
      const ssize_t count = read(screenFd_, buffer, sizeof buffer);
      if (count > 0) shown_.append(buffer, static_cast<std::size_t>(count));
      any = any || count > 0;
    }
    if (streams[1].fd >= 0 && streams[1].revents != 0) {
      const ssize_t count = read(outputFd_, buffer, sizeof buffer);
      if (count > 0) {
        (options_.terminal ? output_ : shown_).append(buffer, static_cast<std::size_t>(count));
        any = true;
      } else {
        close(outputFd_);
        outputFd_ = -1;
      }
    }
    if (streams[2].fd >= 0 && streams[2].revents != 0) any = ReadReport() || any;
    return any;
  }

  bool ReadReport() {
    char kind = 0;
    if (read(reportFd_, &kind, 1) != 1) {
      close(reportFd_);
      reportFd_ = -1;
      return false;
    }
    if (kind == 'J') {
      ReadExactly(&job_, sizeof job_);
    } else if (kind == 'S') {
      ++stops_;
    } else if (kind == 'E') {
      long long cpu = 0;
      ReadExactly(&status_, sizeof status_);
      ReadExactly(&cpu, sizeof cpu);
      cpu_ = std::chrono::microseconds(cpu);
      exited_ = true;
    }
    return true;
  }
  void ReadExactly(void* target, std::size_t size) {
    auto* bytes = static_cast<char*>(target);
    for (std::size_t done = 0; done < size;) {
      const ssize_t count = read(reportFd_, bytes + done, size - done);
      if (count <= 0) return;
      done += static_cast<std::size_t>(count);
    }
  }
  // Without the shell the program is the test's own child.
  void ReapDirectChild() {
    if (exited_) return;
    job_ = shell_;
    rusage usage{};
    if (wait4(shell_, &status_, WNOHANG, &usage) == shell_) {
      exited_ = true;
      cpu_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
  }

 public:
  void StartDraining() { draining_ = true; }

 private:
  Options options_;
  int screenFd_ = -1;
  int slave_ = -1;
  int outputFd_ = -1;
  int reportFd_ = -1;
  int commandFd_ = -1;
  pid_t shell_ = -1;
  pid_t job_ = -1;
  bool exited_ = false;
  bool draining_ = false;
  int status_ = 0;
  int stops_ = 0;
  int stopsSeen_ = 0;
  std::chrono::microseconds cpu_{0};
  termios before_{};
  std::string shown_;
  std::string output_;
};

bool ExitedWith(const ChildRun& run, int code) {
  return WIFEXITED(run.status()) && WEXITSTATUS(run.status()) == code;
}

// Waits until the wait has set single-key mode again (after a stop) and
// sleeps for the key: a key typed earlier, while the terminal's input is
// being discarded, would be lost.
void AwaitResumedWait(ChildRun& run) {
  ASSERT_TRUE(run.WaitFor([&] { return SingleKeyMode(run.Settings()); }, milliseconds(10000)));
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
}

// Starts the run on the truncated file and waits until it waits for a key:
// the hint is written once the terminal is in single-key mode, so a sleep
// after it is the wait itself.
void StartWaiting(ChildRun& run) {
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForScreen(WithCrLf(kWaitHint), milliseconds(10000))) << run.screen();
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
}

// Starts the run on the truncated file and stops it with Ctrl-Z while it
// waits for a key.
void StopTheWait(ChildRun& run) {
  StartWaiting(run);
  run.Type('\x1A');  // Ctrl-Z
  ASSERT_TRUE(run.WaitForStop(milliseconds(10000)));
}

TEST(KeyboardPtyTest, OneKeyEndsTheWaitWithoutEchoIsTakenAndTheTerminalIsRestored) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StartWaiting(run);
  // Blocked: it does not end by itself, and shows nothing more than the
  // file name and the hint.
  EXPECT_FALSE(run.WaitForExit(milliseconds(300)));
  EXPECT_EQ(run.screen(), WithCrLf(kBanner + "TEILN_01.dat" + kWaitHint));
  // Meanwhile the terminal takes single keys without echo.
  EXPECT_TRUE(SingleKeyMode(run.Settings()));
  EXPECT_FALSE(SingleKeyMode(run.before()));

  run.Type('y');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  // It slept through the wait rather than spinning on the processor.
  EXPECT_LT(run.cpu(), milliseconds(100));
  // The terminal turns each LF into CR LF; the key is not echoed.
  EXPECT_EQ(run.screen(), WithCrLf(kBanner + "TEILN_01.dat" + kWaitHint + kFaultyOutcome));
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  // The key was taken: it does not reach the shell.
  EXPECT_EQ(run.LeftForTheShell(), "");
  EXPECT_TRUE(folder.Exists("Ergebnis.txt"));
  EXPECT_FALSE(folder.Exists("TEILN_01.out"));
}

TEST(KeyboardPtyTest, ATerminalThatIsNotTheControllingOneStillWaitsForAKey) {
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.controlling = false;
  ChildRun run(folder.path(), options);
  StartWaiting(run);
  EXPECT_FALSE(run.WaitForExit(milliseconds(300))) << run.screen();
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_NE(run.screen().find(WithCrLf(kFaultyOutcome)), std::string::npos) << run.screen();
  EXPECT_TRUE(SameSettings(run.before(), run.Settings()));
}

TEST(KeyboardPtyTest, InterruptDuringTheWaitRestoresTheTerminal) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StartWaiting(run);
  run.Type('\x03');  // Ctrl-C
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  ASSERT_TRUE(WIFSIGNALED(run.status()));
  EXPECT_EQ(WTERMSIG(run.status()), SIGINT);
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
}

TEST(KeyboardPtyTest, WithoutATerminalTheWaitEndsAtOnceWithoutAHint) {
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.terminal = false;
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForExit(milliseconds(5000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  // Standard output and error share the pipe: the error line starts a line
  // of its own, and no hint was shown for the wait.
  EXPECT_EQ(run.screen(), kBanner + "TEILN_01.dat" + kFaultyOutcome);
  EXPECT_TRUE(folder.Exists("Ergebnis.txt"));
  EXPECT_FALSE(folder.Exists("TEILN_01.out"));
}

TEST(KeyboardPtyTest, NothingChangesTheTerminalBeforeAWait) {
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.holdOutput = true;
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  // Held at its first console line, long before the reader gets to the end
  // of the file.
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
  EXPECT_EQ(run.screen(), "");
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  run.ReleaseOutput();
  ASSERT_TRUE(run.WaitForScreen(WithCrLf(kWaitHint), milliseconds(10000))) << run.screen();
  AwaitResumedWait(run);
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
}

TEST(KeyboardPtyTest, InputTypedBeforeTheWaitIsDiscarded) {
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.holdOutput = true;
  options.typedAhead = "ab";  // typed while the program still reads
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
  run.ReleaseOutput();
  ASSERT_TRUE(run.WaitForScreen(WithCrLf(kWaitHint), milliseconds(10000))) << run.screen();
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
  // The keys typed before do not end the wait.
  EXPECT_FALSE(run.WaitForExit(milliseconds(300)));
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  // The terminal echoed the keys typed before the program ran.
  EXPECT_EQ(run.screen(), "ab" + WithCrLf(kBanner + "TEILN_01.dat" + kWaitHint + kFaultyOutcome));
  EXPECT_EQ(run.LeftForTheShell(), "");
}

TEST(KeyboardPtyTest, AKeyTypedWhileTheProgramReadsChangesNothing) {
  // Files that need no wait: a key typed meanwhile is no key press, so no
  // search stops early and every participant is evaluated; the key stays
  // for the shell.
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  for (int n = 1; n <= 3; ++n)
    folder.Write("TEILN_0" + std::to_string(n) + ".dat", CompleteParticipant());
  Options options;
  options.holdOutput = true;
  options.typedAhead = "z";
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
  run.ReleaseOutput();
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 0)) << run.screen();
  EXPECT_EQ(run.screen().find("fehlerhaft"), std::string::npos) << run.screen();
  for (const char* sheet : {"TEILN_01.out", "TEILN_02.out", "TEILN_03.out"}) {
    EXPECT_TRUE(folder.Exists(sheet)) << sheet;
  }
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  EXPECT_EQ(run.LeftForTheShell(), "z");
}

TEST(KeyboardPtyTest, CtrlZRestoresTheTerminalAndFgResumesTheWait) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StopTheWait(run);
  // Stopped, the shell has the terminal as the program found it.
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  run.Continue(true);
  // In the foreground again, the wait goes on in single-key mode.
  AwaitResumedWait(run);
  EXPECT_FALSE(run.WaitForExit(milliseconds(300)));
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_EQ(run.stops(), 1);
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  EXPECT_EQ(run.LeftForTheShell(), "");
}

TEST(KeyboardPtyTest, CtrlZThenBgEndsTheWaitAsWithoutATerminal) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StopTheWait(run);
  run.Continue(false);
  // The shell's next input: the program in the background must not take it.
  // The terminal takes a typed key in on its own time; its echo shows that
  // it has arrived in the input queue.
  const auto echoes = [&run] { return std::ranges::count(run.screen(), 'q'); };
  const auto before = echoes();
  run.Type('q');
  ASSERT_TRUE(run.WaitFor([&] { return echoes() > before; }, milliseconds(10000))) << run.screen();
  // No key can come in the background: the run ends by itself, without
  // being stopped again for touching the terminal.
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_EQ(run.stops(), 1);
  // The terminal echoes the q somewhere among the program's last lines.
  bool outcomeShown = false;
  for (std::size_t at = run.screen().find('q'); at != std::string::npos && !outcomeShown;
       at = run.screen().find('q', at + 1)) {
    std::string screen = run.screen();
    screen.erase(at, 1);
    outcomeShown = screen.find(WithCrLf(kFaultyOutcome)) != std::string::npos;
  }
  EXPECT_TRUE(outcomeShown) << run.screen();
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  EXPECT_EQ(run.LeftForTheShell(), "q");
}

// A pager's mode: raw input without echo or signals, one byte at a time.
termios PagerMode(const termios& before) {
  termios mode = before;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

TEST(KeyboardPtyTest, APagerInTheSamePipelineKeepsItsMode) {
  // q7r g 3 | pager: the pager (here the test, reading the pipe) sets its
  // mode while the program runs; the program, which needs no wait, must
  // leave it.
  ScratchFolder folder;
  folder.Write("koeff.dat", kCoefficients);
  for (int n = 1; n <= 60; ++n) {
    folder.Write(std::string("TEILN_") + (n < 10 ? "0" : "") + std::to_string(n) + ".dat",
                 CompleteParticipant());
  }
  Options options;
  options.outputToPipe = true;
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  // The program fills the pipe nobody reads yet and sleeps there.
  ASSERT_TRUE(run.WaitUntilSleeping(milliseconds(10000)));
  const termios pager = PagerMode(run.before());
  run.SetSettings(pager);
  run.StartDraining();
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000)));
  run.DrainOutput();
  EXPECT_TRUE(ExitedWith(run, 0));
  EXPECT_NE(run.output().find(" Teilnehmer und Kanalbelegung"), std::string::npos);
  EXPECT_TRUE(SameSettings(run.Settings(), pager));
}

TEST(KeyboardPtyTest, WithOutputToAPipeTheWaitEndsAtOnceAndNeverTouchesTheTerminal) {
  // q7r g 3 | pager on a file that ends too early: the pager starts only
  // after the program has come to the wait. Had the wait set single-key
  // mode, the pager would take that for the terminal's own mode.
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.outputToPipe = true;
  ChildRun run(folder.path(), options);
  ASSERT_TRUE(run.started());
  // Without a key the run ends by itself, as without a terminal.
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  run.StartDraining();
  run.DrainOutput();
  EXPECT_EQ(run.output(), kBanner + "TEILN_01.dat" +
                              "Dateien fehlerhaft"
                              " Endergebnisse im File Ergebnis.txt !\n"
                              " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n");
  // No hint: nobody is waited for.
  EXPECT_EQ(run.screen().find("eine Taste"), std::string::npos) << run.screen();
}

// Each signal that would end the program, sent from outside during the
// wait (kill, a timer, a resource limit): the terminal is put back, then the
// program ends as the signal ends it.
class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, RestoresTheTerminalAndEndsAsTheSignalWould) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StartWaiting(run);
  ASSERT_TRUE(SingleKeyMode(run.Settings()));
  ASSERT_EQ(kill(run.job(), GetParam()), 0);
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  ASSERT_TRUE(WIFSIGNALED(run.status()));
  EXPECT_EQ(WTERMSIG(run.status()), GetParam());
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
}

INSTANTIATE_TEST_SUITE_P(KeyboardPtyTest, EndingSignalTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

TEST(KeyboardPtyTest, AModeSetByAnotherProgramDuringTheWaitIsKept) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), {});
  StartWaiting(run);
  termios pager = PagerMode(run.before());
  pager.c_cc[VMIN] = 2;  // not the wait's own single-key mode
  run.SetSettings(pager);
  run.Type('k');
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_TRUE(SameSettings(run.Settings(), pager));
}

TEST(KeyboardPtyTest, SignalsIgnoredAtTheStartStayIgnored) {
  // As under nohup, or after trap '' INT: a hangup or a Ctrl-C during the
  // wait does not end the run.
  ScratchFolder folder;
  PrepareFolder(folder);
  Options options;
  options.ignoredSignals = {SIGHUP, SIGINT};
  ChildRun run(folder.path(), options);
  StartWaiting(run);
  ASSERT_EQ(kill(run.job(), SIGHUP), 0);
  run.Type('\x03');  // Ctrl-C
  EXPECT_FALSE(run.WaitForExit(milliseconds(300))) << run.screen();
  EXPECT_TRUE(SingleKeyMode(run.Settings()));
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(milliseconds(10000))) << run.screen();
  EXPECT_TRUE(ExitedWith(run, 1));
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
}

}  // namespace
}  // namespace q7r
