// The platform on POSIX systems: files in the working directory, standard
// output as the console, the local clock, and standard input as the keyboard.
#ifndef Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <cstdint>

#include "platform/platform.h"

namespace q7r {

class PosixPlatform : public Platform {
 public:
  // Puts a terminal on standard input into single-key mode without echo;
  // the destructor, and a terminating signal, restore it as it was found.
  PosixPlatform();
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  std::string InputFileName(std::string_view name) override;
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int RemoveFile(std::string_view name) override;
  void WriteConsoleText(std::string_view text) override;
  LocalTime Now() override;
  bool KeyPressed(bool mayBlock) override;

 private:
  bool keyboardIsTerminal_ = false;
  std::int64_t lastLookNanoseconds_ = 0;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
