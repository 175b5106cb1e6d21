/*
 * Holds a file's bytes unchanged and works out from them what a message needs: line and column,
 * the text of a line, the kinds of line end. At places a Finding through PositionOf, while Whole
 * puts 0 for line and column when the finding belongs to no one place. ReadWholeFile fetches bytes
 * from the platform under a size limit, and TooLargeText words the refusal.
 */
#include "check/source_file.h"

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
    // A length of 0 is taken as one character of one byte, so the loop still moves on over bytes
    // that are not UTF-8.
    at += n > 0 ? n : 1;
    ++position.column;
  }
  return position;
}

// The view points into bytes_, so it must not outlive this object. An offset on a line end gives
// the line it closes: offset 2 of "ab\ncd" gives "ab".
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

int ReadWholeFile(Files& files, std::string_view name, std::string* bytes,
                  std::uint64_t* tooLarge) {
  bytes->clear();
  *tooLarge = 0;
  FileHandle handle = kNoFile;
  // Nothing is open yet, so there is no handle to close on this return.
  if (const int code = files.OpenForReading(name, &handle); code != 0) return code;
  // A size the platform cannot tell is left to the reading.
  std::uint64_t size = 0;
  if (files.FileSize(handle, &size) != 0) size = kUnknownSize;
  if (size != kUnknownSize && size > kLargestInputFile) *tooLarge = size;
  int code = 0;
  std::string block(kFileBlockSize, '\0');
  // The size may have been unknown or may grow: the reading stops at the
  // limit all the same.
  while (code == 0 && *tooLarge == 0) {
    std::size_t received = 0;
    code = files.ReadBlock(handle, block.data(), block.size(), &received);
    if (code != 0 || received == 0) break;
    bytes->append(block.data(), received);
    if (bytes->size() > kLargestInputFile) *tooLarge = size;
  }
  files.Close(handle);
  // A caller gets the whole file or nothing, even when blocks were read before the failure.
  if (*tooLarge != 0 || code != 0) bytes->clear();
  return code;
}

std::string TooLargeText(std::uint64_t size) {
  const std::string bytes =
      size == kUnknownSize ? "mehr als " + std::to_string(kLargestInputFile) : std::to_string(size);
  return "die Datei ist mit " + bytes +
         " Bytes viel zu groß für eine Wettbewerbsdatei (eine Teilnehmerdatei hat wenige KiB, "
         "q7r-check liest höchstens " +
         std::to_string(kLargestInputFile) +
         " Bytes): wohl eine falsche Datei unter diesem Namen; bitte durch die richtige ersetzen";
}

}  // namespace q7r
