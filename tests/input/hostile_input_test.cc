// Input files as people type them by hand, at their worst: texts far beyond
// 80 characters, every byte value in every kind of place, the end mark
// anywhere, numbers longer than a token and exponents at the ends of the
// range. The readers must return with nothing left pending and with the
// values the reading rules give; the run must end normally.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "input/participant_file.h"
#include "support/extended_values.h"
#include "support/fake_platform.h"
#include "support/lines.h"
#include "support/participant_text.h"
#include "textio/console.h"
#include "textio/text_input.h"

namespace q7r {
namespace {

using q7r::testing::JoinLines;
using q7r::testing::Lines;
using q7r::testing::ParticipantText;
using q7r::testing::WithCrLf;
using testing::Exact;
using testing::Number;

Extended Magnitude(Extended x) { return x.IsNegative() ? -x : x; }

const std::string kCoefficients = WithCrLf(
    "Baukoeffizienten\n10 1 1 1 1 1 1 1\nFlugkoeffizienten\n2 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "Baufaktor\n1.5\nFlugfaktor\n1\n");

// The example participant file, with CR LF line ends; the name line, build
// item 1's line and flight item 1's label are given byte for byte.
std::string ExampleFile(const std::string& nameLine = "Name: Pilot Eins",
                        const std::string& firstBuildLine = "Baupunkt 1:   7 7.5 8",
                        const std::string& firstFlightLabel = "Flugfigur 1") {
  ParticipantText p;
  p.buildMarks = "   6 6 6.5";
  p.buildLines[1] = firstBuildLine;
  p.flightMarks = "   7 7 8   8 7 7   6 7 7";
  p.flightLines[1] = firstFlightLabel + ":" + p.flightMarks;
  std::vector<std::string> lines = p.Lines();
  lines.front() = nameLine;
  return JoinLines(lines);
}

// A text of the length that shows where it was cut: "<letter>0123456789<letter>0123...".
std::string Long(char letter, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; text.size() < length; ++i) {
    text += i % 11 == 0 ? letter : static_cast<char>('0' + i % 11 - 1);
  }
  return text;
}

struct Reading {
  bool read = false;
  std::uint16_t statusAfter = 0;
  ParticipantEntry entry;
  CurrentMarks marks;
  ItemLabels labels;
  int keyWaits = 0;
  int calls = 0;
};

// ReadParticipantFile as an unattended run calls it: a wait for a key ends
// at once, and the key then counts as pressed.
Reading ReadParticipant(const std::string& content) {
  FakePlatform platform;
  platform.files["TEILN_01.dat"] = content;
  IoStatus status;
  Console console(platform);
  Keyboard keyboard(platform, console);
  InputTextFile file(platform, status);
  file.OpenForReading("TEILN_01.dat");
  EXPECT_EQ(status.TakeFailure(), 0);
  Reading reading;
  reading.read =
      ReadParticipantFile(file, status, keyboard, {reading.entry, reading.marks, reading.labels});
  reading.statusAfter = status.TakeFailure();
  reading.keyWaits = platform.keyWaits;
  reading.calls = platform.calls();
  EXPECT_EQ(platform.console, "");
  return reading;
}

TEST(HostileInputTest, TextsBeyondEightyCharactersAreCut) {
  const std::string name = Long('N', 100);
  const std::string club = Long('C', 90);
  const std::string model = Long('M', 120);
  const std::string buildLabel = Long('B', 100);
  const std::string flightLabel = Long('F', 85);
  const std::string title1 = Long('T', 100);
  const std::string title2 = Long('U', 81);
  const std::string dateLabel = Long('D', 95);
  std::string participant = ExampleFile("Name: " + name, buildLabel + ":   7 7.5 8", flightLabel);
  participant.replace(participant.find("MFV Musterstadt"), 15, club);
  participant.replace(participant.find("Hochdecker A"), 12, model);
  FakePlatform platform;
  platform.files = {{"koeff.dat", kCoefficients},
                    {"TEILN_01.dat", participant},
                    {"q7r_info.txt", WithCrLf(title1 + "\n" + title2 + "\n" + dateLabel + "\n")}};
  ASSERT_EQ(RunControl({"g", "3"}, platform), 0);

  // A text field is the blank after its colon and the rest of the line,
  // kept to 80 characters; a label is kept to its first 80 characters.
  const std::string name80 = (" " + name).substr(0, 80);
  const std::string club80 = (" " + club).substr(0, 80);
  const std::string model80 = (" " + model).substr(0, 80);
  const std::vector<std::string> sheet = Lines(platform.files.at("TEILN_01.out"));
  ASSERT_GE(sheet.size(), 58U);
  EXPECT_EQ(sheet[1], title1.substr(0, 80));  // 80 characters leave no room to centre
  EXPECT_EQ(sheet[2], title2.substr(0, 80));
  EXPECT_EQ(sheet[4], (" " + dateLabel).substr(0, 80));  // the date is cut off the line
  EXPECT_EQ(sheet[6], " Name:     " + name80);
  EXPECT_EQ(sheet[7], " Verein:   " + club80);
  EXPECT_EQ(sheet[9], " Modell:   " + model80);
  // A label wider than its 20 places is written whole.
  EXPECT_EQ(sheet[17].substr(0, 91), buildLabel.substr(0, 80) + "         10");
  EXPECT_EQ(sheet[33].substr(0, 91), flightLabel.substr(0, 80) + "          2");
  EXPECT_EQ(sheet.size(), 58U);

  EXPECT_NE(platform.console.find("TEILN_01.dat" + name80.substr(0, 15) + " " +
                                  club80.substr(0, 10) + " " + model80.substr(0, 14) + "  35 "),
            std::string::npos)
      << platform.console;
  const std::vector<std::string> results = Lines(platform.files.at("Ergebnis.txt"));
  ASSERT_GE(results.size(), 11U);
  EXPECT_EQ(results[1], title1.substr(0, 80));
  EXPECT_EQ(results[10].substr(0, 55), "  1.  7 " + name80.substr(0, 18) + " " +
                                           club80.substr(0, 12) + " " + model80.substr(0, 14) +
                                           " ");
  const std::vector<std::string> startList = Lines(platform.files.at("TN_Liste.txt"));
  EXPECT_EQ(startList[1], title1.substr(0, 80));
  EXPECT_EQ(startList[2], title2.substr(0, 80));
}

TEST(HostileInputTest, EveryByteValueInANameALabelAndAMark) {
  for (int value = 0; value < 256; ++value) {
    const char b = static_cast<char>(value);
    SCOPED_TRACE(value);
    {
      // In the name's value every byte is kept as it is, but a CR ends the
      // value and the end mark stops the reading for good.
      const Reading reading = ReadParticipant(ExampleFile(std::string("Name: Pilot") + b + "Eins"));
      EXPECT_EQ(reading.statusAfter, 0);
      if (b == '\x1A') {
        EXPECT_FALSE(reading.read);  // the club's colon search meets the end mark
      } else {
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(reading.entry.name.view(),
                  b == '\r' ? " Pilot" : std::string(" Pilot") + b + "Eins");
        EXPECT_EQ(reading.entry.club.view(), " MFV Musterstadt");
      }
    }
    {
      // A label takes every byte up to its colon, line ends included.
      const Reading reading = ReadParticipant(
          ExampleFile("Name: Pilot Eins", std::string("Baupunkt") + b + "1:   7 7.5 8"));
      EXPECT_EQ(reading.statusAfter, 0);
      if (b == ':') {
        EXPECT_FALSE(reading.read);  // the first mark read is "1:"
      } else {
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(reading.labels.buildItemLabels[1].view(), std::string("Baupunkt") + b + "1");
        EXPECT_EQ(reading.marks.buildMarks[2][1].Load(), Exact(15, -1));
      }
    }
    {
      // Between the digits of a mark: a digit, a point or an exponent letter
      // makes one number of the three bytes, a separator two numbers, any
      // other byte an invalid number.
      const Reading reading = ReadParticipant(
          ExampleFile("Name: Pilot Eins", std::string("Baupunkt 1:   7") + b + "5 8 9"));
      EXPECT_EQ(reading.statusAfter, 0);
      const Number first = reading.marks.buildMarks[1][1].Load();
      const Number second = reading.marks.buildMarks[2][1].Load();
      const Number third = reading.marks.buildMarks[3][1].Load();
      if (b >= '0' && b <= '9') {
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(first, 705 + 10 * (b - '0'));
        EXPECT_EQ(second, "8.0");
      } else if (b == '.' || b == 'e' || b == 'E') {
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(first, b == '.' ? "7.5" : "700000.0");
        EXPECT_EQ(third, "9.0");
      } else if (b == '\x1A') {
        // The mark stops in front of the end mark, the two marks after it
        // read as 0, and the skip to the next line stops there too: the
        // next label begins with the end mark and runs to the next colon.
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(first, "7.0");
        EXPECT_EQ(second, "0.0");
        EXPECT_EQ(third, "0.0");
        EXPECT_EQ(reading.labels.buildItemLabels[2].view(),
                  "\x1A"
                  "5 8 9\r\nBaupunkt 2");
      } else if (static_cast<unsigned char>(b) <= 0x20) {
        EXPECT_TRUE(reading.read);
        EXPECT_EQ(first, "7.0");
        EXPECT_EQ(second, "5.0");
        EXPECT_EQ(third, "8.0");
      } else {
        EXPECT_FALSE(reading.read);
      }
    }
  }
}

TEST(HostileInputTest, EndMarkAtEveryPosition) {
  // Wherever the end mark stands, the reader returns with nothing pending,
  // waits at most once, and never reads a block twice.
  const std::string example = ExampleFile();
  const int blocks = static_cast<int>(example.size() / FakePlatform().blockSize) + 1;
  for (std::size_t at = 0; at <= example.size(); ++at) {
    SCOPED_TRACE(at);
    std::string content = example;
    content.insert(at, 1, '\x1A');
    const Reading reading = ReadParticipant(content);
    EXPECT_EQ(reading.statusAfter, 0);
    EXPECT_LE(reading.keyWaits, 1);
    EXPECT_LE(reading.calls, 1 + blocks + 1);  // the open, every block, the end
    if (at == example.size()) {
      // Behind the last flight line nothing is read.
      EXPECT_TRUE(reading.read);
      EXPECT_EQ(reading.entry.name.view(), " Pilot Eins");
      EXPECT_EQ(reading.labels.flightItemLabels[13].view(), "Flugfigur 13");
    }
  }
}

struct NumberStep {
  bool real;  // ReadScoreValue, else ReadIntegerValue
  Number value;
  bool fails;
};

TEST(HostileInputTest, NumbersLongerThanATokenAreCut) {
  // An integer token holds at most 32 bytes, a real one at most 64; the
  // rest of a longer run of bytes begins the next token.
  const struct {
    std::string content;
    std::vector<NumberStep> steps;
  } cases[] = {
      {std::string(31, '0') + "12 5", {{false, 1, false}, {false, 2, false}, {false, 5, false}}},
      {"1234567890123456789012345678901234567890", {{false, 0, true}, {false, 34567890, false}}},
      {std::string(63, '0') + "7123456", {{true, 7, false}, {true, 123456, false}}},
      {std::string(64, '0') + ".5", {{true, 0, false}, {true, "0.5", false}}},
      {std::string(32, '7') + "-1", {{false, 0, true}, {false, -1, false}}},
      {std::string(70, '-'), {{true, 0, true}, {true, 0, true}, {true, 0, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    FakePlatform platform;
    platform.files["n.txt"] = c.content;
    IoStatus status;
    InputTextFile file(platform, status);
    file.OpenForReading("n.txt");
    ASSERT_EQ(status.TakeFailure(), 0);
    for (const NumberStep& step : c.steps) {
      const Number value =
          step.real ? Number(file.ReadScoreValue()) : Number(file.ReadIntegerValue());
      EXPECT_EQ(status.TakeFailure() != 0, step.fails);
      if (!step.fails) {
        EXPECT_EQ(value, step.value);
      }
    }
  }
}

TEST(HostileInputTest, ExponentsAtTheEndsOfTheRange) {
  // The extended range ends just above 1.19E4932: 10^4932 can be formed,
  // 10^4933 cannot. Upwards that makes the token invalid; downwards the
  // value vanishes. A Score ends below 2^127 (1.70E38) and holds no
  // magnitude below 2^-128 (2.94E-39): a larger value is an invalid number,
  // a smaller one is stored as 0.
  const struct {
    const char* token;
    std::optional<Number> extended;  // nothing: invalid token
    std::optional<Number> score;     // nothing: invalid for a Score
  } cases[] = {
      {"1E4931", "1e4931", std::nullopt},
      {"1E4932", "1e4932", std::nullopt},
      {"1E4933", std::nullopt, std::nullopt},
      {"0E4932", "0.0", "0.0"},
      {"0E4933", std::nullopt, std::nullopt},
      {"1E4998", std::nullopt, std::nullopt},
      {"1E4999", std::nullopt, std::nullopt},  // beyond the exponent's range
      {"1E-4932", "1e-4932", "0.0"},
      {"1E-4951", "0.0", "0.0"},
      {"1E-4998", "0.0", "0.0"},
      {"1E-4999", std::nullopt, std::nullopt},
      {"1.7014E38", "1.7014e38", "1.7014e38"},
      {"1.7015E38", "1.7015e38", std::nullopt},
      {"-1.7015E38", "-1.7015e38", std::nullopt},
      {"3E-39", "3e-39", "3e-39"},
      {"2.9E-39", "2.9e-39", "0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    FakePlatform platform;
    platform.files["n.txt"] = std::string(c.token) + " " + c.token;
    IoStatus status;
    InputTextFile file(platform, status);
    file.OpenForReading("n.txt");
    ASSERT_EQ(status.TakeFailure(), 0);
    const Extended extended = file.ReadScoreValue();
    EXPECT_EQ(status.TakeFailure() == 0, c.extended.has_value());
    // Within the few roundings of the power of ten, or exactly 0.
    if (c.extended) {
      EXPECT_LE(Magnitude(extended - c.extended->x), Magnitude(c.extended->x) * Exact(1, -56));
    }
    const Score score = file.ReadScore();
    EXPECT_EQ(status.TakeFailure() == 0, c.score.has_value());
    const Extended stored = score.Load();
    if (c.score) {
      EXPECT_LE(Magnitude(stored - c.score->x), Magnitude(c.score->x) * Exact(1, -39));
    } else {
      EXPECT_EQ(stored, Extended(0));
    }
  }
}

TEST(HostileInputTest, NumbersTooLargeForAScoreEndTheRunAsInvalidNumbers) {
  // A coefficient too large for a Score: the coefficient file counts as not
  // read. A mark too large: the participant file is faulty.
  std::string coefficients = kCoefficients;
  coefficients.replace(coefficients.find("1.5"), 3, "1E4932");
  FakePlatform tooLargeCoefficient;
  tooLargeCoefficient.files = {{"koeff.dat", coefficients}, {"TEILN_01.dat", ExampleFile()}};
  EXPECT_EQ(RunControl({"g", "3"}, tooLargeCoefficient), 1);
  EXPECT_NE(tooLargeCoefficient.console.find("\n Koeffizientendatei existiert nicht !\n"),
            std::string::npos);
  EXPECT_TRUE(tooLargeCoefficient.created.empty());

  FakePlatform tooLargeMark;
  tooLargeMark.files = {
      {"koeff.dat", kCoefficients},
      {"TEILN_01.dat", ExampleFile("Name: Pilot Eins", "Baupunkt 1: 7 1E4931 8")}};
  EXPECT_EQ(RunControl({"g", "3"}, tooLargeMark), 1);
  EXPECT_NE(tooLargeMark.console.find("TEILN_01.datDateien fehlerhaft Endergebnisse"),
            std::string::npos);
  EXPECT_EQ(tooLargeMark.created, (std::vector<std::string>{"Ergebnis.txt", "TN_Liste.txt"}));
}

}  // namespace
}  // namespace q7r
