// Runs build/q7r as a process in a scratch folder, for the tests that check
// a whole run through the real operating system. The system's own parts
// are in posix/ and windows/, one of them built for the target.
#ifndef Q7R_TESTS_SUPPORT_RUN_PROCESS_H_
#define Q7R_TESTS_SUPPORT_RUN_PROCESS_H_

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "support/lines.h"

namespace q7r::testing {

// A fresh folder below the system's temporary folder, removed with its
// content when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // Every entry's name, in byte order.
  std::vector<std::string> Names() const;
  // name -> content of every regular file.
  std::map<std::string, std::string> Contents() const;
  // Copies every regular file of a source folder in.
  void CopyFrom(const std::string& folder) const;

 private:
  std::string path_;
};

// Where the program's standard streams lead. Every system has the
// defaults; the others are for the POSIX tests.
enum class StandardInput {
  kDevNull,  // an empty input, as for a run in the background
  kClosed,   // no standard input at all
};
enum class StandardOutput {
  kPipe,             // read by the test, which gets the text
  kPipeClosedEarly,  // a pipe that nobody reads: every write meets a closed pipe
  kSlowPipe,         // a non-blocking pipe of one page, read only after a pause
  kFullDevice,       // a device on which every write fails as on a full disk
  kClosed,           // no standard output at all
};
struct Streams {
  StandardInput input = StandardInput::kDevNull;
  StandardOutput output = StandardOutput::kPipe;
};

struct ProcessResult {
  int exitStatus = -1;    // -1 when the process did not exit normally
  int signal = 0;         // the signal that ended it, if one did
  bool timedOut = false;  // it was still running after 30 seconds and was killed
  std::string output;     // everything written to standard output, with a read pipe
  std::string errors;     // everything written to standard error
};

// Runs q7r with these arguments in the folder, as a shell would start it
// (SIGPIPE not ignored), with standard input and output as given and
// standard error collected apart, and waits for it; a run still going
// after 30 seconds is killed and reported with exitStatus -1.
ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                         Streams streams = {});
// The same for another program of the project, such as q7r-check.
ProcessResult RunProgramFile(const std::string& binary, const std::string& folder,
                             const std::vector<std::string>& arguments, Streams streams = {});

// Replaces the calling process, a child made for a test, by the program
// with these arguments; exits with status 127 when that fails. In a cross
// build the program is started through the emulator the build runs its
// tests with, since this machine cannot execute it directly.
// The same for another program of the project. POSIX systems only.
[[noreturn]] void ExecProgram(const std::vector<std::string>& arguments);
[[noreturn]] void ExecProgramFile(const std::string& binary,
                                  const std::vector<std::string>& arguments);

// The words that start a program of the project: a cross build's emulator
// first (none in a native build), then the program. For a tool of this
// machine that starts the program in turn, such as strace or setpriv.
std::vector<std::string> ProgramWords(const std::string& binary);

// Runs a program of this machine itself, never through a cross build's
// emulator, as RunProgramFile runs one of the project's. POSIX systems only.
ProcessResult RunTool(const std::string& tool, const std::string& folder,
                      const std::vector<std::string>& arguments, Streams streams = {});

// The console text of a run whose standard output is redirected, from the
// text given with LF line ends: the same on POSIX, with CR LF on Windows.
std::string RedirectedConsole(const std::string& text);

// The local date and time of a moment, as the program's clock shows it.
std::tm LocalTimeOf(std::time_t moment);

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_RUN_PROCESS_H_
