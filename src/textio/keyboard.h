// The keyboard as the participant reader sees it: whether a key has been
// pressed, looked at only where the reader could wait for one.
#ifndef Q7R_TEXTIO_KEYBOARD_H_
#define Q7R_TEXTIO_KEYBOARD_H_

#include "platform/platform.h"
#include "textio/console.h"

namespace q7r {

// KeyWaiting: true once a key has been pressed, for the rest of the run,
// since the key is never taken from the keyboard.
class Keyboard {
 public:
  Keyboard(Platform& platform, Console& console) : platform_(platform), console_(console) {}

  // With mayBlock the caller can make no further progress without a key, so
  // the console is brought up to date and the call waits for one.
  bool KeyWaiting(bool mayBlock) {
    if (pressed_) return true;
    if (mayBlock) console_.Flush();
    pressed_ = platform_.KeyPressed(mayBlock);
    return pressed_;
  }

 private:
  Platform& platform_;
  Console& console_;
  bool pressed_ = false;
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_KEYBOARD_H_
