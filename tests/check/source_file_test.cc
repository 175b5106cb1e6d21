// A competition file as the checker holds it: positions, line ends, and
// reading it whole, but never more than any competition file can be.
#include "check/source_file.h"

#include <gtest/gtest.h>

#include <string>

#include "check/checker.h"
#include "support/competition_text.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

TEST(SourceFileTest, LinesColumnsAndLoneLf) {
  FakePlatform platform;
  const SourceFile file(platform, "a",
                        "\nab\r\nM\xC3\xBC"
                        "x\rz");
  EXPECT_EQ(file.FirstLoneLf(), 0U);  // an LF as the very first byte is one too
  EXPECT_EQ(file.PositionOf(2).line, 2);
  EXPECT_EQ(file.PositionOf(2).column, 2);
  EXPECT_EQ(file.PositionOf(8).column, 3);  // ü is one column
  EXPECT_EQ(file.PositionOf(10).line, 4);
  EXPECT_EQ(file.LineAt(6),
            "M\xC3\xBC"
            "x");
  EXPECT_EQ(file.Reason(13), "Fehler 13");  // in the platform's words
}

// A platform that cannot tell a file's size: the reading itself stops.
class SizeUnknown : public FakePlatform {
 public:
  int FileSize(FileHandle /*handle*/, std::uint64_t* /*size*/) override { return 5; }
};

TEST(SourceFileTest, AFileFarTooLargeIsNotReadWhole) {
  const std::string huge(kLargestInputFile + 10, 'x');
  for (const bool sizeKnown : {true, false}) {
    SizeUnknown unknown;
    FakePlatform known;
    FakePlatform& platform = sizeKnown ? known : unknown;
    platform.blockSize = 4096;
    platform.files["koeff.dat"] = huge;
    std::string bytes = "old";
    std::uint64_t tooLarge = 0;
    EXPECT_EQ(ReadWholeFile(platform, "koeff.dat", &bytes, &tooLarge), 0);
    EXPECT_EQ(tooLarge, sizeKnown ? huge.size() : kUnknownSize);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(platform.openFiles(), 0);
    std::size_t delivered = 0;
    for (const FakePlatform::Call& call : platform.log) {
      if (call.step == FakePlatform::Step::kRead) delivered = call.offset;
    }
    EXPECT_LE(delivered, kLargestInputFile) << sizeKnown;
  }
  // A file at the limit is read.
  FakePlatform platform;
  platform.files["koeff.dat"] = std::string(kLargestInputFile, 'x');
  std::string bytes;
  std::uint64_t tooLarge = 0;
  EXPECT_EQ(ReadWholeFile(platform, "koeff.dat", &bytes, &tooLarge), 0);
  EXPECT_EQ(tooLarge, 0U);
  EXPECT_EQ(bytes.size(), kLargestInputFile);
}

TEST(SourceFileTest, TheCheckerReportsAFileFarTooLarge) {
  FakePlatform platform;
  platform.files = q7r::testing::SmallCompetition();
  platform.files["TEILN_01.dat"] = std::string(3000000, '7');
  const CheckReport report = CheckCompetition(platform);
  ASSERT_EQ(report.findings.size(), 1U);
  EXPECT_EQ(FormatFinding(report.findings[0]),
            "TEILN_01.dat: Fehler: die Datei ist mit 3000000 Bytes viel zu groß für eine "
            "Wettbewerbsdatei (eine Teilnehmerdatei hat wenige KiB, q7r-check liest höchstens "
            "1048576 Bytes): wohl eine falsche Datei unter diesem Namen; bitte durch die richtige "
            "ersetzen");
  EXPECT_EQ(report.ExitStatus(), 2);
  SizeUnknown unknown;
  unknown.files = q7r::testing::SmallCompetition();
  unknown.files["koeff.dat"] = std::string(3000000, '7');
  const CheckReport unsized = CheckCompetition(unknown);
  ASSERT_FALSE(unsized.findings.empty());
  EXPECT_NE(FormatFinding(unsized.findings[0]).find("mit mehr als 1048576 Bytes viel zu groß"),
            std::string::npos);
}

}  // namespace
}  // namespace q7r
