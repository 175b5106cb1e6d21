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
#include "platform/files.h"
#include "textio/io_status.h"

namespace q7r {

constexpr char kEndMark = '\x1A';

class InputTextFile {
 public:
  // The longest number token that is read as one (a real's limit).
  static constexpr std::size_t kTokenCapacity = 64;

  InputTextFile(Files& files, IoStatus& status);
  ~InputTextFile();
  InputTextFile(const InputTextFile&) = delete;
  InputTextFile& operator=(const InputTextFile&) = delete;

  // Opens the existing file; a file still open is closed first. Carried out
  // even while a failure is pending; its own failure replaces that one.
  void OpenForReading(std::string_view name);
  // Closing a file that is not open records 103. A failing close of the
  // platform is not recorded: everything was read before it, so what was
  // read stands.
  void CloseTextFile();

  // The platform's failure code of the last opening, 0 when it succeeded.
  int OpenFailure() const { return openFailure_; }
  // The platform's failure code when a read of the file failed since it
  // was opened, else 0; it stays after the close, up to the next opening.
  // After a failed read the file gives no byte any more: every later read
  // records the failure again, so that nothing is ever read from a place
  // that the lost bytes would have shifted.
  int ReadFailure() const { return readFailure_; }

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
  // Reads on as ReadCharacter would, up to and including the first byte
  // that is stop or 0x1A, and gives that byte; 0x1A when the file ends (or
  // a failure comes) first.
  char ReadThrough(char stop);
  // Reads on up to and including the first byte that is stop, passing over
  // every other byte, 0x1A too; false when the file ends (or a failure
  // comes) first.
  bool SkipPast(char stop);
  // The next number token, 0 when the file ends before one.
  std::int32_t ReadIntegerValue();
  Extended ReadScoreValue();
  // ReadScoreValue stored as a Score. A number too large for a Score is an
  // invalid number: it stores 0 and records 106, like a token of no valid form.
  Score ReadScore();

  // The bytes of the block not yet taken, for a reader that looks at them
  // in place; the next block is read when none are left. Empty at the end
  // of the file and wherever ReadCharacter would give 0x1A for a failure,
  // which is then recorded as ReadCharacter records it.
  std::string_view Buffered() {
    if (!CanRead() || !HasByte()) return {};
    return std::string_view(buffer_.get() + position_, filled_ - position_);
  }
  // Takes count of those bytes, as that many ReadCharacter calls would.
  void Consume(std::size_t count) { position_ += count; }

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
  Token LastToken() const { return Token{tokenOffset_, tokenText_}; }

 private:
  bool CanRead() {
    if (status_.Pending()) return false;
    if (handle_ == kNoFile) {
      status_.Fail(io_code::kNotOpenForInput);
      return false;
    }
    if (readFailure_ != 0) {
      status_.Fail(readFailure_);
      return false;
    }
    return true;
  }
  // Reads the next block; false at the end of the file or on a failure.
  bool Refill();
  // The block now holds count bytes, read from its start on. An end mark
  // stands behind them, which is not part of the file: scans stop there
  // without a test of the position at every byte.
  void SetBlock(std::size_t count) {
    position_ = 0;
    filled_ = count;
    buffer_[count] = kEndMark;
  }
  // Whether a byte is there to look at, reading a block if needed.
  bool HasByte() { return position_ < filled_ || Refill(); }
  // Skips separators and takes the next token of at most maxLength bytes,
  // empty when the file ends (or 0x1A comes) first. The token is looked at
  // where it stands in the block, or collected in token_ where a block edge
  // cuts it; it stays the last token (tokenText_).
  std::string_view ReadToken(std::size_t maxLength);
  // The common mark, a plain decimal (PlainDecimalValue) standing whole in
  // the block, read in one pass over its bytes; false for any other token,
  // of which only the separators in front have then been passed over.
  bool ReadPlainDecimal(Extended* value);

  Files& files_;
  IoStatus& status_;
  FileHandle handle_ = kNoFile;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool endReached_ = false;
  int openFailure_ = 0;
  int readFailure_ = 0;
  std::uint64_t blockStart_ = 0;  // offset of the buffer's first byte
  std::uint64_t tokenOffset_ = 0;
  // The last token's bytes: in the block, or in token_ (where Refill puts
  // them before the block is overwritten).
  std::string_view tokenText_;
  char token_[kTokenCapacity] = {};
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_TEXT_INPUT_H_
