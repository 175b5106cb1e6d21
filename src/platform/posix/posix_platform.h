// The platform on POSIX systems: files in the working directory, standard
// output as the console, standard error for the lines beside it, the local
// clock, and standard input as the keyboard.
#ifndef Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
#define Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_

#include <sys/stat.h>

#include <string>
#include <unordered_map>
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
  // (a folder that is searchable but not readable).
  int ListFolder(std::vector<std::string>* names) override;

  // An entry of the working directory as a listing tells it: its kind
  // (DT_REG, DT_DIR, DT_LNK, ..., DT_UNKNOWN where the file system does not
  // say) and its inode number.
  struct ListedFile {
    unsigned char kind;
    ino_t inode;
  };
  // The entries of the working directory by name, "." and ".." left out.
  using FolderListing = std::unordered_map<std::string, ListedFile>;

 protected:
  // Lists the working directory and gives the device it lies on: 0, or the
  // failure's code (a folder that is searchable but not readable), the
  // listing then empty. Tests replace it.
  virtual int ListEntries(FolderListing* entries, dev_t* device);

 private:
  std::string FindIgnoringCase(std::string_view name);
  // Whether the run's look at the folder is at hand: taken when first asked
  // for during a run; never outside a run or where the folder cannot be
  // listed.
  bool RunView();
  // Whether the name is one of the folder's own and the run's look at hand.
  bool InRunView(std::string_view name);
  // The entry of exactly this name in the run's look, null when it has
  // none.
  const ListedFile* Listed(const std::string& name);
  // The entry that OpenForReading reads for an input name (the exact name,
  // else the first in byte order that matches without regard to case), and
  // in *found its name; null when there is none.
  const ListedFile* ListedInput(std::string_view name, std::string* found);
  // Whether the object opened under a report name is one of the input
  // files.
  bool IsInputFile(dev_t device, ino_t inode);
  void AddInputFile(dev_t device, ino_t inode);
  // Whether the name is an input name in any letter case.
  bool IsInputName(std::string_view name);
  void FindInputFiles();
  // The steps of CreateForWriting.
  int CreateOrCheck(const std::string& path, FileHandle* handle);
  int CheckTakenName(const std::string& path, FileHandle* handle, const struct stat* existing);
  int OpenOverExisting(const std::string& path, FileHandle* handle);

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

  // One listing serves a run: whether an input is there and an ordinary
  // file, which file it is, and whether a report name is free, an earlier
  // report or something else. The file system's own answer is asked for
  // only where the listing cannot tell (a link, a kind not given).
  enum class ViewState { kOutsideARun, kToTake, kTaken, kUnavailable };
  ViewState viewState_ = ViewState::kOutsideARun;
  FolderListing view_;
  dev_t viewDevice_ = 0;
};

}  // namespace q7r

#endif  // Q7R_PLATFORM_POSIX_POSIX_PLATFORM_H_
