// The platform on Windows: files in the working directory opened in binary
// mode, the console through the Unicode console interface (or UTF-8 with
// CR LF where standard output is redirected), the local clock, and the
// console's input buffer as the keyboard.
#ifndef Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
#define Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace q7r {

class WindowsPlatform : public Platform {
 public:
  // Takes the standard handles as they are when the object is made.
  WindowsPlatform();

  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  void WriteConsoleText(std::string_view text) override;
  LocalTime Now() override;
  bool KeyPressed(bool mayBlock) override;

 private:
  // A standard handle, and whether it is a console (rather than a file, a
  // pipe or the NUL device).
  struct Stream {
    void* handle = nullptr;
    bool console = false;
  };

  static Stream Standard(unsigned long which);
  // Writes UTF-8 text to a stream: as UTF-16 to a console, otherwise as
  // UTF-8 with every LF turned into CR LF, as Windows programs expect.
  static void WriteText(const Stream& stream, std::string_view text);

  Stream output_;
  Stream input_;
  std::int64_t lastLookMicroseconds_ = 0;
};

// UTF-8 as UTF-16, for the console and for file names; a byte that starts
// no valid sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace q7r

#endif  // Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
