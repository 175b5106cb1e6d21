// The key-press wait through a real terminal: the program runs as the child
// of a pseudo-terminal, waits at the end of a participant file that ends
// too early, and goes on after one key (no Enter, no echo). The terminal
// must be left as it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "support/lines.h"
#include "support/posix/exec_program.h"
#include "support/run_process.h"

namespace q7r {
namespace {

using Clock = std::chrono::steady_clock;
using q7r::testing::ExecProgram;
using q7r::testing::ScratchFolder;
using q7r::testing::WithCrLf;

const std::string kCoefficients = WithCrLf(
    "Bau\n1 1 1 1 1 1 1 1\nFlug\n1 1 1 1 1 1 1 1 1 1 1 1 1\nBaufaktor\n1\nFlugfaktor\n1\n");

// A participant file that ends after its fourth build line: the label search
// of the fifth line meets the end of the file and can only be ended by a key.
const std::string kTruncatedParticipant = WithCrLf(
    "Name: Pilot Eins\nVerein: MFV\nStart-Nr: 7\nModell: Hochdecker\nKanal: 35\n"
    "Ger\x84usch: 82\n1. Baubewertung\n------\n"
    "Baupunkt 1: 7 7 8\nBaupunkt 2: 6 6 6\nBaupunkt 3: 8 8 7\nBaupunkt 4: 5 5 6\n");

// After the key the remaining build lines read as empty and the flight
// separator is not found: the file is faulty.
const std::string kBanner =
    "---------- Datenauswerteprogramm Q7R-B  V1.00 ----------\n"
    "-------------- (c) Q7R-B Entwicklerteam 2026 -----------\n";
const std::string kOutcome =
    "TEILN_01.datDateien fehlerhaft Endergebnisse im File Ergebnis.txt !\n"
    " Teilnehmer und Kanalbelegung in File TN_Liste.txt\n";

void PrepareFolder(const ScratchFolder& folder) {
  folder.Write("koeff.dat", kCoefficients);
  folder.Write("TEILN_01.dat", kTruncatedParticipant);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The program `q7r g 3` as a child process, its standard streams either a
// pseudo-terminal (the test keeps the slave side open to look at its
// settings) or, without a terminal, /dev/null in and a pipe out. Every wait
// has a time limit; a child still running at the end is killed.
class ChildRun {
 public:
  // With controlling false the terminal is the child's standard streams
  // but not its controlling terminal, as when a harness hands it a pty.
  ChildRun(const std::string& folder, bool terminal, bool controlling = true) {
    int input = -1;
    if (terminal) {
      if (openpty(&screenFd_, &slave_, nullptr, nullptr, nullptr) != 0) return;
      tcgetattr(slave_, &before_);
    } else {
      int pipeFds[2];
      if (pipe(pipeFds) != 0) return;
      screenFd_ = pipeFds[0];
      input = pipeFds[1];
    }
    child_ = fork();
    if (child_ == 0) {
      if (terminal) {
        close(screenFd_);
        if (controlling) {
          if (login_tty(slave_) != 0) _exit(127);
        } else {
          setsid();
          for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            dup2(slave_, stream);
          }
          close(slave_);
        }
      } else {
        dup2(input, STDOUT_FILENO);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        close(screenFd_);
        close(input);
      }
      ExecProgram(folder, {"g", "3"});
    }
    if (input >= 0) close(input);
  }
  ~ChildRun() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (screenFd_ >= 0) close(screenFd_);
    if (slave_ >= 0) close(slave_);
  }
  ChildRun(const ChildRun&) = delete;
  ChildRun& operator=(const ChildRun&) = delete;

  bool started() const { return child_ > 0; }
  const std::string& screen() const { return shown_; }
  const termios& before() const { return before_; }
  termios Settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  void Type(char key) const { ASSERT_EQ(write(screenFd_, &key, 1), 1); }

  // Collects the screen until it holds the text or the time is up.
  bool WaitForScreen(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (shown_.find(text) == std::string::npos) {
      if (!ReadScreen(deadline)) return false;
    }
    return true;
  }
  // Whether the child ended within the time; its wait status and the
  // processor time it used are kept.
  bool WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      rusage usage{};
      if (wait4(child_, &status_, WNOHANG, &usage) == child_) {
        exited_ = true;
        cpu_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
        // Take what is still on its way to the screen.
        while (ReadScreen(Clock::now() + std::chrono::milliseconds(50))) {
        }
        return true;
      }
      if (Clock::now() >= deadline) return false;
      ReadScreen(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
    }
  }
  int status() const { return status_; }
  std::chrono::microseconds cpu() const { return cpu_; }

