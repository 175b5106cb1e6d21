#include "textio/text_input.h"

#include <algorithm>
#include <optional>

#include "numeric/number_token.h"

namespace q7r {

namespace {

constexpr std::size_t kIntegerTokenLimit = 32;
constexpr std::size_t kRealTokenLimit = 64;
static_assert(kIntegerTokenLimit <= kRealTokenLimit &&
              kRealTokenLimit <= InputTextFile::kTokenCapacity);

// Any byte from 0x00 to 0x20 ends a token; all of them but the end mark are
// separators that may stand between numbers.
bool EndsToken(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

}  // namespace

InputTextFile::InputTextFile(Platform& platform, IoStatus& status)
    : platform_(platform), status_(status), buffer_(new char[kFileBlockSize]) {}

InputTextFile::~InputTextFile() {
  if (handle_ != kNoFile) platform_.Close(handle_);
}

void InputTextFile::OpenForReading(std::string_view name) {
  if (handle_ != kNoFile) CloseTextFile();
  position_ = filled_ = 0;
  blockStart_ = tokenOffset_ = 0;
  tokenLength_ = 0;
  endReached_ = false;
  FileHandle handle = kNoFile;
  const int code = platform_.OpenForReading(name, &handle);
  if (code != 0) {
    status_.Fail(code);
    return;
  }
  handle_ = handle;
}

void InputTextFile::CloseTextFile() {
  if (handle_ == kNoFile) {
    status_.Fail(io_code::kNotOpen);
    return;
  }
  const int code = platform_.Close(handle_);
  handle_ = kNoFile;
  position_ = filled_ = 0;
  endReached_ = false;
  if (code != 0) status_.Fail(code);
}

bool InputTextFile::Refill() {
  blockStart_ += filled_;
  position_ = filled_ = 0;
  if (endReached_) return false;
  std::size_t received = 0;
  const int code = platform_.ReadBlock(handle_, buffer_.get(), kFileBlockSize, &received);
  if (code != 0) {
    status_.Fail(code);
    return false;
  }
  if (received == 0) {
    endReached_ = true;
    return false;
  }
  filled_ = received;
  return true;
}

std::string InputTextFile::ReadLineText(std::size_t maxLength) {
  std::string text;
  if (!CanRead()) return text;
  while (text.size() < maxLength && HasByte()) {
    const std::size_t limit = std::min(filled_, position_ + (maxLength - text.size()));
    std::size_t end = position_;
    while (end < limit && buffer_[end] != '\r' && buffer_[end] != kEndMark) ++end;
    text.append(&buffer_[position_], end - position_);
    const bool stopped = end < limit;  // in front of a CR or an end mark
    position_ = end;
    if (stopped) break;
  }
  return text;
}

void InputTextFile::SkipToNextLine() {
  if (!CanRead()) return;
  while (HasByte()) {
    const char ch = buffer_[position_];
    if (ch == kEndMark) return;
    ++position_;
    if (ch == '\r') {
      if (HasByte() && buffer_[position_] == '\n') ++position_;
      return;
    }
  }
}

std::size_t InputTextFile::ReadToken(std::size_t maxLength) {
  tokenLength_ = 0;
  for (;;) {
    if (!HasByte() || buffer_[position_] == kEndMark) {
      tokenOffset_ = Offset();
      return 0;
    }
    if (!EndsToken(buffer_[position_])) break;
    ++position_;
  }
  tokenOffset_ = Offset();
  std::size_t length = 0;
  while (length < maxLength && HasByte() && !EndsToken(buffer_[position_])) {
    token_[length++] = buffer_[position_++];
  }
  tokenLength_ = length;
  return length;
}

std::int32_t InputTextFile::ReadIntegerValue() {
  if (!CanRead()) return 0;
  const std::size_t length = ReadToken(kIntegerTokenLimit);
  if (length == 0) return 0;
  const std::optional<std::int32_t> value = ParseIntegerToken(std::string_view(token_, length));
  if (!value) {
    status_.Fail(io_code::kInvalidNumber);
    return 0;
  }
  return *value;
}

Extended InputTextFile::ReadScoreValue() {
  if (!CanRead()) return Extended();
  const std::size_t length = ReadToken(kRealTokenLimit);
  if (length == 0) return Extended();
  const std::optional<Extended> value = ParseRealToken(std::string_view(token_, length));
  if (!value) {
    status_.Fail(io_code::kInvalidNumber);
    return Extended();
  }
  return *value;
}

}  // namespace q7r

namespace q7r {

Score InputTextFile::ReadScore() {
  const std::optional<Score> stored = Score::Store(ReadScoreValue());
  if (!stored) {
    status_.Fail(io_code::kInvalidNumber);
    return Score();
  }
  return *stored;
}

}  // namespace q7r
