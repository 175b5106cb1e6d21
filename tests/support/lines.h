// Report texts as lines and back, for tests that compare line by line.
#ifndef Q7R_TESTS_SUPPORT_LINES_H_
#define Q7R_TESTS_SUPPORT_LINES_H_

#include <string>
#include <vector>

namespace q7r::testing {

// The lines of a text with CR LF line ends, without them. A last line that
// has no CR LF comes with "<no line end>" appended, so that a comparison
// shows it.
std::vector<std::string> Lines(const std::string& text);

// Text with CR LF line ends from lines given with LF.
std::string WithCrLf(const std::string& text);

// The lines, each followed by the line end.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n");

}  // namespace q7r::testing

#endif  // Q7R_TESTS_SUPPORT_LINES_H_
