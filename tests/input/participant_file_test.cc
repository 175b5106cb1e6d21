#include "input/participant_file.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/extended_values.h"
#include "support/fake_platform.h"
#include "support/lines.h"

namespace q7r {
namespace {

using q7r::testing::JoinLines;
using testing::Number;

// The example participant file, one text per line.
std::vector<std::string> ExampleLines() {
  return {
      "Name: Pilot Eins",                                         // 0
      "Verein: MFV Musterstadt",                                  // 1
      "Start-Nr: 7",                                              // 2
      "Modell: Hochdecker A",                                     // 3
      "Kanal: 35",                                                // 4
      "Ger\x84usch: 82",                                          // 5
      "1. Baubewertung          Punktrichter 1    2    3",        // 6
      "-------------------------------------------------",        // 7
      "Baupunkt 1:                           7    7.5  8",        // 8
      "Baupunkt 2:                           6    6    6.5",      // 9
      "Baupunkt 3:                           8    8    7",        // 10
      "Baupunkt 4:                           5    5.5  6",        // 11
      "Baupunkt 5:                           7    7    7",        // 12
      "Baupunkt 6:                           9    8    8.5",      // 13
      "Baupunkt 7:                           6    6    6",        // 14
      "Baupunkt 8:                           7    8    7",        // 15
      "",                                                         // 16, the gap line
      "2. Flugbewertung",                                         // 17
      "             1. Durchgang   2. Durchgang   3. Durchgang",  // 18
      "-------------------------------------------------------",  // 19
      "Flugfigur 1:    7 7 8   8 7 7   6 7 7",                    // 20
      "Flugfigur 2:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 3:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 4:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 5:    7 7 8   8 7 7   6 7 7",  // 24
      "Flugfigur 6:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 7:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 8:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 9:    7 7 8   8 7 7   6 7 7",
      "Flugfigur 10:   7 7 8   8 7 7   6 7 7",
      "Flugfigur 11:   7 7 8   8 7 7   6 7 7",
      "Flugfigur 12:   7 7 8   8 7 7   6 7 7",
      "Flugfigur 13:   7 7 8   8 7 7   6 7 7",  // 32
  };
}

constexpr std::size_t kFirstBuildLine = 8;
constexpr std::size_t kFirstFlightLine = 20;

// The example with its first `count` lines only.
std::string ExampleCutAfter(std::size_t count) {
  std::vector<std::string> lines = ExampleLines();
  lines.resize(count);
  return JoinLines(lines);
}

// Everything the reader can store, in plain values for comparing.
struct Stored {
  std::string name, club, model;
  int startNumber = 0, channel = 0, noise = 0;
  std::array<std::string, kBuildItems> buildLabels;
  std::array<std::array<Number, kJudges>, kBuildItems> buildMarks{};  // [item][judge]
  std::array<std::string, kFlightItems> flightLabels;
  // [item][the file's order: round 1 judges 1..3, round 2 ..., round 3 ...]
  std::array<std::array<Number, std::size_t{kRounds} * kJudges>, kFlightItems> flightMarks{};
};

constexpr int kOldMark = 99;

// What an earlier participant left behind: a field that still holds it
// was not written.
Stored Old() {
  Stored old;
  old.name = old.club = old.model = "alt";
  old.startNumber = old.channel = old.noise = 1234;
  old.buildLabels.fill("alt");
  old.flightLabels.fill("alt");
  for (auto& item : old.buildMarks) item.fill(kOldMark);
  for (auto& item : old.flightMarks) item.fill(kOldMark);
  return old;
}

Stored Example() {
  Stored example;
  example.name = " Pilot Eins";
  example.club = " MFV Musterstadt";
  example.model = " Hochdecker A";
  example.startNumber = 7;
  example.channel = 35;
  example.noise = 82;
  example.buildMarks = {{{7, "7.5", 8},
                         {6, 6, "6.5"},
                         {8, 8, 7},
                         {5, "5.5", 6},
                         {7, 7, 7},
                         {9, 8, "8.5"},
                         {6, 6, 6},
                         {7, 8, 7}}};
  for (int i = 1; i <= kBuildItems; ++i) {
    example.buildLabels[static_cast<std::size_t>(i - 1)] = "Baupunkt " + std::to_string(i);
  }
  for (int i = 1; i <= kFlightItems; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    example.flightLabels[k] = "Flugfigur " + std::to_string(i);
    example.flightMarks[k] = {7, 7, 8, 8, 7, 7, 6, 7, 7};
  }
  return example;
}

// One reading of a participant file by a run that has the file open, with
// the record still holding an earlier participant's data.
struct ParticipantReading {
  ParticipantReading() { Put(Old()); }

