// A competition file's bytes as the checker holds them beside the reader:
// turns the reader's byte offsets into the line and column an editor shows.
#ifndef Q7R_CHECK_SOURCE_FILE_H_
#define Q7R_CHECK_SOURCE_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/finding.h"
#include "platform/files.h"

namespace q7r {

struct SourcePosition {
  int line = 1;
  int column = 1;
};

class SourceFile {
 public:
  SourceFile(std::string name, std::string bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& name() const { return name_; }
  std::string_view bytes() const { return bytes_; }

  // Lines end at CR LF, CR or LF, as an editor shows them; a column counts
  // characters, a UTF-8 sequence as one. An offset at or past the end gives
  // the position right after the last byte.
  SourcePosition PositionOf(std::uint64_t offset) const;
  // The bytes of the line in which offset stands, without its line end.
  std::string_view LineAt(std::uint64_t offset) const;
  // Whether the file has a CR; where its first LF that does not follow a
  // CR stands.
  bool HasCr() const;
  std::optional<std::size_t> FirstLoneLf() const;

  Finding At(std::uint64_t offset, Severity severity, std::string text) const;
  Finding Whole(Severity severity, std::string text) const;

 private:
  std::string name_;
  std::string bytes_;
};

// Reads a whole file through the platform: 0, or the failure's code.
int ReadWholeFile(Files& files, std::string_view name, std::string* bytes);

// A failure code of the platform in words, for a message.
std::string FailureReason(int code);

}  // namespace q7r

#endif  // Q7R_CHECK_SOURCE_FILE_H_
