// The platform on POSIX systems: files in the working directory, standard
// output as the console, standard error for the lines beside it, the local
// clock, and standard input as the keyboard.
#ifndef Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <sys/stat.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace q7r {

class PosixPlatform : public Platform {
 public:
  // Makes sure that a closed pipe on the console cannot end the run and
  // that no file of the run gets the number of a closed standard stream.
  // The terminal is not touched here: it belongs to the run only while a
  // key wait lasts.
  PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;
  ~PosixPlatform() override = default;

  void SetInputNames(std::vector<std::string> names) override;
  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  std::string DescribeFailure(int code) override;
  std::string InputFileName(std::string_view name) override;
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int RemoveFile(std::string_view name) override;
  void WriteConsoleText(std::string_view text) override;
  void WriteErrorLine(std::string_view line) override;
  int WriteStandardOutput(std::string_view bytes) override;
  int EnterFolder(std::string_view path) override;
  int CreateFolder(std::string_view name) override;
  LocalTime Now() override;
  void WaitForKey(std::string_view hint) override;
  int FlushFile(FileHandle handle) override;
  int FlushFolder() override;
  int CopyPermissions(std::string_view from, std::string_view to) override;
  bool IsSymbolicLink(std::string_view name) override;
  int FileSize(FileHandle handle, std::uint64_t* size) override;
  bool IsMissingFile(int code) override;
  // The names in the working directory: a failure where it cannot be listed
  // (a folder that is searchable but not readable). Tests replace it.
  int ListFolder(std::vector<std::string>* names) override;

 private:
  std::string FindIgnoringCase(std::string_view name);
  // Whether the object opened under a report name is one of the input
  // files.
  bool IsInputFile(const struct stat& object);
  void AddInputFile(const struct stat& file);
  // Whether the name is an input name in any letter case.
  bool IsInputName(std::string_view name);
  void FindInputFiles();

  // A report opened over an existing file: how long the old content was
  // and how much of it the new one has covered so far.
  struct Overwritten {
    int fd;
    off_t oldSize;
    off_t written;
  };
  Overwritten* FindOverwritten(int fd);

  std::vector<std::string> inputNames_;
  // The input names with their ASCII letters in lower case, made when first
  // needed.
  std::unordered_set<std::string> foldedInputNames_;
  // The device and inode of every input file found or opened, in order.
  std::vector<std::pair<dev_t, ino_t>> inputFiles_;
  bool inputFilesFound_ = false;
  bool consoleMidLine_ = false;  // the console's last text did not end a line
  // The last report name was found taken, as in a folder of an earlier run.
  bool reportsExist_ = false;
  std::vector<Overwritten> overwritten_;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
