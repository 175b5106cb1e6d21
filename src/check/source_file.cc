#include "check/source_file.h"

#include <cerrno>

#include "check/legacy_text.h"

namespace q7r {

SourcePosition SourceFile::PositionOf(std::uint64_t offset) const {
  const std::size_t end = offset < bytes_.size() ? static_cast<std::size_t>(offset) : bytes_.size();
  SourcePosition position;
  for (std::size_t at = 0; at < end;) {
    const char ch = bytes_[at];
    if (ch == '\r' || ch == '\n') {
      ++position.line;
      position.column = 1;
      at += ch == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n' ? 2U : 1U;
      continue;
    }
    const std::size_t n =
        static_cast<unsigned char>(ch) >= 0x80 ? Utf8SequenceLength(bytes_, at) : 0;
    at += n > 0 ? n : 1;
    ++position.column;
  }
  return position;
}

std::string_view SourceFile::LineAt(std::uint64_t offset) const {
  const std::string_view all(bytes_);
  std::size_t at = offset < all.size() ? static_cast<std::size_t>(offset) : all.size();
  std::size_t start = at;
  while (start > 0 && all[start - 1] != '\r' && all[start - 1] != '\n') --start;
  while (at < all.size() && all[at] != '\r' && all[at] != '\n') ++at;
  return all.substr(start, at - start);
}

bool SourceFile::HasCr() const { return bytes_.find('\r') != std::string::npos; }

std::optional<std::size_t> SourceFile::FirstLoneLf() const {
  for (std::size_t at = bytes_.find('\n'); at != std::string::npos;
       at = bytes_.find('\n', at + 1)) {
    if (at == 0 || bytes_[at - 1] != '\r') return at;
  }
  return std::nullopt;
}

Finding SourceFile::At(std::uint64_t offset, Severity severity, std::string text) const {
  const SourcePosition position = PositionOf(offset);
  return Finding{name_, position.line, position.column, severity, std::move(text)};
}

Finding SourceFile::Whole(Severity severity, std::string text) const {
  return Finding{name_, 0, 0, severity, std::move(text)};
}

int ReadWholeFile(Files& files, std::string_view name, std::string* bytes) {
  bytes->clear();
  FileHandle handle = kNoFile;
  if (const int code = files.OpenForReading(name, &handle); code != 0) return code;
  std::string block(kFileBlockSize, '\0');
  int code = 0;
  for (;;) {
    std::size_t received = 0;
    code = files.ReadBlock(handle, block.data(), block.size(), &received);
    if (code != 0 || received == 0) break;
    bytes->append(block.data(), received);
  }
  files.Close(handle);
  return code;
}

std::string FailureReason(int code) {
  switch (code) {
    case ENOENT:
      return "die Datei gibt es nicht";
    case EACCES:
    case EPERM:
      return "keine Berechtigung zum Lesen";
    case EISDIR:
      return "das ist ein Ordner, keine Datei";
    case EINVAL:
      return "das ist keine gewöhnliche Datei (eine Pipe oder ein Gerät)";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers";
    default:
      return "Systemfehler " + std::to_string(code);
  }
}

}  // namespace q7r
