/*
 * Writes whole competitions as maps from file name to content. ExampleParticipantLines and
 * SmallCompetition give fixed texts, Generator draws varied ones from a seed, and both get their
 * line ends from CrLfLines. The texts are in code page 437 until AsUtf8WithLf converts them. The
 * constant line vectors are filled by dynamic initialisation, so static initialisers of other
 * files must not call the functions that use them.
 */
#include "support/competition_text.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "textio/console.h"

namespace q7r::testing {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> ExampleParticipantLines(const std::string& name, int startNumber,
                                                 int channel) {
  // Tests address these lines by position, so an added or removed line shifts what they edit.
  std::vector<std::string> lines = {
      "Name: " + name,
      "Verein: MFV Musterstadt",
      "Start-Nr: " + std::to_string(startNumber),
      "Modell: Hochdecker A",
      "Kanal: " + std::to_string(channel),
      "Ger\x84usch: 82",
      "1. Baubewertung          Punktrichter 1    2    3",
      "-------------------------------------------------",
  };
  for (int item = 1; item <= 8; ++item) {
    lines.push_back("Baupunkt " + std::to_string(item) + ":                           7    7.5  8");
  }
  lines.push_back("");
  lines.push_back("2. Flugbewertung");
  lines.push_back("             1. Durchgang   2. Durchgang   3. Durchgang");
  lines.push_back("-------------------------------------------------------");
  for (int item = 1; item <= 13; ++item) {
    std::string label = "Flugfigur " + std::to_string(item) + ":";
    // The longest label, "Flugfigur 13:", has 13 characters, so resize pads here and never cuts.
    label.resize(16, ' ');
    lines.push_back(label + "7 7 8   8 7 7   6 7 7");
  }
  return lines;
}

namespace {

// 8 build coefficients on one line, then 13 for the flight split 7 + 6 over two lines, with free
// text after the last number.
const std::vector<std::string> kCoefficientLines = {
    "Baukoeffizienten",
    "10 10 10 10 10 10 10 10",
    "Flugkoeffizienten",
    "5 5 5 5 5 5 5",
    "5 5 5 5 5 5 und ein Kommentar",
    "Baufaktor",
    "1.5 und ein Kommentar",
    "Flugfaktor",
    "1",
};

const std::vector<std::string> kInfoLines = {"Vereinsmeisterschaft", "Flugplatz am See", "Datum "};

}  // namespace

Files SmallCompetition() {
  return Files{
      {"koeff.dat", CrLfLines(kCoefficientLines)},
      {"q7r_info.txt", CrLfLines(kInfoLines)},
      {"TEILN_01.dat", CrLfLines(ExampleParticipantLines("Pilot Eins", 1, 35))},
      {"TEILN_02.dat", CrLfLines(ExampleParticipantLines("Pilot Zwei", 2, 40))},
  };
}

namespace {

// Every draw comes from random_, so an extra or moved draw changes all that follows for a seed.
// The distributions and std::shuffle may differ between standard libraries, and the order of two
// draws joined by + is up to the compiler, so a test must not count on the exact text of a seed.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  Files Competition() {
    Files files;
    files["koeff.dat"] = Coefficients();
    if (Chance(4, 5)) files["q7r_info.txt"] = CrLfLines(kInfoLines);
    const int count = Between(1, 20);
    std::vector<int> startNumbers(static_cast<std::size_t>(count));
    std::iota(startNumbers.begin(), startNumbers.end(), 1);
    std::shuffle(startNumbers.begin(), startNumbers.end(), random_);
    // Sixty channels, 10 to 69, are shuffled and at most 20 dealt out, which keeps them distinct.
    std::vector<int> channels(60);
    std::iota(channels.begin(), channels.end(), 10);
    std::shuffle(channels.begin(), channels.end(), random_);
    for (int n = 1; n <= count; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      std::string name = n < 10 ? "TEILN_0" : "TEILN_";
      files[name + std::to_string(n) + ".dat"] = Participant(startNumbers[i], channels[i]);
    }
    return files;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  // Chance(4, 5) draws from 1 to 5 and holds for 1 to 4.
  bool Chance(int times, int of) { return Between(1, of) <= times; }

  // Never empty, or two numbers would run together.
  std::string Gap() {
    return Chance(1, 5) ? "\t" : std::string(static_cast<std::size_t>(Between(1, 4)), ' ');
  }

