/*
 * Turns the bytes of a series file into a SeriesDefinition and a list of findings. Reader cuts the
 * bytes into lines, checks each for UTF-8, splits it at the colon and hands the value to the
 * method for its keyword, which either stores the value or adds a finding with its position.
 * Reading goes on after a fault, so one run reports faults from the whole file; what can be judged
 * only at the end is left to Complete. Titles and spellings are converted to code page 437 before
 * they are stored, while folders stay UTF-8.
 */
#include "series/series_file.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>

#include "check/legacy_text.h"
#include "evaluation/evaluation.h"
#include "platform/name_case.h"

namespace q7r {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// The upper-case letters of code page 437 and their lower-case partners.
constexpr std::pair<unsigned char, unsigned char> kCp437Upper[] = {
    {0x8E, 0x84},  // Ä ä
    {0x99, 0x94},  // Ö ö
    {0x9A, 0x81},  // Ü ü
    {0x80, 0x87},  // Ç ç
    {0x90, 0x82},  // É é
    {0x8F, 0x86},  // Å å
    {0x92, 0x91},  // Æ æ
    {0xA5, 0xA4},  // Ñ ñ
};

// The table has to come first: its bytes lie outside ASCII, and only what it does not list is left
// to FoldNameCase.
char FoldLetter(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  for (const auto& [upper, lower] : kCp437Upper) {
    if (byte == upper) return static_cast<char>(lower);
  }
  return FoldNameCase(ch);
}

// One line of the file with what its findings need: its number, and the
// offset in bytes of each character, so that a column counts characters.
class Line {
 public:
  Line(std::string_view text, int number) : text_(text), number_(number) {}

  std::string_view text() const { return text_; }
  int number() const { return number_; }

  // The column (from 1, in characters) of the byte at the offset.
  int ColumnAt(std::size_t offset) const {
    // In "Es zählen: 0" the 0 stands at byte offset 12, but "ä" takes two bytes, so 11 characters
    // precede it and the column is 12. A byte that starts no valid sequence counts as one
    // character, which also keeps the loop moving.
    int column = 1;
    std::size_t at = 0;
    while (at < offset && at < text_.size()) {
      const std::size_t length = Utf8SequenceLength(text_, at);
      at += length == 0 ? 1 : length;
      ++column;
    }
    return column;
  }

 private:
  std::string_view text_;
  int number_;
};

// Serves a single Read: the flags and the position of the count describe one file and are not
// reset. Findings come in the order of the lines, those for the whole file last.
class Reader {
 public:
  explicit Reader(SeriesFileReading& reading) : reading_(reading) {}

  void Read(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!bytes.empty() || number == 0) {
      ++number;
      const std::size_t end = bytes.find('\n');
      std::string_view text = bytes.substr(0, end);
      bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
      // kBlanks does not hold the carriage return, so it would otherwise stay at the end of the
      // value and spoil a round count or a number.
      if (text.ends_with('\r')) text.remove_suffix(1);
      TakeLine(Line(text, number));
      if (bytes.empty()) break;
    }
    Complete();
  }

 private:
  void Add(const Line& line, std::size_t offset, Severity severity, std::string text) {
    reading_.findings.push_back({std::string(kSeriesFileName), line.number(), line.ColumnAt(offset),
                                 severity, std::move(text)});
  }
  void AddForFile(std::string text) {
    reading_.findings.push_back(
        {std::string(kSeriesFileName), 0, 0, Severity::kError, std::move(text)});
  }

