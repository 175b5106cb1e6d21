// The console, the error stream beside it and the keyboard.
#ifndef Q7R_PLATFORM_TERMINAL_H_
#define Q7R_PLATFORM_TERMINAL_H_

#include <string_view>

namespace q7r {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows UTF-8 text on the console. A console that cannot be written loses
  // the text; that is no failure of the run. A console that cannot take the
  // text at once is waited for.
  virtual void WriteConsoleText(std::string_view text) = 0;
  // Writes one UTF-8 line (the line end is added) on the error stream, apart
  // from the console. Lost like console text when it cannot be written.
  virtual void WriteErrorLine(std::string_view line) = 0;
  // Writes a program's product (an export asked for on standard output)
  // byte for byte, no line end translated on any system, waiting for a
  // stream that cannot take it at once. 0, or a failure code that the
  // files' DescribeFailure names; a reader that has gone is such a failure
  // and never ends the program.
  virtual int WriteStandardOutput(std::string_view bytes) = 0;

  // Waits until a key is pressed on the keyboard and takes that key, without
  // showing it; the keyboard is left as it was found when the wait ends.
  // Where no key can come (there is no keyboard, or the run goes on in the
  // background) it returns at once: that counts as a key pressed then. The
  // hint line goes to the error stream while a person is waited for.
  virtual void WaitForKey(std::string_view hint) = 0;
};

// A terminal with nobody at it, for a program that evaluates or checks the
// competition without showing the run's console text: the text is dropped
// and no key can ever come, so a key-press wait of the participant reader
// ends at once, as in a run whose standard input is not a terminal.
class UnattendedTerminal final : public Terminal {
 public:
  void WriteConsoleText(std::string_view /*text*/) override {}
  void WriteErrorLine(std::string_view /*line*/) override {}
  int WriteStandardOutput(std::string_view /*bytes*/) override { return 0; }
  // The wait ends at once, as if a key had been pressed just then.
  void WaitForKey(std::string_view /*hint*/) override {}
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_TERMINAL_H_
