#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace q7r {
namespace {

// Opens the name and reads the whole file; "<not found>" when the open fails.
std::string ReadAll(FakePlatform& platform, const std::string& name) {
  FileHandle handle = kNoFile;
  if (platform.OpenForReading(name, &handle) != 0) return "<not found>";
  std::string content;
  char buffer[64];
  std::size_t received = 0;
  do {
    EXPECT_EQ(platform.ReadBlock(handle, buffer, sizeof buffer, &received), 0);
    content.append(buffer, received);
  } while (received > 0);
  EXPECT_EQ(platform.Close(handle), 0);
  return content;
}

TEST(FakePlatformTest, InputNamesAreFoundAsTheRealPlatformFindsThem) {
  FakePlatform platform;
  platform.files = {{"teiln_01.dat", "small"}, {"Teiln_01.DAT", "mixed"}, {"TEILN_01.DAT", "big"}};
  // No exact name: the first match in byte order (capitals sort first).
  EXPECT_EQ(ReadAll(platform, "TEILN_01.dat"), "big");
  EXPECT_EQ(ReadAll(platform, "tEILN_01.dAT"), "big");
  // The exact name wins over every other match.
  platform.files["TEILN_01.dat"] = "exact";
  EXPECT_EQ(ReadAll(platform, "TEILN_01.dat"), "exact");
  EXPECT_EQ(ReadAll(platform, "teiln_01.dat"), "small");
  // Only ASCII letters fold: the code page's umlauts (0x84 and its capital
  // 0x8E) and every other byte must be equal.
  platform.files = {{"Ger\x84t.txt", "umlaut"}, {"KOEFF.DAT", "koeff"}};
  EXPECT_EQ(ReadAll(platform, "GER\x8ET.TXT"), "<not found>");
  EXPECT_EQ(ReadAll(platform, "GER\x84T.TXT"), "umlaut");
  EXPECT_EQ(ReadAll(platform, "koeff.dat"), "koeff");
  EXPECT_EQ(ReadAll(platform, "koeff.da"), "<not found>");
  EXPECT_EQ(ReadAll(platform, "koeff.dat "), "<not found>");
  EXPECT_EQ(platform.openFiles(), 0);
}

TEST(FakePlatformTest, LogHoldsEveryCallWithItsFileAndOffset) {
  using Step = FakePlatform::Step;
  FakePlatform platform;
  platform.blockSize = 4;
  platform.files = {{"KOEFF.DAT", "123456"}};
  platform.FailCall(2, Step::kOpen);  // the second open fails
  EXPECT_EQ(ReadAll(platform, "koeff.dat"), "123456");
  EXPECT_EQ(ReadAll(platform, "koeff.dat"), "<not found>");
  FileHandle out = kNoFile;
  ASSERT_EQ(platform.CreateForWriting("a.out", &out), 0);
  std::size_t written = 0;
  ASSERT_EQ(platform.WriteBlock(out, "x", 1, &written), 0);
  ASSERT_EQ(platform.Close(out), 0);

  struct Expected {
    Step step;
    const char* file;
    std::size_t offset;
  };
  const std::vector<Expected> expected = {
      {Step::kOpen, "koeff.dat", 0}, {Step::kRead, "KOEFF.DAT", 0},  {Step::kRead, "KOEFF.DAT", 4},
      {Step::kRead, "KOEFF.DAT", 6}, {Step::kClose, "KOEFF.DAT", 0}, {Step::kOpen, "koeff.dat", 0},
      {Step::kCreate, "a.out", 0},   {Step::kWrite, "a.out", 0},     {Step::kClose, "a.out", 0}};
  ASSERT_EQ(platform.log.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(platform.log[i].step, expected[i].step) << i;
    EXPECT_EQ(platform.log[i].file, expected[i].file) << i;
    EXPECT_EQ(platform.log[i].offset, expected[i].offset) << i;
  }
  EXPECT_EQ(static_cast<int>(platform.log.size()), platform.calls());
  EXPECT_EQ(platform.opened, (std::vector<std::string>{"koeff.dat", "koeff.dat"}));
  EXPECT_EQ(platform.created, std::vector<std::string>{"a.out"});
}

}  // namespace
}  // namespace q7r
