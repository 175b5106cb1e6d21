// TextInput: sequential reading of the input text files with the common
// byte rules of every input file:
//  - CR ends a line; an LF belongs to the line end only directly after a CR;
//  - the end mark 0x1A ends lines and numbers for good (only ReadCharacter
//    moves past it);
//  - separators are the bytes 0x00 to 0x20 except 0x1A.
// No operation reports a failure itself: each records it in the shared
// IoStatus and, while a failure is pending, does nothing at all.
#ifndef Q7R_TEXTIO_TEXT_INPUT_H_
#define Q7R_TEXTIO_TEXT_INPUT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/score.h"
#include "platform/platform.h"
#include "textio/io_status.h"

namespace q7r {

constexpr char kEndMark = '\x1A';

class InputTextFile {
 public:
  // The longest number token that is read as one (a real's limit).
  static constexpr std::size_t kTokenCapacity = 64;

  InputTextFile(Platform& platform, IoStatus& status);
  ~InputTextFile();
  InputTextFile(const InputTextFile&) = delete;
  InputTextFile& operator=(const InputTextFile&) = delete;

  // Opens the existing file; a file still open is closed first. Carried out
  // even while a failure is pending; its own failure replaces that one.
  void OpenForReading(std::string_view name);
  // Closing a file that is not open records 103.
  void CloseTextFile();

  // One byte as stored; 0x1A at the end of the file.
  char ReadCharacter() {
    if (!CanRead()) return kEndMark;
    if (position_ == filled_ && !Refill()) return kEndMark;
    return buffer_[position_++];
  }
  // Up to maxLength bytes, stopping in front of a CR or 0x1A.
  std::string ReadLineText(std::size_t maxLength);
  // Past the next CR (and an LF right after it); stops in front of 0x1A.
  void SkipToNextLine();
  // The next number token, 0 when the file ends before one.
  std::int32_t ReadIntegerValue();
  Extended ReadScoreValue();
  // ReadScoreValue stored as a Score. A number too large for a Score is an
  // invalid number: it stores 0 and records 106, like a token of no valid form.
  Score ReadScore();

  // Whether every byte of the file has been delivered and the end was met:
  // reading on can bring nothing new.
  bool AtPhysicalEnd() const { return endReached_ && position_ == filled_; }

  // The read position as a byte offset from the start of the file.
  std::uint64_t Offset() const { return blockStart_ + position_; }

  // The last number token taken: where it began and its bytes as read (at
  // most the token limit). An empty text means that the file or an end mark
  // came first; the offset is then where reading stood.
  struct Token {
    std::uint64_t offset = 0;
    std::string_view text;
  };
  Token LastToken() const { return Token{tokenOffset_, std::string_view(token_, tokenLength_)}; }

 private:
  bool CanRead() {
    if (status_.Pending()) return false;
    if (handle_ == kNoFile) {
      status_.Fail(io_code::kNotOpenForInput);
      return false;
    }
    return true;
  }
  // Reads the next block; false at the end of the file or on a failure.
  bool Refill();
  // Whether a byte is there to look at, reading a block if needed.
  bool HasByte() { return position_ < filled_ || Refill(); }
  // Skips separators and takes the next token of at most maxLength bytes
  // into token_; gives its length, 0 when the file ends (or 0x1A comes) first.
  std::size_t ReadToken(std::size_t maxLength);

  Platform& platform_;
  IoStatus& status_;
  FileHandle handle_ = kNoFile;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool endReached_ = false;
  std::uint64_t blockStart_ = 0;  // offset of the buffer's first byte
  std::uint64_t tokenOffset_ = 0;
  std::size_t tokenLength_ = 0;
  char token_[kTokenCapacity] = {};
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_TEXT_INPUT_H_