 private:
  // Reads what is available before the deadline; false when nothing came.
  bool ReadScreen(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd screen{screenFd_, POLLIN, 0};
    if (poll(&screen, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) return false;
    char buffer[4096];
    const ssize_t count = read(screenFd_, buffer, sizeof buffer);
    if (count <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  int screenFd_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  int status_ = 0;
  std::chrono::microseconds cpu_{0};
  termios before_{};
  std::string shown_;
};

TEST(KeyboardPtyTest, OneKeyEndsTheWaitWithoutEchoAndTheTerminalIsRestored) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), true);
  ASSERT_TRUE(run.started());
  // The file name is on the screen while the reader waits.
  ASSERT_TRUE(run.WaitForScreen("TEILN_01.dat", std::chrono::seconds(10))) << run.screen();
  // Blocked: it does not end by itself, and shows nothing more.
  EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds(300)));
  EXPECT_EQ(run.screen(), WithCrLf(kBanner) + "TEILN_01.dat");
  // Meanwhile the terminal takes single keys without echo.
  const termios during = run.Settings();
  EXPECT_EQ(during.c_lflag & static_cast<tcflag_t>(ICANON | ECHO), 0U);
  EXPECT_NE(run.before().c_lflag & static_cast<tcflag_t>(ECHO), 0U);

  run.Type('x');
  ASSERT_TRUE(run.WaitForExit(std::chrono::seconds(10))) << run.screen();
  ASSERT_TRUE(WIFEXITED(run.status()));
  EXPECT_EQ(WEXITSTATUS(run.status()), 0);
  // It slept through the wait rather than spinning on the processor.
  EXPECT_LT(run.cpu(), std::chrono::milliseconds(100));
  // The terminal turns each LF into CR LF; the key is not echoed.
  EXPECT_EQ(run.screen(), WithCrLf(kBanner + kOutcome));
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
  EXPECT_TRUE(folder.Exists("Ergebnis.txt"));
  EXPECT_FALSE(folder.Exists("TEILN_01.out"));
}

TEST(KeyboardPtyTest, ATerminalThatIsNotTheControllingOneStillWaitsForAKey) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), true, false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForScreen("TEILN_01.dat", std::chrono::seconds(10))) << run.screen();
  EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds(300))) << run.screen();
  run.Type('k');
  ASSERT_TRUE(run.WaitForExit(std::chrono::seconds(10))) << run.screen();
  EXPECT_NE(run.screen().find("TEILN_01.datDateien fehlerhaft"), std::string::npos) << run.screen();
  EXPECT_TRUE(SameSettings(run.before(), run.Settings()));
}

TEST(KeyboardPtyTest, InterruptDuringTheWaitRestoresTheTerminal) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), true);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForScreen("TEILN_01.dat", std::chrono::seconds(10))) << run.screen();
  EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds(300)));
  run.Type('\x03');  // Ctrl-C
  ASSERT_TRUE(run.WaitForExit(std::chrono::seconds(10))) << run.screen();
  ASSERT_TRUE(WIFSIGNALED(run.status()));
  EXPECT_EQ(WTERMSIG(run.status()), SIGINT);
  EXPECT_TRUE(SameSettings(run.Settings(), run.before()));
}

TEST(KeyboardPtyTest, WithoutATerminalTheWaitEndsAtOnce) {
  ScratchFolder folder;
  PrepareFolder(folder);
  ChildRun run(folder.path(), false);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitForExit(std::chrono::seconds(5))) << run.screen();
  ASSERT_TRUE(WIFEXITED(run.status()));
  EXPECT_EQ(WEXITSTATUS(run.status()), 0);
  EXPECT_EQ(run.screen(), kBanner + kOutcome);
  EXPECT_TRUE(folder.Exists("Ergebnis.txt"));
  EXPECT_FALSE(folder.Exists("TEILN_01.out"));
}

}  // namespace
}  // namespace q7r
