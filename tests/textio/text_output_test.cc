#include "textio/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace q7r {
namespace {

class TextOutputTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  IoStatus status;
  OutputTextFile file{platform, status};
};

TEST_F(TextOutputTest, LineEndsAndBytesAsGiven) {
  file.CreateForWriting("a.out");
  file.WriteText("ab");
  file.WriteText("");
  file.WriteText(" cd");
  file.WriteLineEnd();
  file.WriteText("Ger\x84usch \x1A\r");  // code page 437 and control bytes unchanged
  file.WriteLineEnd();
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), 0);
  // CR LF ends every line, the last one too, and nothing follows it.
  EXPECT_EQ(platform.files.at("a.out"),
            "ab cd\r\n"
            "Ger\x84usch \x1A\r\r\n");
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST_F(TextOutputTest, CreateEmptiesAnExistingFileAndClosesAnOpenOne) {
  platform.files["a.out"] = "old text of an earlier run";
  file.CreateForWriting("a.out");
  file.WriteText("one");
  // Creating the next file closes the first, with what was still collected.
  file.CreateForWriting("b.out");
  file.WriteText("two");
  file.WriteLineEnd();
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), 0);
  EXPECT_EQ(platform.files.at("a.out"), "one");
  EXPECT_EQ(platform.files.at("b.out"), "two\r\n");
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST_F(TextOutputTest, WritesDoNothingWhileAFailureIsPending) {
  status.Fail(io_code::kInvalidNumber);
  // Creating is carried out even so: the file exists and stays empty.
  file.CreateForWriting("a.out");
  file.WriteText("lost");
  file.WriteLineEnd();
  file.CloseTextFile();
  EXPECT_EQ(platform.files.count("a.out"), 1U);
  EXPECT_EQ(platform.files.at("a.out"), "");
  EXPECT_EQ(platform.openFiles(), 0);
  // The creating and closing succeeded, so the earlier failure is still the
  // one pending.
  EXPECT_EQ(status.TakeFailure(), io_code::kInvalidNumber);
}

TEST_F(TextOutputTest, WritingAFileThatIsNotOpen) {
  struct Case {
    const char* what;
    void (*write)(OutputTextFile&);
  } cases[] = {
      {"text", [](OutputTextFile& f) { f.WriteText("x"); }},
      {"empty text", [](OutputTextFile& f) { f.WriteText(""); }},
      {"line end", [](OutputTextFile& f) { f.WriteLineEnd(); }},
  };
  for (const Case& c : cases) {
    // Never opened.
    c.write(file);
    EXPECT_EQ(status.TakeFailure(), io_code::kNotOpenForOutput) << c.what;
    // Opened and closed again.
    file.CreateForWriting("a.out");
    file.CloseTextFile();
    c.write(file);
    EXPECT_EQ(status.TakeFailure(), io_code::kNotOpenForOutput) << c.what;
    EXPECT_EQ(platform.files.at("a.out"), "") << c.what;
    // With a failure pending the write does nothing, not even record 105.
    status.Fail(io_code::kInvalidNumber);
    c.write(file);
    EXPECT_EQ(status.TakeFailure(), io_code::kInvalidNumber) << c.what;
  }
}

TEST_F(TextOutputTest, ClosingAFileThatIsNotOpen) {
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
  file.CreateForWriting("a.out");
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), 0);
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
  // Closing is carried out while a failure is pending; its own failure
  // replaces the pending one.
  status.Fail(io_code::kInvalidNumber);
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
}

