#include "reports/report_line.h"

#include <gtest/gtest.h>

#include <string>

#include "numeric/number_token.h"
#include "textio/io_status.h"

namespace q7r {
namespace {

// A writer that keeps every text it is handed, and marks the line ends.
class Collector : public TextWriter {
 public:
  Collector() : TextWriter(status_) {}
  std::string text;
  int writes = 0;

 private:
  bool Writable() override { return true; }
  void Put(std::string_view bytes) override {
    text.append(bytes);
    ++writes;
  }
  void PutLineEnd() override { text += '|'; }

  IoStatus status_;
};

Extended Real(const char* token) { return *ParseRealToken(token); }

TEST(ReportLineTest, FieldsStandInPlaceAndTheLineIsHandedOverOnce) {
  Collector out;
  ReportLine line(out);
  line.Integer(3, 3).Text(".").Integer(-12, 4).Text(" ").Padded(std::string_view("ab\0c", 4), 6);
  line.RightAligned("Start", 8).Number(Real("7.5"), 6, 1).Number(Real("2.5"), 11, 0);
  line.Blanks(2).Number(Real("-0.03125"), 8, 1).End();
  line.Text("next").End();
  EXPECT_EQ(out.text, "  3. -12 ab c     Start   7.5          3      -0.0|next|");
  EXPECT_EQ(out.writes, 2);
}

// A line longer than the buffer is handed over in parts with the same bytes,
// whatever field meets the buffer's end.
TEST(ReportLineTest, ALineLongerThanTheBufferKeepsEveryByte) {
  const std::string label(300, 'L');
  const std::string name(700, 'N');
  Collector out;
  ReportLine line(out);
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    line.Text(label).Number(Real("1234.5"), 15, 1).Padded(name, 650).Integer(65535, 9);
    line.Blanks(600).RightAligned("x", 520);
    expected += label + ScoreField(Real("1234.5"), 15, 1) + name.substr(0, 650) +
                IntegerField(65535, 9) + std::string(600, ' ') + std::string(519, ' ') + "x";
  }
  line.End();
  EXPECT_EQ(out.text, expected + "|");
  EXPECT_GT(out.writes, 1);
}

}  // namespace
}  // namespace q7r