  bool Read(const std::string& content) {
    platform.files["TEILN_01.dat"] = content;
    file.OpenForReading("TEILN_01.dat");
    EXPECT_EQ(status.TakeFailure(), 0);
    const bool read = ReadParticipantFile(file, status, keyboard, {entry, marks, labels});
    // Every way out of the reader follows a test of the status.
    EXPECT_EQ(status.TakeFailure(), 0);
    return read;
  }

  void Put(const Stored& s) {
    entry.name.Assign(s.name);
    entry.club.Assign(s.club);
    entry.model.Assign(s.model);
    entry.startNumber = static_cast<std::int16_t>(s.startNumber);
    entry.channel = static_cast<std::int16_t>(s.channel);
    entry.noise = static_cast<std::int16_t>(s.noise);
    for (int i = 1; i <= kBuildItems; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      labels.buildItemLabels[i].Assign(s.buildLabels[k]);
      for (int j = 1; j <= kJudges; ++j) {
        marks.buildMarks[j][i] = *Score::Store(s.buildMarks[k][static_cast<std::size_t>(j - 1)].x);
      }
    }
    for (int i = 1; i <= kFlightItems; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      labels.flightItemLabels[i].Assign(s.flightLabels[k]);
      std::size_t m = 0;
      for (int r = 1; r <= kRounds; ++r) {
        for (int j = 1; j <= kJudges; ++j) {
          marks.flightMarks[r][j][i] = *Score::Store(s.flightMarks[k][m++].x);
        }
      }
    }
  }

  Stored Get() const {
    Stored s;
    s.name = entry.name.view();
    s.club = entry.club.view();
    s.model = entry.model.view();
    s.startNumber = entry.startNumber;
    s.channel = entry.channel;
    s.noise = entry.noise;
    for (int i = 1; i <= kBuildItems; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      s.buildLabels[k] = labels.buildItemLabels[i].view();
      for (int j = 1; j <= kJudges; ++j) {
        s.buildMarks[k][static_cast<std::size_t>(j - 1)] = marks.buildMarks[j][i].Load();
      }
    }
    for (int i = 1; i <= kFlightItems; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      s.flightLabels[k] = labels.flightItemLabels[i].view();
      std::size_t m = 0;
      for (int r = 1; r <= kRounds; ++r) {
        for (int j = 1; j <= kJudges; ++j) {
          s.flightMarks[k][m++] = marks.flightMarks[r][j][i].Load();
        }
      }
    }
    return s;
  }

  FakePlatform platform;
  IoStatus status;
  InputTextFile file{platform, status};
  Console console{platform};
  Keyboard keyboard{platform, console};
  ParticipantEntry entry;
  CurrentMarks marks;
  ItemLabels labels;
};

void ExpectStored(const Stored& got, const Stored& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.club, want.club);
  EXPECT_EQ(got.model, want.model);
  EXPECT_EQ(got.startNumber, want.startNumber);
  EXPECT_EQ(got.channel, want.channel);
  EXPECT_EQ(got.noise, want.noise);
  EXPECT_EQ(got.buildLabels, want.buildLabels);
  EXPECT_EQ(got.buildMarks, want.buildMarks);
  EXPECT_EQ(got.flightLabels, want.flightLabels);
  EXPECT_EQ(got.flightMarks, want.flightMarks);
}

// The parts of a record that a fault stopped the reader from writing.
void KeepOldFlight(Stored& s) {
  const Stored old = Old();
  s.flightLabels = old.flightLabels;
  s.flightMarks = old.flightMarks;
}
void KeepOldBuildFrom(Stored& s, std::size_t item) {
  const Stored old = Old();
  for (std::size_t k = item - 1; k < kBuildItems; ++k) {
    s.buildLabels[k] = old.buildLabels[k];
    s.buildMarks[k] = old.buildMarks[k];
  }
  KeepOldFlight(s);
}

TEST(ParticipantFileTest, TheExample) {
  ParticipantReading reading;
  EXPECT_TRUE(reading.Read(JoinLines(ExampleLines())));
  ExpectStored(reading.Get(), Example());
  // Nothing made the reader wait.
  EXPECT_EQ(reading.platform.keyWaits, 0);
}

struct Variant {
  const char* what;
  std::function<void(std::vector<std::string>&)> edit;
  bool read;
  std::function<void(Stored&)> expect;  // changes to the example's record
  std::string lineEnd = "\r\n";
};

void Insert(std::vector<std::string>& lines, std::size_t before, const std::string& line) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(before), line);
}
void Erase(std::vector<std::string>& lines, std::size_t first, std::size_t count = 1) {
  const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(first);
  lines.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
}

