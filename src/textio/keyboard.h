// The keyboard as the participant reader sees it: whether a key has been
// pressed, asked only where the reader could wait for one.
#ifndef Q7R_TEXTIO_KEYBOARD_H_
#define Q7R_TEXTIO_KEYBOARD_H_

#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "textio/console.h"

namespace q7r {

// KeyWaiting: true once a key has been pressed, for the rest of the run.
// Keys count only while the reader waits for one: a key typed while the
// program reads is no press, so it cannot cut a later file short.
class Keyboard {
 public:
  Keyboard(Terminal& terminal, Console& console) : terminal_(terminal), console_(console) {}

  // The file the reader is reading, named in the hint while it waits.
  void SetFileBeingRead(std::string_view name) { fileName_.assign(name); }

  // With mayBlock the caller can make no further progress without a key, so
  // the console is brought up to date and the call waits for one.
  bool KeyWaiting(bool mayBlock) {
    if (pressed_ || !mayBlock) return pressed_;
    console_.Flush();
    terminal_.WaitForKey("q7r: " + fileName_ +
                         " endet zu fr\xC3\xBCh; das Programm wartet, eine Taste setzt es fort");
    pressed_ = true;
    return true;
  }

 private:
  Terminal& terminal_;
  Console& console_;
  std::string fileName_;
  bool pressed_ = false;
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_KEYBOARD_H_