  void TakeLine(const Line& line) {
    const std::string_view text = line.text();
    // Tested before comments are skipped, so a wrongly encoded comment is a fault too. The methods
    // further on can rely on valid UTF-8.
    if (const std::optional<std::size_t> bad = FirstNonUtf8Byte(text)) {
      Add(line, *bad, Severity::kError,
          "Zeichen, das kein UTF-8 ist; die Datei muss in UTF-8 gespeichert sein");
      return;
    }
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos || text[start] == '#') return;
    // Only the first colon separates, so "Titel: Pokal: Finale" has the value "Pokal: Finale".
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
      Add(line, start, Severity::kError,
          "Zeile ohne Doppelpunkt; erwartet ist Titel:, Wettbewerb:, Punkte:, Es zählen: oder "
          "Schreibweise:");
      return;
    }
    const std::string keyword = KeywordOf(TrimmedText(text.substr(0, colon)));
    // Trimmed by hand rather than with TrimmedText because findings need the offset at which the
    // value starts. For an empty value that offset is the end of the line.
    std::size_t valueStart = colon + 1;
    while (valueStart < text.size() && kBlanks.find(text[valueStart]) != std::string_view::npos) {
      ++valueStart;
    }
    std::size_t valueEnd = text.size();
    while (valueEnd > valueStart && kBlanks.find(text[valueEnd - 1]) != std::string_view::npos) {
      --valueEnd;
    }
    const Value value{line, valueStart, text.substr(valueStart, valueEnd - valueStart)};
    if (keyword == "titel") {
      TakeTitle(value);
    } else if (keyword == "wettbewerb") {
      TakeCompetition(value);
    } else if (keyword == "punkte") {
      TakePoints(value);
    } else if (keyword == "es zählen" || keyword == "es zaehlen") {
      TakeCounted(value);
    } else if (keyword == "schreibweise") {
      TakeSpelling(value);
    } else {
      Add(line, start, Severity::kError,
          "unbekanntes Stichwort \"" + std::string(TrimmedText(text.substr(0, colon))) +
              "\"; erwartet ist Titel, Wettbewerb, Punkte, Es zählen oder Schreibweise");
    }
  }

  // What follows the colon, with where it starts in the line.
  struct Value {
    // A reference, so a Value must not outlive the TakeLine call that made it; what is kept goes
    // into the definition as a copy.
    const Line& line;
    std::size_t offset;
    std::string_view text;
  };

  // The keyword in lower case; "Ä", "Ö" and "Ü" are folded as well.
  static std::string KeywordOf(std::string_view text) {
    std::string keyword;
    bool blank = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char ch = text[at];
      if (kBlanks.find(ch) != std::string_view::npos) {
        blank = true;
        continue;
      }
      // A run of blanks is written as one blank, and only once another character follows, so "Es
      // zählen" still matches its keyword.
      if (blank) keyword += ' ';
      blank = false;
      if (text.substr(at, 2) == "Ä") {
        keyword += "ä";
        // "Ä" takes two bytes in UTF-8; this steps over the second one.
        ++at;
      } else {
        keyword += FoldNameCase(ch);
      }
    }
    return keyword;
  }

  // The value as code page 437; nothing, with a finding, when a character
  // has no place there.
  std::optional<std::string> Cp437Of(const Value& value) {
    std::size_t at = 0;
    std::optional<std::string> out = Cp437Text(value.text, &at);
    if (!out) {
      // At least 1, so that the message quotes something even where no sequence length is found.
      // The offset at counts from the start of the value, hence the sum with value.offset below.
      const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(value.text, at));
      Add(value.line, value.offset + at, Severity::kError,
          "das Zeichen \"" + std::string(value.text.substr(at, length)) +
              "\" gibt es in den Wettbewerbsdateien nicht (Codepage 437)");
    }
    return out;
  }

  // The flag is set before the value is checked. A keyword with a faulty value therefore counts as
  // present: Complete does not report it as missing as well, and a second line with it is still a
  // repetition.
  bool Once(const Value& value, bool& seen, std::string_view keyword) {
    if (seen) {
      Add(value.line, 0, Severity::kError,
          std::string(keyword) + ": steht zum zweiten Mal in der Datei");
      return false;
    }
    seen = true;
    return true;
  }

  void TakeTitle(const Value& value) {
    if (!Once(value, titleSeen_, "Titel")) return;
    if (value.text.empty()) {
      Add(value.line, value.offset, Severity::kError, "Titel: der Titel fehlt");
      return;
    }
    if (const std::optional<std::string> title = Cp437Of(value)) {
      reading_.definition.title = *title;
      // Measured after the conversion, where each character is one byte, so umlauts do not count
      // twice. The title is stored at full length all the same.
      if (title->size() > ShortText::kCapacity) {
        Add(value.line, value.offset, Severity::kWarning,
            "Titel: länger als " + std::to_string(ShortText::kCapacity) +
                " Zeichen, der Bericht zeigt nur die ersten");
      }
    }
  }

  // "FOLDER MODE ROUNDS": the folder may hold blanks, the mode and the
  // round count are the last two words.
  void TakeCompetition(const Value& value) {
    // Where each word starts. For "mein pokal g 3" these are 0, 5, 11 and 13: the mode is read at
    // 11, the rounds at 13, and everything before 11, trimmed, is the folder "mein pokal".
    std::vector<std::size_t> starts;
    const std::string_view text = value.text;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const bool blank = kBlanks.find(text[at]) != std::string_view::npos;
      if (!blank && (at == 0 || kBlanks.find(text[at - 1]) != std::string_view::npos)) {
        starts.push_back(at);
      }
    }
    if (starts.size() < 3) {
      Add(value.line, value.offset, Severity::kError,
          "Wettbewerb: erwartet ist ORDNER WERTUNG DURCHGÄNGE, zum Beispiel \"Wettbewerb: "
          "pokal g 3\"");
      return;
    }
    const std::size_t modeAt = starts[starts.size() - 2];
    const std::size_t roundsAt = starts.back();
    const std::string_view mode = TrimmedText(text.substr(modeAt, roundsAt - modeAt));
    const std::string_view rounds = text.substr(roundsAt);
    const std::string_view folder = TrimmedText(text.substr(0, modeAt));
    // Mode and rounds are both checked before giving up, so that a line with two faults gets two
    // findings.
    bool good = true;
    if (mode.size() != 1 || std::string_view("bfgBFG").find(mode[0]) == std::string_view::npos) {
      Add(value.line, value.offset + modeAt, Severity::kError,
          "Wettbewerb: die Wertung ist b, f oder g wie bei q7r, nicht \"" + std::string(mode) +
              "\"");
      good = false;
    }
    if (rounds.size() != 1 || rounds[0] < '0' || rounds[0] > '3') {
      Add(value.line, value.offset + roundsAt, Severity::kError,
          "Wettbewerb: die Anzahl Flugdurchgänge ist 0 bis 3 wie bei q7r, nicht \"" +
              std::string(rounds) + "\"");
      good = false;
    }
    if (!good) return;
    // Compared byte for byte. This comes before the check for the maximum, so a repeated folder is
    // reported as such even when the series is full.
    for (const SeriesCompetition& other : reading_.definition.competitions) {
      if (other.folder == folder) {
        Add(value.line, value.offset, Severity::kError,
            "Wettbewerb: der Ordner " + std::string(folder) + " steht schon in Zeile " +
                std::to_string(other.line));
        return;
      }
    }
    if (reading_.definition.competitions.size() == kMaxSeriesCompetitions) {
      Add(value.line, value.offset, Severity::kError,
          "Wettbewerb: mehr als " + std::to_string(kMaxSeriesCompetitions) +
              " Wettbewerbe nimmt eine Serie nicht");
      return;
    }
    SeriesCompetition competition;
    competition.folder = std::string(folder);
    TakeRunSettings(mode, rounds, competition.settings);
    // Put together anew with a single blank, however many stood between the two words.
    competition.modeText = std::string(mode) + " " + std::string(rounds);
    competition.line = value.line.number();
    reading_.definition.competitions.push_back(competition);
  }

  // A whole number of 0 to 9999 at the offset of the value's text.
  std::optional<int> NumberAt(const Value& value, std::size_t at, std::size_t length,
                              std::string_view keyword) {
    const std::string_view word = value.text.substr(at, length);
    int number = -1;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    // Parsing has to reach the end of the word, so "12a" is refused, and so is an empty word. The
    // length limit also refuses leading zeros beyond four digits: "0012" is 12, "00012" a fault.
    if (error != std::errc() || end != word.data() + word.size() || number < 0 || number > 9999 ||
        word.size() > 4) {
      Add(value.line, value.offset + at, Severity::kError,
          std::string(keyword) + ": \"" + std::string(word) +
              "\" ist keine ganze Zahl von 0 bis 9999");
      return std::nullopt;
    }
    return number;
  }

  void TakePoints(const Value& value) {
    if (!Once(value, pointsSeen_, "Punkte")) return;
    const std::string_view text = value.text;
    const std::size_t firstEnd = std::min(text.find_first_of(kBlanks), text.size());
    const std::string rule = KeywordOf(text.substr(0, firstEnd));
    SeriesDefinition& definition = reading_.definition;
    // "Promille" takes nothing after it; with more text it falls through to the error below, since
    // the rule is not "platz" either.
    if (rule == "promille" && firstEnd == text.size()) {
      definition.rule = PointsRule::kPerMille;
      return;
    }
    if (rule != "platz") {
      Add(value.line, value.offset, Severity::kError,
          "Punkte: erwartet ist \"Promille\" oder \"Platz\" mit den Punkten je Platz, zum "
          "Beispiel \"Punkte: Platz 20 17 15 13\"");
      return;
    }
    definition.rule = PointsRule::kPlaceTable;
    std::size_t at = firstEnd;
    bool rising = false;
    while (true) {
      at = text.find_first_not_of(kBlanks, at);
      if (at == std::string_view::npos) break;
      const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
      const std::optional<int> points = NumberAt(value, at, end - at, "Punkte");
      if (!points) return;
      // Only the first rise is reported: for "20 17 18 19" the warning names place 3, and 19 adds
      // none. The points are stored as written.
      if (!definition.placePoints.empty() && *points > definition.placePoints.back() && !rising) {
        rising = true;
        Add(value.line, value.offset + at, Severity::kWarning,
            "Punkte: Platz " + std::to_string(definition.placePoints.size() + 1) +
                " bekommt mehr Punkte als der Platz davor");
      }
      definition.placePoints.push_back(*points);
      at = end;
    }
    if (definition.placePoints.empty()) {
      Add(value.line, value.offset + text.size(), Severity::kError,
          "Punkte: nach \"Platz\" fehlen die Punkte je Platz");
      return;
    }
  }

  void TakeCounted(const Value& value) {
    if (!Once(value, countedSeen_, "Es zählen")) return;
    const std::optional<int> counted = NumberAt(value, 0, value.text.size(), "Es zählen");
    if (!counted) return;
    if (*counted == 0) {
      Add(value.line, value.offset, Severity::kError,
          "Es zählen: mindestens ein Ergebnis muss zählen");
      return;
    }
    reading_.definition.counted = *counted;
    // Set only for a usable count, so a line of 0 tells Complete that there is nothing to compare.
    // The position is kept because the comparison has to wait until the end.
    countedLine_ = value.line.number();
    countedColumn_ = value.line.ColumnAt(value.offset);
  }

  void TakeSpelling(const Value& value) {
    const std::size_t equals = value.text.find('=');
    if (equals == std::string_view::npos) {
      Add(value.line, value.offset, Severity::kError,
          "Schreibweise: erwartet ist \"Alte Schreibweise = Name\"");
      return;
    }
    const std::string_view fromText = TrimmedText(value.text.substr(0, equals));
    const std::string_view toText = TrimmedText(value.text.substr(equals + 1));
    if (fromText.empty() || toText.empty()) {
      Add(value.line, value.offset + (fromText.empty() ? 0 : equals + 1), Severity::kError,
          "Schreibweise: vor und nach \"=\" steht je ein Name");
      return;
    }
    // toText begins with a character other than a blank, so its first occurrence after the "=" is
    // where it starts. The offset is needed to place a finding of Cp437Of.
    const std::size_t toAt = value.text.find(toText, equals + 1);
    // Both sides are converted before either result is tested, so each side can get its own
    // finding.
    const std::optional<std::string> from = Cp437Of({value.line, value.offset, fromText});
    const std::optional<std::string> to = Cp437Of({value.line, value.offset + toAt, toText});
    if (!from || !to) return;
    if (FoldedName(*from) == FoldedName(*to)) {
      Add(value.line, value.offset, Severity::kWarning,
          "Schreibweise: beide Namen sind gleich, bis auf Groß- und Kleinschreibung und "
          "Leerzeichen; solche Namen ordnet die Serie ohnehin zu");
    }
    // Compared folded, as names are matched: a second entry differing only in letter case or
    // blanks would be ambiguous, and the first one stays.
    for (const Spelling& other : reading_.definition.spellings) {
      if (FoldedName(other.from) == FoldedName(*from)) {
        Add(value.line, value.offset, Severity::kError,
            "Schreibweise: für \"" + std::string(fromText) + "\" steht schon ein Name da");
        return;
      }
    }
    reading_.definition.spellings.push_back({*from, *to});
  }

  // Runs after the last line, because keywords may come in any order and "Es zählen" may stand
  // above the competitions it is compared with. Without any competition the comparison is skipped,
  // as that already has its own finding.
  void Complete() {
    const SeriesDefinition& definition = reading_.definition;
    if (!titleSeen_) AddForFile("Titel: fehlt, zum Beispiel \"Titel: Semi-Scale-Pokal 2026\"");
    if (definition.competitions.empty()) {
      AddForFile("Wettbewerb: kein Wettbewerb genannt, zum Beispiel \"Wettbewerb: pokal g 3\"");
    }
    if (!pointsSeen_) {
      AddForFile("Punkte: fehlt; \"Punkte: Promille\" oder \"Punkte: Platz 20 17 15 ...\"");
    }
    const auto count = static_cast<int>(definition.competitions.size());
    if (countedLine_ != 0 && definition.counted > count && count > 0) {
      reading_.findings.push_back(
          {std::string(kSeriesFileName), countedLine_, countedColumn_, Severity::kError,
           "Es zählen: " + std::to_string(definition.counted) +
               " Ergebnisse, aber die Serie hat nur " + std::to_string(count) + " Wettbewerbe"});
    }
  }

  SeriesFileReading& reading_;
  bool titleSeen_ = false;
  bool pointsSeen_ = false;
  bool countedSeen_ = false;
  int countedLine_ = 0;
  int countedColumn_ = 0;
};

}  // namespace