TEST_F(TextOutputTest, FailedCreateThenClose) {
  platform.FailCall(1, FakePlatform::Step::kCreate);
  file.CreateForWriting("a.out");
  const std::uint16_t createFailure = status.TakeFailure();
  EXPECT_NE(createFailure, 0);
  EXPECT_EQ(platform.files.count("a.out"), 0U);

  // As a report does it: create, write, close, without any test between.
  file.CreateForWriting("a.out");  // the second create works
  file.CloseTextFile();
  platform.FailCall(1, FakePlatform::Step::kCreate);
  file.CreateForWriting("b.out");
  file.WriteText("lost");
  file.WriteLineEnd();
  file.CloseTextFile();
  // The close finds the file not open, and 103 replaces the create failure.
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
  EXPECT_EQ(platform.files.count("b.out"), 0U);
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST_F(TextOutputTest, FailingCloseIsRecorded) {
  platform.FailCall(1, FakePlatform::Step::kClose);
  file.CreateForWriting("a.out");
  file.WriteText("kept");
  file.CloseTextFile();
  EXPECT_NE(status.TakeFailure(), 0);
  EXPECT_EQ(platform.files.at("a.out"), "kept");
  // The file is closed all the same.
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kNotOpen);
}

// A report of one megabyte of numbered lines, far more than one block.
std::string WriteLongReport(OutputTextFile& file) {
  std::string expected;
  file.CreateForWriting("long.out");
  for (int line = 0; line < 40000; ++line) {
    const std::string text = "line " + std::to_string(line) + " of a long report";
    file.WriteText(text);
    file.WriteLineEnd();
    expected += text + "\r\n";
  }
  file.CloseTextFile();
  return expected;
}

TEST_F(TextOutputTest, LongReportIsWrittenWhole) {
  const std::string expected = WriteLongReport(file);
  EXPECT_EQ(status.TakeFailure(), 0);
  EXPECT_EQ(platform.files.at("long.out"), expected);
}

TEST_F(TextOutputTest, FailingBlockWriteLeavesTheRestUnwritten) {
  platform.FailCall(1, FakePlatform::Step::kWrite);
  WriteLongReport(file);
  const std::uint16_t code = status.TakeFailure();
  EXPECT_NE(code, 0);
  EXPECT_NE(code, io_code::kDiskFull);
  EXPECT_EQ(platform.files.at("long.out"), "");
  EXPECT_EQ(platform.openFiles(), 0);

  // The second block fails: the first is in the file, nothing after it.
  platform.FailCall(2, FakePlatform::Step::kWrite);
  const std::string expected = WriteLongReport(file);
  EXPECT_NE(status.TakeFailure(), 0);
  const std::string& written = platform.files.at("long.out");
  EXPECT_FALSE(written.empty());
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
}

TEST_F(TextOutputTest, ShortWriteIsADiskFullFailure) {
  platform.FailCall(2, FakePlatform::Step::kWrite, /*shortWrite=*/true);
  const std::string expected = WriteLongReport(file);
  EXPECT_EQ(status.TakeFailure(), io_code::kDiskFull);
  const std::string& written = platform.files.at("long.out");
  EXPECT_LT(written.size(), expected.size());
  EXPECT_EQ(written, expected.substr(0, written.size()));
  // A small report whose one block, written at the close, comes back short.
  platform.FailCall(1, FakePlatform::Step::kWrite, /*shortWrite=*/true);
  file.CreateForWriting("small.out");
  file.WriteText("abcdefgh");
  file.WriteLineEnd();
  file.CloseTextFile();
  EXPECT_EQ(status.TakeFailure(), io_code::kDiskFull);
  EXPECT_EQ(platform.files.at("small.out"), "abcde");
}

TEST_F(TextOutputTest, ConsoleShowsCodePage437AsUtf8UnlessAFailureIsPending) {
  Console console(platform);
  ConsoleLog log(console, status);
  log.WriteText("  TEILN_01.dat");
  log.WriteText(" Ger\x84usch \x81\x94\xE1");
  log.WriteLineEnd();
  EXPECT_EQ(platform.console, "  TEILN_01.dat Ger\xC3\xA4usch \xC3\xBC\xC3\xB6\xC3\x9F\n");
  status.Fail(io_code::kDiskFull);
  log.WriteText("lost");
  log.WriteLineEnd();
  console.Flush();
  EXPECT_EQ(platform.console, "  TEILN_01.dat Ger\xC3\xA4usch \xC3\xBC\xC3\xB6\xC3\x9F\n");
  EXPECT_EQ(status.TakeFailure(), io_code::kDiskFull);
}

}  // namespace
}  // namespace q7r
