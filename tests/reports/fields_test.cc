#include "reports/fields.h"

#include <gtest/gtest.h>

namespace q7r {
namespace {

// The fields as texts of their own, written as the reports write them.
template <typename Put>
std::string Written(std::size_t room, Put put) {
  std::string field(room, '?');
  field.resize(static_cast<std::size_t>(put(field.data()) - field.data()));
  return field;
}
std::string PaddedText(std::string_view text, int n) {
  return Written(n > 0 ? static_cast<std::size_t>(n) : 0U,
                 [&](char* out) { return PutPaddedText(out, text, n); });
}
std::string CentredTitleLine(std::string_view title) {
  return Written(kHeaderLineLimit, [&](char* out) { return PutCentredTitleLine(out, title); });
}
std::string DateTimeLine(std::string_view dateLabel, const RunClock& clock) {
  return Written(kHeaderLineLimit,
                 [&](char* out) { return PutDateTimeLine(out, dateLabel, clock); });
}

TEST(FieldsTest, IntegerField) {
  EXPECT_EQ(IntegerField(-5, 3), " -5");
  EXPECT_EQ(IntegerField(1234, 2), "1234");
  EXPECT_EQ(IntegerField(0, 3), "  0");
  EXPECT_EQ(IntegerField(7, 0), "7");
  EXPECT_EQ(IntegerField(-2147483647 - 1, 1), "-2147483648");
}

TEST(FieldsTest, IntegerFieldOfFiveAndMoreDigits) {
  // The digits are counted and written four and two at a time: values at
  // and around each step, and zeros inside, where a slip shows.
  struct Case {
    std::int32_t value;
    int width;
    const char* text;
  } cases[] = {
      {9999, 4, "9999"},
      {10000, 3, "10000"},
      {10000, 7, "  10000"},
      {-10000, 7, " -10000"},
      {99999, 5, "99999"},
      {100000, 1, "100000"},
      {1000001, 9, "  1000001"},
      {10000000, 2, "10000000"},
      {99999999, 8, "99999999"},
      {100009999, 1, "100009999"},
      {100009999, 12, "   100009999"},
      {-100009999, 11, " -100009999"},
      {2147483647, 1, "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IntegerField(c.value, c.width), c.text);
    // The form that writes into the line gives the same bytes and its end.
    char line[NumberFieldRoom(12)] = {};
    const char* const end = PutIntegerField(line, c.value, c.width);
    EXPECT_EQ(std::string(line, static_cast<std::size_t>(end - line)), c.text);
  }
}

TEST(FieldsTest, PaddedTextCutsFillsAndBlanksNulls) {
  EXPECT_EQ(PaddedText("abc", 5), "abc  ");
  EXPECT_EQ(PaddedText("abcdef", 4), "abcd");
  EXPECT_EQ(PaddedText("", 3), "   ");
  EXPECT_EQ(PaddedText(std::string_view("a\0b", 3), 4), "a b ");
}

TEST(FieldsTest, CentredTitleLine) {
  struct Case {
    std::size_t length;
    std::size_t blanks;
  } cases[] = {{0, 37}, {1, 37}, {2, 36}, {27, 24}, {50, 12}, {73, 1},
               {74, 0}, {75, 0}, {76, 0}, {77, 0},  {80, 0}};
  for (const Case& c : cases) {
    const std::string title(c.length, 'T');
    EXPECT_EQ(CentredTitleLine(title), std::string(c.blanks, ' ') + title) << c.length;
  }
  // A code 0 shortens the counted length, and the line is then cut to 80.
  const std::string withNull = std::string("ab") + '\0' + std::string(77, 'x');
  const std::string line = CentredTitleLine(withNull);
  EXPECT_EQ(line.size(), 80U);
  EXPECT_EQ(line, std::string(36, ' ') + withNull.substr(0, 44));
}

TEST(FieldsTest, DateTimeLine) {
  const RunClock clock{2000, 3, 5, 14, 5, 9};
  EXPECT_EQ(DateTimeLine("Datum ", clock), " Datum   5. 3.2000  14: 5: 9 Uhr");
  EXPECT_EQ(DateTimeLine("", clock), "   5. 3.2000  14: 5: 9 Uhr");
  const RunClock late{2026, 12, 22, 23, 59, 58};
  EXPECT_EQ(DateTimeLine("am", late), " am 22.12.2026  23:59:58 Uhr");
  // With a label of more than 54 characters the end of the line is lost.
  const std::string label(60, 'L');
  EXPECT_EQ(DateTimeLine(label, clock), (" " + label + "  5. 3.2000  14: 5: 9 Uhr").substr(0, 80));
}

}  // namespace
}  // namespace q7r
