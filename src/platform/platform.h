// The seam to the operating system: files in the working directory, the
// console, the clock and the keyboard. Nothing else in the program calls the
// operating system, so tests can replace all of it (and fail any step).
#ifndef Q7R_PLATFORM_PLATFORM_H_
#define Q7R_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  // Names the files the run reads (koeff.dat, every participant file,
  // q7r_info.txt), as OpenForReading is given them. CreateForWriting never
  // empties or writes one of them, whatever name or link leads to it.
  virtual void SetInputNames(std::vector<std::string> names) = 0;

  // Opens an existing file for reading. An input name is found without
  // regard to ASCII letter case when the exact name does not exist; only an
  // ordinary file can be opened, and opening never blocks.
  virtual int OpenForReading(std::string_view name, FileHandle* handle) = 0;
  // Reads up to capacity bytes; *received is 0 at the end of the file.
  virtual int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                        std::size_t* received) = 0;
  // Creates the file under exactly this name, or empties it if it exists.
  // Only an ordinary file is created or emptied: a name that is a directory,
  // a named pipe or a device, a symbolic link whose target does not exist,
  // an existing name that is one of the input names of SetInputNames in any
  // letter case, or a name that leads to a file the run reads (as a
  // symbolic or hard link, or as the input itself) fails with a failure
  // code and leaves what stands there untouched; whether a name leads to
  // an input never depends on listing the folder. A symbolic link to any
  // other ordinary file is written through. Never blocks.
  virtual int CreateForWriting(std::string_view name, FileHandle* handle) = 0;
  // Writes the bytes; *written below size without a failure code means the
  // disk is full.
  virtual int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                         std::size_t* written) = 0;
  virtual int Close(FileHandle handle) = 0;
  // The reason of a failure code that the file operations gave, in German,
  // for the user ("Zugriff verweigert").
  virtual std::string DescribeFailure(int code) = 0;

  // For the files' conversion by the checker, which keeps each original:
  // the name under which OpenForReading finds an input file (the exact name,
  // else the one matching without regard to case), empty when none is there;
  virtual std::string InputFileName(std::string_view name) = 0;
  // creates an ordinary file that does not exist yet, failing when anything
  // (a file, a link, a directory) is there under the name;
  virtual int CreateNewForWriting(std::string_view name, FileHandle* handle) = 0;
  // gives a file another name, replacing a file of the new name at once;
  virtual int RenameFile(std::string_view from, std::string_view to) = 0;
  virtual int RemoveFile(std::string_view name) = 0;

  // Shows UTF-8 text on the console. A console that cannot be written loses
  // the text; that is no failure of the run. A console that cannot take the
  // text at once is waited for.
  virtual void WriteConsoleText(std::string_view text) = 0;
  // Writes one UTF-8 line (the line end is added) on the error stream, apart
  // from the console. Lost like console text when it cannot be written.
  virtual void WriteErrorLine(std::string_view line) = 0;

  virtual LocalTime Now() = 0;

  // Waits until a key is pressed on the keyboard and takes that key, without
  // showing it; the keyboard is left as it was found when the wait ends.
  // Where no key can come (there is no keyboard, or the run goes on in the
  // background) it returns at once: that counts as a key pressed then. The
  // hint line goes to the error stream while a person is waited for.
  virtual void WaitForKey(std::string_view hint) = 0;

  // Whether a failure code of OpenForReading means that there is no file
  // under the name (in any letter case), rather than a file that exists but
  // cannot be opened. Only a platform that never looks for files (the
  // readers' platforms that hand on another one's files) may leave it so.
  virtual bool IsMissingFile(int /*code*/) { return false; }
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_PLATFORM_H_
