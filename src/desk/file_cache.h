// The files of the folder as one reading of them: each file is read from
// the folder once, whole, the first time anybody opens it, and every later
// opening is served from those bytes. The checker and the evaluation each
// read every participant file; through the cache the folder is read once
// for both, and the desk keeps exactly the bytes they judged. Writing is
// refused: the cache stands for the folder as it was read.
#ifndef Q7R_DESK_FILE_CACHE_H_
#define Q7R_DESK_FILE_CACHE_H_

#include <map>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace q7r::desk {

class FileCache final : public Platform {
 public:
  explicit FileCache(Platform& folder) : folder_(folder) {}
  // Defined in one place: an implicit destructor of a class with several
  // bases has its thunks made in every file that uses it, which the MinGW
  // linker refuses after link-time optimisation.
  ~FileCache() override;
  FileCache(const FileCache&) = delete;
  FileCache& operator=(const FileCache&) = delete;
  FileCache(FileCache&&) = delete;
  FileCache& operator=(FileCache&&) = delete;

  // The bytes of a file under its name in the folder, read now if nobody has
  // yet; nothing when there is no such file (or it cannot be read).
  std::optional<std::string> Bytes(const std::string& name);
  // Serves the name from these bytes instead of the folder: nothing stands
  // for a file that is not there.
  void Put(const std::string& name, std::optional<std::string> bytes);

  void SetInputNames(std::vector<std::string> names) override;
  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  int FileSize(FileHandle handle, std::uint64_t* size) override;
  std::string DescribeFailure(int code) override;
  bool IsMissingFile(int code) override;

  int EnterFolder(std::string_view path) override;
  int CreateFolder(std::string_view name) override;
  std::string InputFileName(std::string_view name) override;
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int RemoveFile(std::string_view name) override;
  int FlushFile(FileHandle handle) override;
  int FlushFolder() override;
  int CopyPermissions(std::string_view from, std::string_view to) override;
  bool IsSymbolicLink(std::string_view name) override { return folder_.IsSymbolicLink(name); }
  int ListFolder(std::vector<std::string>* names) override { return folder_.ListFolder(names); }

  void WriteConsoleText(std::string_view /*text*/) override {}
  void WriteErrorLine(std::string_view /*line*/) override {}
  int WriteStandardOutput(std::string_view /*bytes*/) override;
  void WaitForKey(std::string_view /*hint*/) override {}
  LocalTime Now() override { return folder_.Now(); }

 private:
  struct Entry {
    int failure = 0;  // the folder's code when the file could not be opened or read
    std::uint64_t size = 0;
    // Empty for a file larger than any input may be: its size is all that
    // the readers need to refuse it.
    std::string bytes;
  };
  const Entry& Read(const std::string& name);

  Platform& folder_;
  std::map<std::string, Entry> files_;  // by the name asked for
  std::map<std::string, bool> put_;     // the names Put serves: whether the file is there
  struct Open {
    const Entry* entry = nullptr;
    std::size_t position = 0;
  };
  std::map<std::intptr_t, Open> open_;
  std::intptr_t nextHandle_ = 1;
};

}  // namespace q7r::desk

#endif  // Q7R_DESK_FILE_CACHE_H_
