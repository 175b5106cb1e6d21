#include "input/info_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace q7r {
namespace {

struct InfoTexts {
  std::string title1;
  std::string title2;
  std::string dateLabel;
  friend bool operator==(const InfoTexts&, const InfoTexts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const InfoTexts& texts) {
    return out << '"' << texts.title1 << "\" \"" << texts.title2 << "\" \"" << texts.dateLabel
               << '"';
  }
};

const InfoTexts kDefaults = {"Semi-Scale Q7R-B Wettbewerb", "", "Datum "};

// One reading of the info file, after an earlier reading has left other
// texts and the run control has left a participant file's name.
struct InfoReading {
  InfoReading() {
    info.titleLines[1].Assign("alter Titel 1");
    info.titleLines[2].Assign("alter Titel 2");
    info.dateLabel.Assign("alt ");
  }

  // content nullopt: there is no info file.
  InfoTexts Read(const std::optional<std::string>& content) {
    if (content) platform.files["q7r_info.txt"] = *content;
    ReadInfoFile(file, status, info);
    EXPECT_EQ(status.TakeFailure(), 0);
    EXPECT_EQ(platform.openFiles(), 0);
    return {std::string(info.titleLines[1].view()), std::string(info.titleLines[2].view()),
            std::string(info.dateLabel.view())};
  }

  FakePlatform platform;
  IoStatus status;
  InputTextFile file{platform, status};
  CompetitionInfo info;
};

TEST(InfoFileTest, Contents) {
  const std::string hundred = std::string(80, 'T') + std::string(20, 'x');
  std::string lfOnlyLong;
  for (int i = 0; i < 12; ++i) lfOnlyLong += "Zeile " + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::optional<std::string> content;
    InfoTexts expected;
  };
  const std::vector<Case> cases = {
      {"no info file", std::nullopt, kDefaults},
      {"three lines",
       "Pokal 2000\r\nFlugplatz Nord\r\nStand: \r\n",
       {"Pokal 2000", "Flugplatz Nord", "Stand: "}},
      // An existing file gives its texts, never the defaults.
      {"empty file", "", {"", "", ""}},
      {"one line", "Pokal 2000\r\n", {"Pokal 2000", "", ""}},
      {"one line without a line end", "Pokal 2000", {"Pokal 2000", "", ""}},
      {"lines ended by CR alone", "Pokal\rNord\rStand \r", {"Pokal", "Nord", "Stand "}},
      {"leading and trailing blanks stay",
       "  Pokal  \r\n\t Nord \r\nDatum   \r\n",
       {"  Pokal  ", "\t Nord ", "Datum   "}},
      {"empty lines stay empty", "\r\n\r\nStand\r\n", {"", "", "Stand"}},
      {"further lines are not read", "a\r\nb\r\nc\r\nd\r\n", {"a", "b", "c"}},
      // The rest of a long line is skipped with its line end.
      {"title of 100 characters",
       hundred + "\r\nNord\r\nStand\r\n",
       {std::string(80, 'T'), "Nord", "Stand"}},
      {"date label of 100 characters",
       "a\r\nb\r\n" + hundred + "\r\n",
       {"a", "b", std::string(80, 'T')}},
      // Without a CR there is no line end: the skip runs to the end.
      {"LF line ends, shorter than 80", "Pokal\nNord\nStand\n", {"Pokal\nNord\nStand\n", "", ""}},
      {"LF line ends, longer than 80", lfOnlyLong, {lfOnlyLong.substr(0, 80), "", ""}},
      // The end mark ends the lines for good.
      {"end mark after the first line", "Pokal\r\n\x1ANord\r\nStand\r\n", {"Pokal", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InfoReading reading;
    EXPECT_EQ(reading.Read(c.content), c.expected);
  }
}

TEST(InfoFileTest, FileThatCannotBeOpenedGivesTheDefaults) {
  InfoReading reading;
  reading.platform.FailCall(1, FakePlatform::Step::kOpen);
  EXPECT_EQ(reading.Read("Pokal\r\nNord\r\nStand\r\n"), kDefaults);
}

TEST(InfoFileTest, ReadFailureGivesTheDefaultsAndIsCleared) {
  // Blocks are 7 bytes: "Pokal 2000\r\n" ends in the 2nd block, and the
  // 3rd block (bytes 14..20) starts inside the second title line, after
  // "Fl"; bytes 28..34 hold "Stand\r\n". Whichever read fails, nothing of
  // what was read is kept: a file that cannot be read counts as one that
  // cannot be opened.
  const std::string content = "Pokal 2000\r\nFlugplatz Nord\r\nStand\r\n";
  for (const int failingRead : {1, 2, 3, 5}) {
    SCOPED_TRACE(failingRead);
    InfoReading reading;
    reading.platform.FailCall(failingRead, FakePlatform::Step::kRead);
    EXPECT_EQ(reading.Read(content), kDefaults);
  }
}

TEST(InfoFileTest, CloseFailureIsClearedAndTheTextsStay) {
  // A failure left pending here would silence the score sheet written next.
  InfoReading reading;
  reading.platform.FailCall(1, FakePlatform::Step::kClose);
  EXPECT_EQ(reading.Read("Pokal\r\nNord\r\nStand\r\n"), (InfoTexts{"Pokal", "Nord", "Stand"}));
}

TEST(InfoFileTest, EveryReadingReadsTheFileAnew) {
  InfoReading reading;
  EXPECT_EQ(reading.Read("Pokal\r\nNord\r\nStand\r\n"), (InfoTexts{"Pokal", "Nord", "Stand"}));
  EXPECT_EQ(reading.Read("Neu\r\n"), (InfoTexts{"Neu", "", ""}));
  reading.platform.files.erase("q7r_info.txt");
  EXPECT_EQ(reading.Read(std::nullopt), kDefaults);
}

}  // namespace
}  // namespace q7r
