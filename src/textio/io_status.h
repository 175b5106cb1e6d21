// IoStatus: the one failure status shared by every file step of the run.
// A failure stays pending until a caller tests it; while it is pending every
// read and write does nothing.
#ifndef Q7R_TEXTIO_IO_STATUS_H_
#define Q7R_TEXTIO_IO_STATUS_H_

#include <cstdint>

namespace q7r {

namespace io_code {
constexpr std::uint16_t kDiskFull = 101;          // fewer bytes written than asked
constexpr std::uint16_t kNotOpen = 103;           // a file that is not open was closed
constexpr std::uint16_t kNotOpenForInput = 104;   // read from a file not open for reading
constexpr std::uint16_t kNotOpenForOutput = 105;  // written to a file not open for writing
constexpr std::uint16_t kInvalidNumber = 106;     // a number token of no valid form
}  // namespace io_code

class IoStatus {
 public:
  bool Pending() const { return code_ != 0; }
  // The pending code without taking it (0 when none is pending).
  std::uint16_t PendingCode() const { return code_; }
  // Records a failure; it replaces whatever was pending. Operating system
  // codes are kept as 16 bits and never become 0.
  void Fail(int code) {
    const auto low = static_cast<std::uint16_t>(code);
    code_ = low != 0 ? low : io_code::kDiskFull;
  }
  // Testing the status takes the failure: gives the pending code (0 when
  // none is pending) and clears it.
  std::uint16_t TakeFailure() {
    const std::uint16_t code = code_;
    code_ = 0;
    return code;
  }
  // Takes the failure as TakeFailure does; whether there was one.
  bool FailureTaken() { return TakeFailure() != 0; }

 private:
  std::uint16_t code_ = 0;
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_IO_STATUS_H_