  // A mark of 0 to 10 in steps of a half, written as a judge would.
  std::string Mark() {
    // 15 halves give "7.5"; 14 give "7" or, one time in six, "7.0".
    const int halves = Between(0, 20);
    std::string text = std::to_string(halves / 2);
    if (halves % 2 != 0) return text + ".5";
    if (Chance(1, 6)) text += ".0";
    return text;
  }

  std::string Coefficients() {
    std::vector<std::string> lines = {"Koeffizienten der Baubewertung"};
    std::string line;
    // A break comes only between two numbers, so a group's last number stays on the line that may
    // end in a comment. line is cleared at the end so that the next group starts afresh.
    const auto group = [&](int count) {
      for (int i = 0; i < count; ++i) {
        line += std::to_string(Between(1, 12)) + Gap();
        // The rest of the last number's line is skipped with it.
        if (i + 1 < count && Chance(1, 4)) {
          lines.push_back(line);
          line.clear();
        }
      }
      lines.push_back(line + (Chance(1, 3) ? " ein Kommentar" : ""));
      line.clear();
    };
    group(8);
    lines.push_back("Koeffizienten der Flugbewertung");
    group(13);
    lines.push_back("Baufaktor");
    lines.push_back("1.5");
    lines.push_back("Flugfaktor");
    lines.push_back(Chance(1, 2) ? "0.5" : "1");
    return CrLfLines(lines);
  }

  std::string Participant(int startNumber, int channel) {
    // \224 is octal for the byte 0x94: the hex form would swallow the d and e after it, whereas an
    // octal escape ends after three digits.
    static const std::vector<std::string> kNames = {
        "Peter M\x81ller", "Anna Schr\224der", "J\x81rgen Wei\xE1", "Eva Brandt", "Max Kr\x84mer"};
    std::vector<std::string> lines;
    if (Chance(1, 5)) lines.push_back("Teilnehmer");
    lines.push_back("Name: " + kNames[static_cast<std::size_t>(Between(0, 4))]);
    lines.push_back("Verein: LSG " + std::to_string(Between(1, 99)));
    lines.push_back("Start-Nr:" + Gap() + std::to_string(startNumber));
    lines.push_back("Modell: Zeisig Z-" + std::to_string(Between(1, 9)));
    lines.push_back("Kanal:" + Gap() + std::to_string(channel));
    lines.push_back("Ger\x84usch:" + Gap() + std::to_string(Between(70, 90)));
    if (Chance(2, 3)) lines.push_back("1. Baubewertung     Punktrichter 1  2  3");
    // Headings may be missing, but a line of dashes stands before each block of items, its length
    // varying.
    lines.push_back(std::string(static_cast<std::size_t>(Between(1, 60)), '-'));
    for (int item = 1; item <= 8; ++item) {
      std::string line = "Baupunkt " + std::to_string(item) + ":";
      for (int judge = 1; judge <= 3; ++judge) line += Gap() + Mark();
      lines.push_back(line);
    }
    lines.push_back(Chance(1, 2) ? "" : "2. Flugbewertung");
    if (Chance(1, 2)) lines.push_back("       1. Durchgang   2. Durchgang   3. Durchgang");
    lines.push_back(std::string(static_cast<std::size_t>(Between(1, 60)), '-'));
    for (int item = 1; item <= 13; ++item) {
      std::string line = "Flugfigur " + std::to_string(item) + ":";
      for (int mark = 1; mark <= 9; ++mark) {
        line += Gap() + Mark();
        // The marks of a line may go on on the next line.
        if (mark == 6 && Chance(1, 8)) {
          lines.push_back(line);
          line.clear();
        }
      }
      lines.push_back(line);
    }
    if (Chance(1, 3)) lines.push_back("Bemerkungen: keine");
    std::string text = CrLfLines(lines);
    // The CR stays, so the text then ends in a lone CR.
    if (Chance(1, 10)) text.pop_back();  // the last line without its LF
    return text;
  }

  std::mt19937 random_;
};

}  // namespace

Files GeneratedCompetition(std::uint32_t seed) { return Generator(seed).Competition(); }

std::string AsUtf8WithLf(const std::string& legacy) {
  std::string text;
  for (std::size_t i = 0; i < legacy.size(); ++i) {
    // A lone CR is kept and goes through the conversion like other bytes.
    if (legacy[i] == '\r' && i + 1 < legacy.size() && legacy[i + 1] == '\n') continue;
    // char may be signed, and \x84 would be negative without the cast.
    text.append(Cp437ToUtf8(static_cast<unsigned char>(legacy[i])));
  }
  return text;
}

}  // namespace q7r::testing