// Warnings alone leave this false, so a definition with only warnings is usable.
bool SeriesFileReading::HasError() const {
  return std::ranges::any_of(findings,
                             [](const Finding& f) { return f.severity == Severity::kError; });
}

SeriesFileReading ReadSeriesFile(std::string_view bytes) {
  SeriesFileReading reading;
  Reader(reading).Read(bytes);
  return reading;
}

std::optional<std::string> Cp437Text(std::string_view utf8, std::size_t* failedAt) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t length = Utf8SequenceLength(utf8, at);
    char32_t character = static_cast<unsigned char>(utf8[at]);
    if (length > 1) {
      // Keeps the payload bits of the lead byte: 5, 4 or 3 for a length of 2, 3 or 4. For "ä",
      // bytes C3 A4, the mask is 0x1F, which leaves 3; then 3 * 64 + 0x24 gives 0xE4.
      character &= 0x3FU >> (length - 1);
      for (std::size_t i = 1; i < length; ++i) {
        character = (character << 6U) | (static_cast<unsigned char>(utf8[at + i]) & 0x3FU);
      }
    }
    // A length of 0 on a byte from 0x80 up means that the text is no UTF-8, so the byte must not
    // be looked up as if it were a character.
    const std::optional<unsigned char> byte =
        (length == 0 && character >= 0x80) ? std::nullopt : Cp437Byte(character);
    // Control codes are refused as well, even if the code page has a byte for them.
    if (!byte || *byte < 0x20) {
      if (failedAt != nullptr) *failedAt = at;
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    at += length == 0 ? 1 : length;
  }
  return out;
}

std::string_view TrimmedText(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kBlanks);
  return text.substr(start, end - start + 1);
}

// Used for comparing only; the spellings themselves are stored unfolded. A blank is written just
// before the next character, so "Jörg  Gross" and "jörg gross" fold to the same text.
std::string FoldedName(std::string_view cp437) {
  std::string folded;
  bool blank = false;
  for (const char ch : TrimmedText(cp437)) {
    if (kBlanks.find(ch) != std::string_view::npos) {
      blank = true;
      continue;
    }
    if (blank) folded += ' ';
    blank = false;
    folded += FoldLetter(ch);
  }
  return folded;
}

}  // namespace q7r
