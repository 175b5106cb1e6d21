// The files as the checker hands them to the readers: those of the real
// platform for reading only, so the checker never writes, whatever the
// readers do.
#ifndef Q7R_CHECK_READ_ONLY_FILES_H_
#define Q7R_CHECK_READ_ONLY_FILES_H_

#include <string>
#include <vector>

#include "platform/files.h"

namespace q7r {

class ReadOnlyFiles final : public Files {
 public:
  explicit ReadOnlyFiles(Files& files) : files_(files) {}

  void SetInputNames(std::vector<std::string> /*names*/) override {}
  int OpenForReading(std::string_view name, FileHandle* handle) override {
    return files_.OpenForReading(name, handle);
  }
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override {
    return files_.ReadBlock(handle, buffer, capacity, received);
  }
  int Close(FileHandle handle) override { return files_.Close(handle); }
  int FileSize(FileHandle handle, std::uint64_t* size) override {
    return files_.FileSize(handle, size);
  }
  std::string DescribeFailure(int code) override { return files_.DescribeFailure(code); }
  bool IsMissingFile(int code) override { return files_.IsMissingFile(code); }

  int CreateForWriting(std::string_view /*name*/, FileHandle* /*handle*/) override {
    return kRefused;
  }
  int WriteBlock(FileHandle /*handle*/, const char* /*data*/, std::size_t /*size*/,
                 std::size_t* written) override {
    *written = 0;
    return kRefused;
  }

 private:
  // Any nonzero code will do: the readers never write.
  static constexpr int kRefused = 30;
  Files& files_;
};

}  // namespace q7r

#endif  // Q7R_CHECK_READ_ONLY_FILES_H_
