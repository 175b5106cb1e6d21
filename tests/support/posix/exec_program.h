// The last step of starting the program in a child process, shared by the
// launcher (support/posix/run_process.cc) and the tests that run it on a
// pseudo-terminal: into the folder, then the program with the arguments.
#ifndef Q7R_TESTS_SUPPORT_POSIX_EXEC_PROGRAM_H_
#define Q7R_TESTS_SUPPORT_POSIX_EXEC_PROGRAM_H_

#include <string>
#include <vector>

namespace q7r::testing {

// Never returns: the child becomes the program, or ends with status 127.
[[noreturn]] void ExecProgram(const std::string& binary, const std::string& folder,
                              std::vector<std::string> arguments);

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_POSIX_EXEC_PROGRAM_H_
