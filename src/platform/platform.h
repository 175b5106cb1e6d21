// The seam to the operating system: files in the working directory, the
// console, the clock and the keyboard. Nothing else in the program calls the
// operating system, so tests can replace all of it (and fail any step).
#ifndef Q7R_PLATFORM_PLATFORM_H_
#define Q7R_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace q7r {

// An open file as the platform names it (a descriptor, a handle); kNoFile
// stands for none.
enum class FileHandle : std::intptr_t {};
constexpr FileHandle kNoFile = FileHandle{-1};

// Files are read and written in blocks of this size.
constexpr std::size_t kFileBlockSize = std::size_t{64} * 1024;

struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Every file operation returns 0 on success or a nonzero failure code.
class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing file for reading. An input name is found without
  // regard to ASCII letter case when the exact name does not exist; a
  // directory cannot be opened.
  virtual int OpenForReading(std::string_view name, FileHandle* handle) = 0;
  // Reads up to capacity bytes; *received is 0 at the end of the file.
  virtual int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                        std::size_t* received) = 0;
  // Creates the file under exactly this name, or empties it if it exists.
  virtual int CreateForWriting(std::string_view name, FileHandle* handle) = 0;
  // Writes the bytes; *written below size without a failure code means the
  // disk is full.
  virtual int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                         std::size_t* written) = 0;
  virtual int Close(FileHandle handle) = 0;

  // Shows UTF-8 text on the console. A console that cannot be written loses
  // the text; that is no failure of the run.
  virtual void WriteConsoleText(std::string_view text) = 0;

  virtual LocalTime Now() = 0;

  // Whether a key press is waiting, without taking it. With mayBlock the call
  // waits until a key comes; where no key can ever come it returns true at
  // once, as if one had been pressed just then.
  virtual bool KeyPressed(bool mayBlock) = 0;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_PLATFORM_H_
