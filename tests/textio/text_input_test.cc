#include "textio/text_input.h"

#include <gtest/gtest.h>

#include "support/extended_values.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

using testing::Exact;

class TextInputTest : public ::testing::Test {
 protected:
  InputTextFile& Open(const std::string& content) {
    platform.files["f.txt"] = content;
    file.OpenForReading("f.txt");
    EXPECT_EQ(status.TakeFailure(), 0);
    return file;
  }
  FakePlatform platform;
  IoStatus status;
  InputTextFile file{platform, status};
};

TEST_F(TextInputTest, EmptyFileGivesEmptyResultsWithoutFailure) {
  Open("");
  EXPECT_EQ(file.ReadLineText(80), "");
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  EXPECT_EQ(file.ReadScoreValue(), Exact(0));
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, LineEnds) {
  // CR alone ends a line, CR LF is one line end, CR CR LF a line end and an
  // empty line, and a lone LF is an ordinary character.
  Open("a\rb\r\nc\r\r\nd\ne\r");
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    lines.push_back(file.ReadLineText(80));
    file.SkipToNextLine();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d\ne"}));
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
}

TEST_F(TextInputTest, ALoneLfAsTheFirstByteIsAnOrdinaryCharacter) {
  // No CR stands before it, so it is no line end: it begins the first line
  // for the line reader, is read as it is, and separates numbers.
  Open("\nab\r\ncd\r\n");
  EXPECT_EQ(file.ReadLineText(80), "\nab");
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadLineText(80), "cd");
  Open("\nab\r\n");
  EXPECT_EQ(file.ReadCharacter(), '\n');
  EXPECT_EQ(file.ReadCharacter(), 'a');
  Open("\n12 3\r\n");
  EXPECT_EQ(file.ReadIntegerValue(), 12);
  EXPECT_EQ(file.ReadIntegerValue(), 3);
  // The skip at the start passes it over as it passes any character.
  Open("\nab\r\ncd\r\n");
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadLineText(80), "cd");
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, LfOnlyLinesAreOneLine) {
  std::string content;
  for (int i = 0; i < 30; ++i) content += "line\n";
  Open(content);
  EXPECT_EQ(file.ReadLineText(80), content.substr(0, 80));
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_TRUE(file.AtPhysicalEnd());
}

TEST_F(TextInputTest, LongLineIsCutAndTheSkipDiscardsTheRest) {
  Open(std::string(100, 'x') + "\r\nnext\r\n");
  EXPECT_EQ(file.ReadLineText(80), std::string(80, 'x'));
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadLineText(80), "next");
}

TEST_F(TextInputTest, EndMarkEndsLinesAndNumbersButNotCharacters) {
  Open(
      "ab\x1A"
      "cd 5\r\n");
  EXPECT_EQ(file.ReadLineText(80), "ab");
  file.SkipToNextLine();
  EXPECT_EQ(file.ReadLineText(80), "");
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  EXPECT_EQ(file.ReadCharacter(), kEndMark);  // the mark itself, moved past
  EXPECT_EQ(file.ReadCharacter(), 'c');
  EXPECT_EQ(file.ReadLineText(80), "d 5");
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, NumbersSkipSeparatorsAndLineEnds) {
  Open(
      " \t7\r\n\r\n  -2.5\x01"
      "8\r\n");
  EXPECT_EQ(file.ReadIntegerValue(), 7);
  EXPECT_EQ(file.ReadScoreValue(), Exact(-5, -1));
  EXPECT_EQ(file.ReadIntegerValue(), 8);
  // The line end after the last number is still unread.
  EXPECT_EQ(file.ReadCharacter(), '\r');
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, TokensAreCutAt32And64Bytes) {
  Open(std::string(32, '1') + "23 " + std::string(64, '0') + "12.5");
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  EXPECT_EQ(status.TakeFailure(), 106);    // 32 ones are out of range
  EXPECT_EQ(file.ReadIntegerValue(), 23);  // the rest is the next token
  EXPECT_EQ(file.ReadScoreValue(), Exact(0));
  EXPECT_EQ(status.TakeFailure(), 0);
  EXPECT_EQ(file.ReadScoreValue(), Exact(25, -1));
}

TEST_F(TextInputTest, InvalidTokenIsConsumedAndLeavesItsFailurePending) {
  Open("1,5 7 8");
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  // While the failure is pending nothing is read.
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_EQ(status.TakeFailure(), 106);
  EXPECT_EQ(file.ReadIntegerValue(), 7);
}

TEST_F(TextInputTest, ScoreTooLargeIsAnInvalidNumber) {
  Open("2E38 1.5");
  EXPECT_EQ(file.ReadScore(), Score());
  EXPECT_EQ(status.TakeFailure(), 106);
  EXPECT_EQ(file.ReadScore().Load(), Exact(3, -1));
}

TEST_F(TextInputTest, PendingFailureFromAnotherFileStopsReading) {
  InputTextFile other(platform, status);
  Open("text\r\n");
  other.OpenForReading("missing.txt");  // fails and is not tested
  EXPECT_EQ(file.ReadLineText(80), "");
  EXPECT_NE(status.TakeFailure(), 0);
  EXPECT_EQ(file.ReadLineText(80), "text");
}

TEST_F(TextInputTest, OpeningSucceedsWhileAFailureIsPendingAndKeepsIt) {
  status.Fail(106);
  platform.files["f.txt"] = "x";
  file.OpenForReading("f.txt");
  EXPECT_EQ(status.TakeFailure(), 106);
  EXPECT_EQ(file.ReadCharacter(), 'x');
}

TEST_F(TextInputTest, ClosedFileFailures) {
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_EQ(status.TakeFailure(), 104);
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), 103);
  file.OpenForReading("missing");
  EXPECT_NE(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, ReadFailureEndsTheOperationAsAtTheEnd) {
  platform.files["f.txt"] = "abcdefghijkl";
  file.OpenForReading("f.txt");
  platform.FailCall(2, FakePlatform::Step::kRead);
  EXPECT_EQ(file.ReadLineText(80), "abcdefg");  // the first block of 7
  EXPECT_NE(status.TakeFailure(), 0);
  EXPECT_NE(file.ReadFailure(), 0);
  // The bytes after the lost block never come: every later read gives
  // nothing and records the failure again, also after the failure was
  // taken, so that no reader goes on behind a gap.
  EXPECT_EQ(file.ReadLineText(80), "");
  EXPECT_NE(status.TakeFailure(), 0);
  EXPECT_EQ(file.ReadCharacter(), kEndMark);
  EXPECT_NE(status.TakeFailure(), 0);
  EXPECT_EQ(file.ReadIntegerValue(), 0);
  EXPECT_NE(status.TakeFailure(), 0);
  // Opened again, the file reads from its start.
  file.OpenForReading("f.txt");
  EXPECT_EQ(file.ReadFailure(), 0);
  EXPECT_EQ(file.ReadLineText(80), "abcdefghijkl");
  EXPECT_EQ(status.TakeFailure(), 0);
}

TEST_F(TextInputTest, AFailingCloseIsNotRecordedButClosingTwiceIs) {
  platform.files["f.txt"] = "abc";
  file.OpenForReading("f.txt");
  EXPECT_EQ(file.ReadLineText(80), "abc");
  platform.FailCall(1, FakePlatform::Step::kClose);
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), 0);
  EXPECT_EQ(platform.openFiles(), 0);
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
}

}  // namespace
}  // namespace q7r