// Variants that are read at normal speed: none of them may wait for a key.
TEST(ParticipantFileTest, VariantsOfTheExample) {
  const auto same = [](Stored&) {};
  const std::vector<Variant> variants = {
      {"CR alone ends the lines", [](auto&) {}, true, same, "\r"},
      {"a line without a colon between two header lines",
       [](auto& lines) {
         Insert(lines, 1, "Anmeldung vom Vortag");
         Insert(lines, 4, "noch eine Zeile ohne Doppelpunkt");
       },
       true, same},
      {"build heading left out", [](auto& lines) { Erase(lines, 6); }, true, same},
      {"several build heading lines",
       [](auto& lines) { Insert(lines, 6, "Bewertung vom Sonntag"); }, true, same},
      {"start number on the next line",
       [](auto& lines) {
         lines[2] = "Start-Nr:";
         Insert(lines, 3, "   7 Jahre dabei");
       },
       true, same},
      {"text behind the integers and the marks",
       [](auto& lines) {
         lines[4] = "Kanal: 35 MHz";
         lines[9] += "  nachgemessen";
         lines[kFirstFlightLine] += " Wind";
       },
       true, same},
      {"the marks of a flight line split over two lines",
       [](auto& lines) {
         lines[24] = "Flugfigur 5:    7 7 8   8 7 7";
         Insert(lines, 25, "\t\t6 7 7");
       },
       true, same},
      {"the marks of a build line on three lines",
       [](auto& lines) {
         lines[11] = "Baupunkt 4:  5";
         Insert(lines, 12, "");
         Insert(lines, 13, "5.5 6");
       },
       true, same},
      // The label runs on over the empty line's line end.
      {"empty line between build lines 2 and 3", [](auto& lines) { Insert(lines, 10, ""); }, true,
       [](Stored& s) { s.buildLabels[2] = "\r\nBaupunkt 3"; }},
      // An end mark within the file is read past, as any other character.
      {"end mark in the build heading and in a label",
       [](auto& lines) {
         lines[6] =
             "1. Bau\x1A"
             "bewertung";
         lines[kFirstBuildLine] = "Bau\x1Apunkt 1:  7    7.5  8";
       },
       true, [](Stored& s) { s.buildLabels[0] = "Bau\x1Apunkt 1"; }},
      {"tail after the last flight line",
       [](auto& lines) { lines.push_back("Unterschriften: 1 2 3 und noch mehr"); }, true, same},
      // Marks missing at the end of the file read as 0 without failure.
      {"last flight line with three marks",
       [](auto& lines) { lines.back() = "Flugfigur 13:   7 7 8"; }, true,
       [](Stored& s) { s.flightMarks[12] = {7, 7, 8, 0, 0, 0, 0, 0, 0}; }},
      {"a label of more than 80 characters",
       [](auto& lines) { lines[kFirstFlightLine] = std::string(90, 'F') + ": 1 2 3 4 5 6 7 8 9"; },
       true,
       [](Stored& s) {
         s.flightLabels[0] = std::string(80, 'F');
         s.flightMarks[0] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
       }},
      {"a name of more than 80 characters",
       [](auto& lines) { lines[0] = "Name:" + std::string(100, 'N'); }, true,
       [](Stored& s) { s.name = std::string(80, 'N'); }},
      {"negative and unusual marks are taken as read",
       [](auto& lines) { lines[kFirstBuildLine] = "Baupunkt 1: -3 .5 2.5E1"; }, true,
       [](Stored& s) {
         s.buildMarks[0] = {-3, "0.5", 25};
       }},
      // A separator line needs only its first character.
      {"separator of one dash", [](auto& lines) { lines[7] = "-"; }, true, same},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    std::vector<std::string> lines = ExampleLines();
    v.edit(lines);
    ParticipantReading reading;
    EXPECT_EQ(reading.Read(JoinLines(lines, v.lineEnd)), v.read);
    Stored want = Example();
    v.expect(want);
    ExpectStored(reading.Get(), want);
    EXPECT_EQ(reading.platform.keyWaits, 0);
  }
}

