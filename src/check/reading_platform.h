// The platform as the checker hands it to the readers: the files of the
// real platform for reading only, no console, and a keyboard on which no key
// can ever come, so that a search which would wait ends at once, as in a run
// whose standard input is not a terminal. The checker thus never writes and
// never waits, whatever the readers do.
#ifndef Q7R_CHECK_READING_PLATFORM_H_
#define Q7R_CHECK_READING_PLATFORM_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace q7r {

class ReadingPlatform final : public Platform {
 public:
  explicit ReadingPlatform(Platform& files) : files_(files) {}

  void SetInputNames(std::vector<std::string> /*names*/) override {}
  int OpenForReading(std::string_view name, FileHandle* handle) override {
    return files_.OpenForReading(name, handle);
  }
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override {
    return files_.ReadBlock(handle, buffer, capacity, received);
  }
  int Close(FileHandle handle) override { return files_.Close(handle); }
  std::string InputFileName(std::string_view name) override { return files_.InputFileName(name); }

  int CreateForWriting(std::string_view /*name*/, FileHandle* /*handle*/) override {
    return kRefused;
  }
  int WriteBlock(FileHandle /*handle*/, const char* /*data*/, std::size_t /*size*/,
                 std::size_t* written) override {
    *written = 0;
    return kRefused;
  }
  int CreateNewForWriting(std::string_view /*name*/, FileHandle* /*handle*/) override {
    return kRefused;
  }
  int RenameFile(std::string_view /*from*/, std::string_view /*to*/) override { return kRefused; }
  int RemoveFile(std::string_view /*name*/) override { return kRefused; }

  std::string DescribeFailure(int code) override { return files_.DescribeFailure(code); }

  void WriteConsoleText(std::string_view /*text*/) override {}
  void WriteErrorLine(std::string_view /*line*/) override {}
  LocalTime Now() override { return LocalTime{}; }
  // The wait ends at once, as if a key had been pressed just then.
  void WaitForKey(std::string_view /*hint*/) override {}
  int ListFolder(std::vector<std::string>* names) override { return files_.ListFolder(names); }

  int FlushFile(FileHandle /*handle*/) override { return kRefused; }
  int FlushFolder() override { return kRefused; }
  int CopyPermissions(std::string_view /*from*/, std::string_view /*to*/) override {
    return kRefused;
  }
  bool IsSymbolicLink(std::string_view name) override { return files_.IsSymbolicLink(name); }
  int FileSize(FileHandle handle, std::uint64_t* size) override {
    return files_.FileSize(handle, size);
  }

 private:
  // Any nonzero code will do: the readers never write.
  static constexpr int kRefused = 30;
  Platform& files_;
};

}  // namespace q7r

#endif  // Q7R_CHECK_READING_PLATFORM_H_
