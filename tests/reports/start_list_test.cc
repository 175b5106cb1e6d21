/*
 * Checks the start list: eight heading lines, then a row for each participant whose start number
 * lies between 1 and the participant count. Write copies the given participants into the
 * competition data from index 1 on, runs WriteStartList and returns the file's bytes. Head,
 * WithRows and Join build the bytes to compare with. The data outlives a Write, so a test that
 * writes several lists resets it in between.
 */
#include "reports/start_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace q7r {
namespace {

struct Participant {
  std::int16_t startNumber;
  const char* name;
  const char* model;
  std::int16_t channel;
};

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class StartListTest : public ::testing::Test {
 protected:
  StartListTest() {
    data.info.titleLines[1].Assign("Modellflugtag 2000");
    data.info.titleLines[2].Assign("Semi-Scale");
    data.info.dateLabel.Assign("Datum ");
    data.clock = RunClock{2000, 3, 5, 14, 5, 9};
  }

  std::string Write(const std::vector<Participant>& participants) {
    int q = 0;
    for (const Participant& p : participants) {
      ParticipantEntry& entry = data.participants[++q];
      entry.startNumber = p.startNumber;
      entry.name.Assign(p.name);
      entry.model.Assign(p.model);
      entry.channel = p.channel;
      entry.club.Assign("never shown");
    }
    // A participant beyond the count, holding a start number in range.
    data.participants[q + 1].startNumber = 1;
    // Start number 1 is within the count of any list that has participants, so a search that ran
    // one entry too far would add a row with this name.
    data.participants[q + 1].name.Assign("Nicht gewertet");
    OutputTextFile file(platform, status);
    WriteStartList(file, data, static_cast<std::int16_t>(participants.size()));
    EXPECT_EQ(platform.openFiles(), 0);
    return platform.files.at("TN_Liste.txt");
  }

  // The first eight lines, with the given title lines; no date line.
  static std::vector<std::string> Head(const std::string& title1, const std::string& title2) {
    return {
        "",
        title1,
        title2,
        "",
        " Startnr. und Kanalbelegung",
        "",
        " Nr. Name                 Modell             KANAL",
        std::string(78, '-'),
    };
  }
  static std::vector<std::string> Head() {
    // Titles are centred in 75 columns with the half blank dropped: (75 - 10) / 2 gives 32 for the
    // second one.
    return Head(std::string(28, ' ') + "Modellflugtag 2000", std::string(32, ' ') + "Semi-Scale");
  }
  static std::string WithRows(std::vector<std::string> lines,
                              const std::vector<std::string>& rows) {
    lines.insert(lines.end(), rows.begin(), rows.end());
    return Join(lines);
  }

  FakePlatform platform;
  IoStatus status;
  CompetitionData data;
};

// Rows come in order of start number, and participants who share one follow in the order of their
// index. With three participants only 1 to 3 count, so 5, 7 and 12 give no rows at all.
TEST_F(StartListTest, RowsByStartNumberThenParticipantNumber) {
  EXPECT_EQ(Head()[6].size(), 50U);
  struct Case {
    const char* what;
    std::vector<Participant> participants;
    std::vector<std::string> rows;
  } cases[] = {
      {"start numbers beyond the participant count",
       {{5, "Hans Meier", "Piper J-3 Cub", 61},
        {7, "Anna Schulz", "Spitfire", 35},
        {12, "Karl Braun", "Fokker D VII", 40}},
       {}},
      {"a shared start number",
       {{2, "Hans Meier", "Piper J-3 Cub", 61}, {2, "Anna Schulz", "Spitfire", 35}},
       {
           "  2 Hans Meier           Piper J-3 Cub         61",
           "  2 Anna Schulz          Spitfire              35",
       }},
      // Start number 1 is held by nobody and gives no row.
      {"2, 2 and 3",
       {{3, "Hans Meier", "Piper J-3 Cub", 61},
        {2, "Anna Schulz", "Spitfire", 35},
        {2, "Karl Braun", "Fokker D VII", 5}},
       {
           "  2 Anna Schulz          Spitfire              35",
           "  2 Karl Braun           Fokker D VII           5",
           "  3 Hans Meier           Piper J-3 Cub         61",
       }},
      {"0 and negative start numbers give no row",
       {{0, "Hans Meier", "Piper J-3 Cub", 61},
        {-1, "Anna Schulz", "Spitfire", 35},
        {1, "Karl Braun", "Fokker D VII", 40}},
       {"  1 Karl Braun           Fokker D VII          40"}},
      // Names and models cut after 20 characters or filled up to 20; a
      // four-digit channel makes the row one character longer.
      {"fixed-width texts and wide numbers",
       {{1, "Maximilian von Hohenstein", "", 1234},
        {2, "", "Exakt zwanzig Zeiche", -5},
        {3, "J\x94rg M\x81ller", "de Havilland DH.82 Tiger Moth", 0}},
       {
           "  1 Maximilian von Hohen                      1234",
           "  2                      Exakt zwanzig Zeiche  -5",
           "  3 J\x94rg M\x81ller          de Havilland DH.82 T   0",
       }},
  };
  for (const Case& c : cases) {
    // A new CompetitionData removes the entries of the case before, and with them the titles,
    // which are set again because Head() expects them.
    data = CompetitionData();
    data.info.titleLines[1].Assign("Modellflugtag 2000");
    data.info.titleLines[2].Assign("Semi-Scale");
    EXPECT_EQ(Write(c.participants), WithRows(Head(), c.rows)) << c.what;
    for (const std::string& row : c.rows) {
      // 3 for the start number, 20 for the name, 20 for the model and 3 for the channel, with 3
      // blanks between, make 49. The channel 1234 needs one more.
      EXPECT_EQ(row.size(), row.find("1234") == std::string::npos ? 49U : 50U) << row;
    }
  }
}

TEST_F(StartListTest, NoParticipants) {
  data = CompetitionData();  // no info file was read
  // Empty titles still get their indent, 75 / 2 = 37 blanks. The entry that Write adds beyond the
  // count holds start number 1, but with a count of 0 it gives no row.
  EXPECT_EQ(Write({}), Join(Head(std::string(37, ' '), std::string(37, ' '))));
}

TEST_F(StartListTest, CreatedEvenWhileAFailureIsPending) {
  // Old text in the file shows that it is created anew: without that, Write would return this text
  // instead of an empty string.
  platform.files["TN_Liste.txt"] = "list of an earlier run";
  status.Fail(io_code::kDiskFull);
  EXPECT_EQ(Write({{1, "Hans Meier", "Piper J-3 Cub", 61}}), "");
  EXPECT_EQ(status.TakeFailure(), io_code::kDiskFull);
}

}  // namespace
}  // namespace q7r
