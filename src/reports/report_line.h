// ReportLine: one line of a report or of the console, built in place in one
// buffer, every field written straight into it, and handed to its writer as
// one text. A line longer than the buffer is handed over in parts, with the
// same bytes.
#ifndef Q7R_REPORTS_REPORT_LINE_H_
#define Q7R_REPORTS_REPORT_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numeric/extended.h"
#include "numeric/score.h"
#include "reports/fields.h"
#include "reports/score_field.h"
#include "textio/text_output.h"

namespace q7r {

class ReportLine {
 public:
  explicit ReportLine(TextWriter& out) : out_(out) {}
  ReportLine(const ReportLine&) = delete;
  ReportLine& operator=(const ReportLine&) = delete;

  ReportLine& Text(std::string_view text);
  ReportLine& Blanks(std::size_t count);
  ReportLine& RightAligned(std::string_view text, int width);
  ReportLine& Padded(std::string_view text, int n);
  ReportLine& Integer(std::int32_t value, int width) {
    end_ = PutIntegerField(Room(NumberFieldRoom(width)), value, width);
    return *this;
  }
  ReportLine& Number(Extended value, int width, int decimals) {
    end_ = PutScoreField(Room(NumberFieldRoom(width)), value, width, decimals);
    return *this;
  }
  ReportLine& Number(Score value, int width, int decimals) {
    return Number(value.Load(), width, decimals);
  }
  // A field of at most room bytes that put writes at the place it is given,
  // giving the end of what it wrote.
  template <typename Put>
  ReportLine& Field(std::size_t room, Put put) {
    end_ = put(Room(room));
    return *this;
  }

  // Hands the text built so far to the writer and starts anew.
  void Write();
  // Write, then the line end.
  void End() {
    Write();
    out_.WriteLineEnd();
  }

 private:
  // The place for count more bytes (at most kCapacity); what the buffer
  // holds is handed over first when they would not fit.
  char* Room(std::size_t count) {
    if (static_cast<std::size_t>(text_ + kCapacity - end_) < count) Write();
    return end_;
  }

  static constexpr std::size_t kCapacity = 512;
  TextWriter& out_;
  char text_[kCapacity];
  char* end_ = text_;
};

}  // namespace q7r

#endif  // Q7R_REPORTS_REPORT_LINE_H_