TEST(ParticipantFileTest, IntegerFieldsKeepTheirLow16Bits) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"65535", -1}, {"65536", 0},      {"32768", -32768},  {"-32769", 32767},  {"$FFFF", -1},
      {"-1", -1},    {"$7FFFFFFF", -1}, {"-2147483648", 0}, {"+100000", -31072}};
  for (const auto& [token, value] : cases) {
    SCOPED_TRACE(token);
    std::vector<std::string> lines = ExampleLines();
    lines[2] = "Start-Nr: " + token;
    lines[4] = "Kanal: " + token;
    lines[5] = "Ger\x84usch:" + token;
    ParticipantReading reading;
    EXPECT_TRUE(reading.Read(JoinLines(lines)));
    Stored want = Example();
    want.startNumber = want.channel = want.noise = value;
    ExpectStored(reading.Get(), want);
  }
}

// Faulty files: the reader stops at the fault and leaves what it stored.
struct Fault {
  const char* what;
  std::string content;
  std::function<void(Stored&)> expect;  // changes to the example's record
};

std::string ExampleWith(const std::function<void(std::vector<std::string>&)>& edit) {
  std::vector<std::string> lines = ExampleLines();
  edit(lines);
  return JoinLines(lines);
}

TEST(ParticipantFileTest, FaultyFiles) {
  const std::string lfOnly = JoinLines(ExampleLines(), "\n");
  const std::vector<Fault> faults = {
      // The name takes the line end and the club line; each later field
      // takes the colon of the line after its own.
      {"name line ending right after its colon",
       ExampleWith([](auto& lines) { lines[0] = "Name:"; }),
       [](Stored& s) {
         s = Old();
         s.name = "\r\nVerein: MFV Musterstadt";
         s.club = " 7";
         s.startNumber = 0;  // the word Hochdecker is no number
       }},
      {"heading with a colon before the name",
       ExampleWith([](auto& lines) { Insert(lines, 0, "Meldung: Sommerwettbewerb"); }),
       [](Stored& s) {
         s = Old();
         s.name = " Sommerwettbewerb";
         s.club = " Pilot Eins";
         s.startNumber = 0;  // the word MFV
       }},
      // The first word of the model line, with its colon, is the token.
      {"start number line ending right after its colon",
       ExampleWith([](auto& lines) { lines[2] = "Start-Nr:"; }),
       [](Stored& s) {
         s = Old();
         s.name = " Pilot Eins";
         s.club = " MFV Musterstadt";
         s.startNumber = 0;
       }},
      {"end mark in the name", ExampleWith([](auto& lines) {
         lines[0] =
             "Name: Pilot\x1A"
             " Eins";
       }),
       [](Stored& s) {
         s = Old();
         s.name = " Pilot";
       }},
      {"end mark before the club's colon", ExampleWith([](auto& lines) {
         lines[1] =
             "Ver\x1A"
             "ein: MFV Musterstadt";
       }),
       [](Stored& s) {
         s = Old();
         s.name = " Pilot Eins";
       }},
      {"channel not a number", ExampleWith([](auto& lines) { lines[4] = "Kanal: 35,5"; }),
       [](Stored& s) {
         const Stored example = Example();
         s = Old();
         s.name = example.name;
         s.club = example.club;
         s.startNumber = example.startNumber;
         s.model = example.model;
         s.channel = 0;
       }},
      {"file ending after its third line", ExampleCutAfter(3),
       [](Stored& s) {
         const Stored old = Old();
         s.model = old.model;
         s.channel = old.channel;
         s.noise = old.noise;
         KeepOldBuildFrom(s, 1);
       }},
      // Without a CR the whole file is one line: the name takes the blank
      // after its colon and 79 more bytes, and the club's search meets the
      // end of the file.
      {"LF line ends only", lfOnly,
       [&lfOnly](Stored& s) {
         s = Old();
         s.name = lfOnly.substr(5, 80);
       }},
      // The third mark read is the next line's first word.
      {"build line with two marks only", ExampleWith([](auto& lines) {
         lines[kFirstBuildLine] = "Baupunkt 1:                           7    7.5";
       }),
       [](Stored& s) {
         KeepOldBuildFrom(s, 2);
         s.buildMarks[0] = {7, "7.5", 0};
       }},
      // The failing mark stores 0; the next one is read as 0 while the
      // failure is pending, and is stored too.
      {"decimal comma in a mark", ExampleWith([](auto& lines) {
         lines[kFirstBuildLine] = "Baupunkt 1:                           7    7,5  8";
       }),
       [](Stored& s) {
         KeepOldBuildFrom(s, 2);
         s.buildMarks[0] = {7, 0, 0};
       }},
      {"build mark too large for a score", ExampleWith([](auto& lines) {
         lines[kFirstBuildLine + 2] = "Baupunkt 3:                           8    1E39 7";
       }),
       [](Stored& s) {
         KeepOldBuildFrom(s, 4);
         s.buildMarks[2] = {8, 0, 0};
       }},
      {"flight mark too large for a score", ExampleWith([](auto& lines) {
         lines[kFirstFlightLine + 1] = "Flugfigur 2:    7 7 8   8 7 7   6 7 -2E38";
       }),
       [](Stored& s) {
         const Stored old = Old();
         for (std::size_t k = 2; k < kFlightItems; ++k) {
           s.flightLabels[k] = old.flightLabels[k];
           s.flightMarks[k] = old.flightMarks[k];
         }
         s.flightMarks[1][8] = 0;
       }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    ParticipantReading reading;
    EXPECT_FALSE(reading.Read(f.content));
    Stored want = Example();
    f.expect(want);
    ExpectStored(reading.Get(), want);
    EXPECT_EQ(reading.platform.keyWaits, 0);
  }
}

// The header searches never ask for a key: a file ending in the header is
// faulty at once.
TEST(ParticipantFileTest, FileEndingInTheHeaderDoesNotWait) {
  ParticipantReading reading;
  EXPECT_FALSE(reading.Read(ExampleCutAfter(3)));
  EXPECT_EQ(reading.platform.keyWaits, 0);
}

// A key that ended the wait of an earlier file stays pressed for the rest of
// the run (keys typed outside a wait are no presses at all).
TEST(ParticipantFileTest, KeyPressedInAnEarlierWaitStopsEverySearchEarly) {
  {
    // The build separator search looks at the line after the noise line.
    ParticipantReading reading;
    reading.keyboard.KeyWaiting(true);
    EXPECT_FALSE(reading.Read(JoinLines(ExampleLines())));
    Stored want = Example();
    KeepOldBuildFrom(want, 1);
    ExpectStored(reading.Get(), want);
    EXPECT_EQ(reading.platform.keyWaits, 1);
  }
  {
    // With the separator right after the noise line the separator is found,
    // but the label search stops after one character, and the marks start
    // with the rest of the word.
    ParticipantReading reading;
    reading.keyboard.KeyWaiting(true);
    EXPECT_FALSE(reading.Read(ExampleWith([](auto& lines) { Erase(lines, 6); })));
    Stored want = Example();
    KeepOldBuildFrom(want, 2);
    want.buildLabels[0] = "B";
    want.buildMarks[0] = {0, 0, 0};
    ExpectStored(reading.Get(), want);
    EXPECT_EQ(reading.platform.keyWaits, 1);
  }
}

// Where a search can no longer change its result at the end of the file the
// reader waits for a key (the fake keyboard then gives one), exactly once.
TEST(ParticipantFileTest, FileEndingWhereTheReaderWaits) {
  const std::string marks80(80, kEndMark);
  const std::string mark1(1, kEndMark);
  struct Case {
    const char* what;
    std::string content;
    bool read;
    std::function<void(Stored&)> expect;
  };
  const std::vector<Case> cases = {
      {"file ending after the noise line", ExampleCutAfter(6), false,
       [](Stored& s) { KeepOldBuildFrom(s, 1); }},
      // The search looks at the heading and the build lines, and at the
      // gap line, whose first character is its CR; the skip after it then
      // passes over the flight heading's first line unseen. The flight
      // separator is taken for the build separator and the first eight
      // flight lines for the build lines, and the flight separator search
      // reaches the end of the file.
      {"build separator missing", ExampleWith([](auto& lines) { Erase(lines, 7); }), false,
       [](Stored& s) {
         for (std::size_t k = 0; k < kBuildItems; ++k) {
           s.buildLabels[k] = "Flugfigur " + std::to_string(k + 1);
           s.buildMarks[k] = {7, 7, 8};
         }
         KeepOldFlight(s);
       }},
      // The label search fills its label with end marks and waits; after the
      // key every later search stops after one character or one line.
      {"file ending after the fourth build line", ExampleCutAfter(kFirstBuildLine + 4), false,
       [&](Stored& s) {
         s.buildLabels[4] = marks80;
         for (std::size_t k = 5; k < kBuildItems; ++k) s.buildLabels[k] = mark1;
         for (std::size_t k = 4; k < kBuildItems; ++k) s.buildMarks[k] = {0, 0, 0};
         KeepOldFlight(s);
       }},
      {"file ending after the eighth build line", ExampleCutAfter(kFirstBuildLine + 8), false,
       [](Stored& s) { KeepOldFlight(s); }},
      // The separator is taken for the gap line and never found.
      {"flight separator right after the eighth build line",
       ExampleWith([](auto& lines) { Erase(lines, 16, 3); }), false,
       [](Stored& s) { KeepOldFlight(s); }},
      {"flight separator missing", ExampleWith([](auto& lines) { Erase(lines, 19); }), false,
       [](Stored& s) { KeepOldFlight(s); }},
      {"file ending after the fifth flight line", ExampleCutAfter(kFirstFlightLine + 5), true,
       [&](Stored& s) {
         s.flightLabels[5] = marks80;
         for (std::size_t k = 6; k < kFlightItems; ++k) s.flightLabels[k] = mark1;
         for (std::size_t k = 5; k < kFlightItems; ++k) s.flightMarks[k].fill(0);
       }},
      {"last flight line without its colon",
       ExampleWith([](auto& lines) { lines.back() = "Flugfigur 13"; }), true,
       [&](Stored& s) {
         s.flightLabels[12] = "Flugfigur 13\r\n" + std::string(66, kEndMark);
         s.flightMarks[12].fill(0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticipantReading reading;
    EXPECT_EQ(reading.Read(c.content), c.read);
    Stored want = Example();
    c.expect(want);
    ExpectStored(reading.Get(), want);
    EXPECT_EQ(reading.platform.keyWaits, 1);
  }
}

// The k-th block read covers the file's bytes 7(k-1) to 7k-1.
int ReadCoveringByte(std::size_t offset) { return static_cast<int>(offset / 7) + 1; }

TEST(ParticipantFileTest, ReadFailureInAHeaderFieldIsAFault) {
  // A failed read gives no byte any more, so the fields behind it are
  // never read from shifted bytes: in the colon search of the name (read
  // 1), on the byte after its colon (read 2, the colon being the last byte
  // of the first block) and inside the rest of its line (read 2).
  struct Case {
    int failingRead;
    std::string content;
  };
  const std::vector<Case> cases = {
      {1, JoinLines(ExampleLines())},
      {2, ExampleWith([](auto& lines) { lines[0] = "Name  : Pilot Eins"; })},
      {2, JoinLines(ExampleLines())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 20));
    ParticipantReading reading;
    reading.platform.FailCall(c.failingRead, FakePlatform::Step::kRead);
    EXPECT_FALSE(reading.Read(c.content));
    ExpectStored(reading.Get(), Old());
  }
}

TEST(ParticipantFileTest, ReadFailureInALabelEndsItWithAnEndMark) {
  // The failure falls on a block that starts inside the third label; the
  // search appends the 0x1A it reads there and ends, and the marks then start
  // with the rest of the label, which is no number.
  const std::string content = JoinLines(ExampleLines());
  const std::size_t start = content.find("Baupunkt 3");
  const std::size_t failing = (start / 7 + 1) * 7;
  ASSERT_LT(failing, start + 10);
  ParticipantReading reading;
  reading.platform.FailCall(ReadCoveringByte(failing), FakePlatform::Step::kRead);
  EXPECT_FALSE(reading.Read(content));
  Stored want = Example();
  KeepOldBuildFrom(want, 4);
  want.buildLabels[2] = content.substr(start, failing - start) + kEndMark;
  want.buildMarks[2] = {0, 0, 0};
  ExpectStored(reading.Get(), want);
  EXPECT_EQ(reading.platform.keyWaits, 0);
}

TEST(ParticipantFileTest, ReadFailureInTheSeparatorSearchIsAFault) {
  const std::string content = JoinLines(ExampleLines());
  const std::size_t separator = content.find("\r\n---") + 2;
  ParticipantReading reading;
  reading.platform.FailCall(ReadCoveringByte(separator), FakePlatform::Step::kRead);
  EXPECT_FALSE(reading.Read(content));
  Stored want = Example();
  KeepOldBuildFrom(want, 1);
  ExpectStored(reading.Get(), want);
  EXPECT_EQ(reading.platform.keyWaits, 0);
}

}  // namespace
}  // namespace q7r
