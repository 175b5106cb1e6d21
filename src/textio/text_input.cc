#include "textio/text_input.h"

#include <algorithm>
#include <array>
#include <cstring>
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

constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0; byte <= 0x20; ++byte) table[byte] = byte != 0x1A;
  return table;
}();
bool IsSeparator(char ch) { return kSeparators[static_cast<unsigned char>(ch)]; }

// The first byte from `from` on that is a or b, or end. The block is
// searched a stretch at a time, so that the work stays in proportion to the
// bytes passed over, however rare either byte is.
const char* FindEither(const char* from, const char* end, char a, char b) {
  constexpr std::size_t kStretch = 512;
  // The pointer moves by the stretch actually searched, so it never goes
  // beyond end.
  for (const char* at = from; at < end;) {
    const std::size_t count = std::min(kStretch, static_cast<std::size_t>(end - at));
    const auto* hit = static_cast<const char*>(std::memchr(at, a, count));
    const auto* other = static_cast<const char*>(
        std::memchr(at, b, hit != nullptr ? static_cast<std::size_t>(hit - at) : count));
    if (other != nullptr) return other;
    if (hit != nullptr) return hit;
    at += count;
  }
  return end;
}

}  // namespace

InputTextFile::InputTextFile(Files& files, IoStatus& status)
    : files_(files), status_(status), buffer_(new char[kFileBlockSize + 1]) {
  SetBlock(0);
}

InputTextFile::~InputTextFile() {
  if (handle_ != kNoFile) files_.Close(handle_);
}

void InputTextFile::OpenForReading(std::string_view name) {
  if (handle_ != kNoFile) CloseTextFile();
  SetBlock(0);
  blockStart_ = tokenOffset_ = 0;
  tokenText_ = {};
  endReached_ = false;
  readFailure_ = 0;
  FileHandle handle = kNoFile;
  const int code = files_.OpenForReading(name, &handle);
  openFailure_ = code;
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
  files_.Close(handle_);
  handle_ = kNoFile;
  SetBlock(0);
  endReached_ = false;
}

bool InputTextFile::Refill() {
  // The last token keeps its bytes when the block that holds them goes.
  if (!tokenText_.empty() && tokenText_.data() != token_) {
    std::memcpy(token_, tokenText_.data(), tokenText_.size());
    tokenText_ = std::string_view(token_, tokenText_.size());
  }
  blockStart_ += filled_;
  SetBlock(0);
  if (endReached_) return false;
  std::size_t received = 0;
  const int code = files_.ReadBlock(handle_, buffer_.get(), kFileBlockSize, &received);
  if (code != 0) {
    readFailure_ = code;
    status_.Fail(code);
    return false;
  }
  if (received == 0) {
    endReached_ = true;
    return false;
  }
  SetBlock(received);
  return true;
}

std::string InputTextFile::ReadLineText(std::size_t maxLength) {
  std::string text;
  if (!CanRead()) return text;
  while (text.size() < maxLength && HasByte()) {
    const std::size_t limit = std::min(filled_, position_ + (maxLength - text.size()));
    const char* const start = buffer_.get() + position_;
    const auto end = static_cast<std::size_t>(
        FindEither(start, buffer_.get() + limit, '\r', kEndMark) - buffer_.get());
    text.append(start, end - position_);
    const bool stopped = end < limit;  // in front of a CR or an end mark
    position_ = end;
    if (stopped) break;
  }
  return text;
}

void InputTextFile::SkipToNextLine() {
  if (!CanRead()) return;
  while (HasByte()) {
    const char* const end = buffer_.get() + filled_;
    const char* at = buffer_.get() + position_;
    // Most skips start at the line end itself, right after the last number.
    const char* const found = *at == '\r' ? at : FindEither(at, end, '\r', kEndMark);
    position_ = static_cast<std::size_t>(found - buffer_.get());
    if (found == end) continue;
    if (*found == kEndMark) return;
    ++position_;
    if (HasByte() && buffer_[position_] == '\n') ++position_;
    return;
  }
}

