#include "input/coefficient_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/extended_values.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

// A value as the tables write it: an integer, or a decimal text ("1.5").
struct Value {
  Value() = default;                  // 0
  Value(int integer) : x(integer) {}  // NOLINT(google-explicit-constructor): table entries
  Value(const char* decimal)
      : x(testing::Nearest(decimal)) {}  // NOLINT(google-explicit-constructor)
  explicit Value(Extended value) : x(value) {}
  Extended x;
  friend bool operator==(const Value& a, const Value& b) { return a.x == b.x; }
};
void PrintTo(const Value& value, std::ostream* out) { PrintTo(value.x, out); }

// A value no reading produces: a field that still holds it was not written.
constexpr int kUntouched = 99;

// The 23 values in the order of the file: build coefficients 1..8, flight
// coefficients 1..13, build factor, flight factor.
using Values = std::array<Value, 23>;

// All untouched.
Values Untouched() {
  return {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
          kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
          kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched,
          kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
}

Values Flatten(const CoefficientSet& set) {
  Values values = Untouched();
  std::size_t k = 0;
  for (int i = 1; i <= kBuildItems; ++i) values[k++] = Value(set.buildCoefficients[i].Load());
  for (int i = 1; i <= kFlightItems; ++i) values[k++] = Value(set.flightCoefficients[i].Load());
  values[k++] = Value(set.buildFactor.Load());
  values[k] = Value(set.flightFactor.Load());
  return values;
}

// Builds the expected values from a list; the rest are untouched.
Values Expect(std::vector<Value> leading) {
  Values values = Untouched();
  for (std::size_t k = 0; k < leading.size(); ++k) values[k] = leading[k];
  return values;
}

std::string Join(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// The layout of the nine-line example, with a different value for every
// field so that each number is seen to land in its own place.
std::vector<std::string> DistinctLines() {
  return {
      "Baukoeffizienten",
      "1 2 3 4 5 6 7 8",
      "Flugkoeffizienten",
      "11 12 13 14 15 16 17",
      "18 19 20 21 22 23 und ein Kommentar",
      "Baufaktor",
      "1.5 und ein Kommentar",
      "Flugfaktor",
      "2",
  };
}

const Values kDistinctValues = {1,  2,  3,  4,  5,  6,  7,  8,  11, 12,    13, 14,
                                15, 16, 17, 18, 19, 20, 21, 22, 23, "1.5", 2};

// One reading of koeff.dat, every field set beforehand to a value that no
// case reads.
struct CoefficientReading {
  CoefficientReading() {
    for (int i = 1; i <= kBuildItems; ++i) coefficients.buildCoefficients[i] = Untouched();
    for (int i = 1; i <= kFlightItems; ++i) coefficients.flightCoefficients[i] = Untouched();
    coefficients.buildFactor = Untouched();
    coefficients.flightFactor = Untouched();
  }
  static Score Untouched() { return *Score::Store(Extended(kUntouched)); }

  // Reads the set; the reader must close the file and leave no failure
  // pending on every path.
  bool Read(const std::string& content) {
    platform.files["koeff.dat"] = content;
    return ReadPresent();
  }
  bool ReadPresent() {
    const bool read = ReadCoefficientFile(file, status, coefficients);
    EXPECT_EQ(status.TakeFailure(), 0);
    EXPECT_EQ(platform.openFiles(), 0);
    return read;
  }

  FakePlatform platform;
  IoStatus status;
  InputTextFile file{platform, status};
  CoefficientSet coefficients;
};

class CoefficientFileTest : public ::testing::Test, protected CoefficientReading {};

TEST_F(CoefficientFileTest, TheNineLineExample) {
  EXPECT_TRUE(Read(Join({"a heading text", "10 10 10 10 10 10 10 10", "a heading text",
                         "5 5 5 5 5 5 5", "5 5 5 5 5 5 and a comment", "a heading text",
                         "1.5 and a comment", "a heading text", "1"})));
  EXPECT_EQ(Flatten(coefficients), (Values{10, 10, 10, 10, 10, 10, 10, 10, 5, 5,     5, 5,
                                           5,  5,  5,  5,  5,  5,  5,  5,  5, "1.5", 1}));
}

struct Case {
  const char* what;
  std::string content;
  bool read;
  Values values;
};

std::vector<std::string> Edited(std::size_t index, const std::string& line) {
  std::vector<std::string> lines = DistinctLines();
  lines[index] = line;
  return lines;
}

std::vector<std::string> Inserted(std::size_t before, const std::string& line) {
  std::vector<std::string> lines = DistinctLines();
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(before), line);
  return lines;
}

std::vector<std::string> Erased(std::size_t index) {
  std::vector<std::string> lines = DistinctLines();
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  return lines;
}

TEST(CoefficientFileCases, LayoutsAndFaults) {
  const std::vector<Case> cases = {
      {"distinct values", Join(DistinctLines()), true, kDistinctValues},
      {"lines ended by CR alone", Join(DistinctLines(), "\r"), true, kDistinctValues},
      {"no line end after the flight factor",
       Join(DistinctLines()).substr(0, Join(DistinctLines()).size() - 2), true, kDistinctValues},
      {"one build coefficient per line, tabs and empty lines between",
       Join({"Bau", "1", "2\t3", "", "  4", "5 6", "7", "", "8 rest", "Flug",
             "11 12 13 14 15 16 17 18 19 20 21 22 23", "Baufaktor", "1.5", "Flugfaktor", "2"}),
       true, kDistinctValues},
      // An empty file is no failure: every number reads as 0.
      {"empty file", "", true, Values{}},
      // A file of LF-only lines is one long first line, skipped whole.
      {"LF line ends only", Join(DistinctLines(), "\n"), true, Values{}},
      {"file ending after the flight coefficients",
       Join({"Bau", "1 2 3 4 5 6 7 8", "Flug", "11 12 13 14 15 16 17", "18 19 20 21 22 23"}), true,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0, 0})},
      {"file ending after the build coefficients", Join({"Bau", "1 2 3 4 5 6 7 8"}), true,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      // The comment's first word is taken as the 8th coefficient.
      {"comment after the 7th build coefficient", Join(Edited(1, "1 2 3 4 5 6 7 Kommentar")), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 0})},
      {"decimal comma", Join(Edited(1, "1 2 3,5 4 5 6 7 8")), false, Expect({1, 2, 0})},
      {"decimal comma in a factor", Join(Edited(6, "1,5")), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0})},
      // The second heading is read as numbers.
      {"heading doubled", Join(Inserted(2, "Flugkoeffizienten")), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 0})},
      // "2." is a number of the real form; the word after it is not.
      {"doubled heading beginning with a number", Join(Inserted(3, "2. Flugkoeffizienten")), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 2, 0})},
      {"empty line before the heading", Join(Inserted(2, "")), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 0})},
      // The first flight line is taken as the heading, so the flight group
      // starts on the second and runs into its comment.
      {"flight heading missing", Join(Erased(2)), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 23, 0})},
      {"first heading missing", Join(Erased(0)), false, Expect({0})},
      {"build factor heading missing", Join(Erased(5)), false,
       Expect({1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 0})},
      // A number beyond the range of a Score is an invalid number.
      {"build coefficient too large", Join(Edited(1, "1 2 1E39 4 5 6 7 8")), false,
       Expect({1, 2, 0})},
      {"negative build coefficient too large", Join(Edited(1, "1 2 -1E39 4 5 6 7 8")), false,
       Expect({1, 2, 0})},
      {"flight factor too large", Join(Edited(8, "1.71E38")), false,
       Expect(
           {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "1.5", 0})},
      {"negative and zero coefficients are taken as read", Join(Edited(1, "-1 0 -0 4 5 6 7 8")),
       true, Expect({-1, 0,  0,  4,  5,  6,  7,  8,  11, 12,    13, 14,
                     15, 16, 17, 18, 19, 20, 21, 22, 23, "1.5", 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoefficientReading fresh;
    fresh.platform.files["koeff.dat"] = c.content;
    EXPECT_EQ(fresh.ReadPresent(), c.read);
    EXPECT_EQ(Flatten(fresh.coefficients), c.values);
  }
}

TEST_F(CoefficientFileTest, LargestScoreIsTakenAsRead) {
  // 1.7E38 lies just below 2^127 (about 1.7014E38), so it can be stored.
  EXPECT_TRUE(Read(Join(Edited(8, "1.7E38"))));
  EXPECT_GT(coefficients.flightFactor.Load(), testing::Nearest("1.69E38"));
  EXPECT_LT(coefficients.flightFactor.Load(), testing::Nearest("1.71E38"));
}

TEST_F(CoefficientFileTest, MissingFileChangesNothing) {
  platform.files["other.dat"] = Join(DistinctLines());
  EXPECT_FALSE(ReadPresent());
  EXPECT_EQ(Flatten(coefficients), Expect({}));
}

TEST_F(CoefficientFileTest, FileThatCannotBeOpenedChangesNothing) {
  platform.files["koeff.dat"] = Join(DistinctLines());
  platform.FailCall(1, FakePlatform::Step::kOpen);
  EXPECT_FALSE(ReadPresent());
  EXPECT_EQ(Flatten(coefficients), Expect({}));
}

TEST_F(CoefficientFileTest, ReadFailureOnTheFirstLineMakesTheFileFaulty) {
  // A failure on the first heading only leaves the build coefficients out,
  // but a failed read gives nothing more: the file is faulty and no value
  // is taken from the lines behind the lost bytes. On the seven-line layout
  // a reading that went on behind them would find a complete flight group
  // in the build line and the next.
  for (const std::string& text :
       {Join({"Bau", "1 2 3 4 5 6 7 8", "11 12 13 14 15 16 17 18 19 20 21 22 23", "Baufaktor",
              "1.5", "Flugfaktor", "2"}),
        Join(DistinctLines())}) {
    platform.files["koeff.dat"] = text;
    platform.FailCall(1, FakePlatform::Step::kRead);
    EXPECT_FALSE(ReadPresent()) << text;
    EXPECT_EQ(Flatten(coefficients), Expect({})) << text;
  }
}

TEST_F(CoefficientFileTest, DeviceFailureInsideAGroupFails) {
  // Blocks are 7 bytes: "Baukoeffizienten\r\n" fills bytes 0..17, and the
  // 6th build coefficient starts at byte 28, the first byte of the 5th block.
  platform.files["koeff.dat"] = Join(DistinctLines());
  platform.FailCall(5, FakePlatform::Step::kRead);
  EXPECT_FALSE(ReadPresent());
  EXPECT_EQ(Flatten(coefficients), Expect({1, 2, 3, 4, 5, 0}));
}

}  // namespace
}  // namespace q7r
