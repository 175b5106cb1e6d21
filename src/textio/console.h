// The console: collects the run's code page 437 text, shows it as UTF-8 and
// hands it to the screen at every line end and before every key-press wait,
// so that a run makes no system call per character.
#ifndef Q7R_TEXTIO_CONSOLE_H_
#define Q7R_TEXTIO_CONSOLE_H_

#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace q7r {

// The UTF-8 form of one code page 437 byte; bytes below 0x80 stay as they are.
std::string_view Cp437ToUtf8(unsigned char byte);

class Console {
 public:
  explicit Console(Terminal& terminal) : terminal_(terminal) {}
  ~Console() { Flush(); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view cp437);
  void LineEnd();  // a single LF on the screen
  void Flush();
  // One line on the error stream (UTF-8, without its line end), shown after
  // the console text written before it.
  void ErrorLine(std::string_view utf8);

 private:
  Terminal& terminal_;
  std::string pending_;
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_CONSOLE_H_