char InputTextFile::ReadThrough(char stop) {
  if (!CanRead()) return kEndMark;
  while (HasByte()) {
    const char* const end = buffer_.get() + filled_;
    const char* const found = FindEither(buffer_.get() + position_, end, stop, kEndMark);
    position_ = static_cast<std::size_t>(found - buffer_.get());
    if (found != end) {
      ++position_;
      return *found;
    }
  }
  return kEndMark;
}

bool InputTextFile::SkipPast(char stop) {
  if (!CanRead()) return false;
  while (HasByte()) {
    const char* const start = buffer_.get() + position_;
    const auto* found = static_cast<const char*>(std::memchr(start, stop, filled_ - position_));
    if (found != nullptr) {
      position_ = static_cast<std::size_t>(found - buffer_.get()) + 1;
      return true;
    }
    position_ = filled_;
  }
  return false;
}

std::string_view InputTextFile::ReadToken(std::size_t maxLength) {
  tokenText_ = {};
  // The separators in front of the token. The mark behind the block stops
  // the scan there at the latest.
  const char* at = nullptr;
  for (;;) {
    at = buffer_.get() + position_;
    while (IsSeparator(*at)) ++at;
    position_ = static_cast<std::size_t>(at - buffer_.get());
    if (position_ < filled_) break;
    if (!Refill()) {
      tokenOffset_ = Offset();
      return {};
    }
  }
  tokenOffset_ = Offset();
  if (*at == kEndMark) return {};
  // The token itself. One that lies whole in the block is looked at where it
  // stands; one that a block edge cuts is collected.
  std::size_t length = 0;
  for (;;) {
    char* const start = buffer_.get() + position_;
    char* const limit = start + std::min(filled_ - position_, maxLength - length);
    // A mark at the limit stops the scan there; the byte it covers is put
    // back at once.
    const char covered = *limit;
    *limit = kEndMark;
    at = start;
    while (!EndsToken(*at)) ++at;
    *limit = covered;
    const auto taken = static_cast<std::size_t>(at - start);
    position_ += taken;
    const bool complete = at < limit || length + taken == maxLength;
    if (complete && length == 0) {
      tokenText_ = std::string_view(start, taken);
      return tokenText_;
    }
    std::memcpy(token_ + length, start, taken);
    length += taken;
    if (complete || !HasByte()) {
      tokenText_ = std::string_view(token_, length);
      return tokenText_;
    }
  }
}

std::int32_t InputTextFile::ReadIntegerValue() {
  if (!CanRead()) return 0;
  const std::string_view token = ReadToken(kIntegerTokenLimit);
  if (token.empty()) return 0;
  const std::optional<std::int32_t> value = ParseIntegerToken(token);
  if (!value) {
    status_.Fail(io_code::kInvalidNumber);
    return 0;
  }
  return *value;
}

bool InputTextFile::ReadPlainDecimal(Extended* value) {
  const char* at = buffer_.get() + position_;
  while (IsSeparator(*at)) ++at;
  position_ = static_cast<std::size_t>(at - buffer_.get());
  const char* const start = at;
  std::uint64_t digits = 0;  // wraps only where count is too large anyway
  int count = 0;
  int fractionDigits = 0;
  bool point = false;
  for (;; ++at) {
    const char ch = *at;
    if (ch >= '0' && ch <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(ch - '0');
      ++count;
      if (point) ++fractionDigits;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // The token must end in the block (the mark behind it does not count), be
  // no longer than a token may be, and have few enough digits.
  const auto length = static_cast<std::size_t>(at - start);
  if (length == 0 || !EndsToken(*at) || at == buffer_.get() + filled_ || length > kRealTokenLimit ||
      count > kPlainDigitLimit) {
    return false;
  }
  tokenOffset_ = Offset();
  tokenText_ = std::string_view(start, length);
  position_ += length;
  *value = PlainDecimalValue(digits, fractionDigits);
  return true;
}

Extended InputTextFile::ReadScoreValue() {
  if (!CanRead()) return Extended();
  Extended plain;
  if (ReadPlainDecimal(&plain)) return plain;
  const std::string_view token = ReadToken(kRealTokenLimit);
  if (token.empty()) return Extended();
  const std::optional<Extended> value = ParseRealToken(token);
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
