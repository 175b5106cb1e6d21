// A platform for a program that evaluates the competition without anybody
// at the keyboard and without showing the run's console text: the files and
// the clock are those of the system, the console text is dropped, and no key
// can ever come, so a key-press wait of the participant reader ends at once,
// as in a run of q7r whose standard input is not a terminal.
#ifndef Q7R_APP_UNATTENDED_PLATFORM_H_
#define Q7R_APP_UNATTENDED_PLATFORM_H_

#include "platform/platform.h"

namespace q7r {

class UnattendedPlatform : public Platform {
 public:
  explicit UnattendedPlatform(Platform& system) : system_(system) {}

  int OpenForReading(std::string_view name, FileHandle* handle) override {
    return system_.OpenForReading(name, handle);
  }
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override {
    return system_.ReadBlock(handle, buffer, capacity, received);
  }
  int CreateForWriting(std::string_view name, FileHandle* handle) override {
    return system_.CreateForWriting(name, handle);
  }
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override {
    return system_.WriteBlock(handle, data, size, written);
  }
  int Close(FileHandle handle) override { return system_.Close(handle); }
  void WriteConsoleText(std::string_view /*text*/) override {}
  LocalTime Now() override { return system_.Now(); }
  // Where the reader would wait, the wait ends as if a key had been pressed
  // just then; where it only looks, no key is there.
  bool KeyPressed(bool mayBlock) override { return mayBlock; }

 private:
  Platform& system_;
};

}  // namespace q7r

#endif  // Q7R_APP_UNATTENDED_PLATFORM_H_
