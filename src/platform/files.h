// The files of the working directory as the readers and report writers use
// them: open, read, create, write, close, each failure a nonzero code.
#ifndef Q7R_PLATFORM_FILES_H_
#define Q7R_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q7r {

// An open file as the platform names it (a descriptor, a handle); kNoFile
// stands for none.
enum class FileHandle : std::intptr_t {};
constexpr FileHandle kNoFile = FileHandle{-1};

// Files are read and written in blocks of this size.
constexpr std::size_t kFileBlockSize = std::size_t{64} * 1024;

// The failure code of a write that the disk took only in part (the disk is
// full), for the callers that turn a short write into a code; every
// platform's DescribeFailure names it. No system gives it as its own code.
constexpr int kShortWrite = -1;

// Every file operation returns 0 on success or a nonzero failure code.
class Files {
 public:
  virtual ~Files() = default;

  // Names the files the run reads (koeff.dat, every participant file,
  // q7r_info.txt), as OpenForReading is given them. CreateForWriting never
  // empties or writes one of them, whatever name or link leads to it.
  //
  // A run lasts from naming its inputs to naming none (an empty list). For
  // that time the folder is taken to change only through the run itself: a
  // platform may answer its opens and creates from one look at the folder,
  // taken when the run first needs it, instead of looking at every file
  // again. Outside a run every call looks at the folder as it is.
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
  // The size in bytes of an open file.
  virtual int FileSize(FileHandle handle, std::uint64_t* size) = 0;
  // The reason of a failure code that the file operations gave, in German,
  // for the user ("Zugriff verweigert").
  virtual std::string DescribeFailure(int code) = 0;
  // Whether a failure code of OpenForReading means that there is no file
  // under the name (in any letter case), rather than a file that exists but
  // cannot be opened.
  virtual bool IsMissingFile(int code) = 0;
};

// A run's inputs named for as long as it lives, and none once it goes,
// on whichever path the run ends.
class RunInputs {
 public:
  RunInputs(Files& files, std::vector<std::string> names) : files_(files) {
    files_.SetInputNames(std::move(names));
  }
  ~RunInputs() { files_.SetInputNames({}); }
  RunInputs(const RunInputs&) = delete;
  RunInputs& operator=(const RunInputs&) = delete;

 private:
  Files& files_;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_FILES_H_
