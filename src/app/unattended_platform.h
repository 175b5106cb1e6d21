// A platform for a program that evaluates the competition without anybody
// at the keyboard and without showing the run's console text: the files and
// the clock are those of the system, the console text is dropped, and no key
// can ever come, so a key-press wait of the participant reader ends at once,
// as in a run of q7r whose standard input is not a terminal.
#ifndef Q7R_APP_UNATTENDED_PLATFORM_H_
#define Q7R_APP_UNATTENDED_PLATFORM_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace q7r {

class UnattendedPlatform : public Platform {
 public:
  explicit UnattendedPlatform(Platform& system) : system_(system) {}

  void SetInputNames(std::vector<std::string> names) override {
    system_.SetInputNames(std::move(names));
  }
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
  std::string InputFileName(std::string_view name) override { return system_.InputFileName(name); }
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override {
    return system_.CreateNewForWriting(name, handle);
  }
  int RenameFile(std::string_view from, std::string_view to) override {
    return system_.RenameFile(from, to);
  }
  int RemoveFile(std::string_view name) override { return system_.RemoveFile(name); }
  std::string DescribeFailure(int code) override { return system_.DescribeFailure(code); }
  void WriteConsoleText(std::string_view /*text*/) override {}
  void WriteErrorLine(std::string_view line) override { system_.WriteErrorLine(line); }
  LocalTime Now() override { return system_.Now(); }
  // The wait ends at once, as if a key had been pressed just then.
  void WaitForKey(std::string_view /*hint*/) override {}
  bool IsMissingFile(int code) override { return system_.IsMissingFile(code); }

 private:
  Platform& system_;
};

}  // namespace q7r

#endif  // Q7R_APP_UNATTENDED_PLATFORM_H_
