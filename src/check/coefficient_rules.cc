/*
 * Judges koeff.dat while the run's own reader goes through it, adding findings in German for what
 * the reader would misread or silently pass over. The reader is handed this object and reports the
 * numbers through Number, which names the value, lets the shared base rules explain a failure, and
 * looks at the rest of the line only behind a factor or the last number of a group. The one state
 * kept between those calls is the offset where the current group began, so the numbers must arrive
 * in file order. Positions are byte offsets into the source's text, and the helpers pass views of
 * that text, not copies.
 */
#include "check/coefficient_rules.h"

#include <string>
#include <vector>

#include "model/competition_data.h"
#include "numeric/extended.h"
#include "numeric/number_token.h"
#include "textio/text_input.h"

namespace q7r {

CoefficientRules::CoefficientRules(const SourceFile& source, CheckReport& report)
    : FileRules(source, report) {
  runSays_ = "; q7r meldet \"Koeffizientendatei existiert nicht !\"";
}

void CoefficientRules::OpenFailed(int code) {
  AddWhole(Severity::kError,
           "kann nicht gelesen werden: " + source_.Reason(code) +
               "; q7r meldet \"Koeffizientendatei existiert nicht !\" und bricht ab",
           Then::kStop);
}

// The checks run from general to special, and each early return keeps a number already explained
// or cut off from drawing a second finding. Only a number that passes both is checked for its
// ending and its neighbours.
void CoefficientRules::Number(const NumberRead& read) {
  Reached(read.token.offset);
  std::string what;
  switch (read.place.kind) {
    case ValuePlace::Kind::kBuildCoefficient:
      what = "Baukoeffizient " + std::to_string(read.place.item);
      break;
    case ValuePlace::Kind::kFlightCoefficient:
      what = "Flugkoeffizient " + std::to_string(read.place.item);
      break;
    case ValuePlace::Kind::kBuildFactor:
      what = "Baufaktor";
      break;
    default:
      what = "Flugfaktor";
      break;
  }
  std::string hint;
  // The first line is passed over as the heading, whatever it holds: when
  // it is empty, the heading itself is read as the first coefficient.
  const std::string_view bytes = source_.bytes();
  if (read.status != 0 && read.place.kind == ValuePlace::Kind::kBuildCoefficient &&
      read.place.item == 1 && !bytes.empty() && (bytes[0] == '\r' || bytes[0] == '\n') &&
      source_.PositionOf(read.token.offset).line == 2) {
    hint =
        " (die erste Zeile ist leer: q7r überspringt nur sie und liest die Überschrift als "
        "Zahl)";
  }
  // Set before the returns below, so that GroupEnd has the start even if the first number was
  // faulty. The first flight coefficient replaces the start of the build group, which is finished
  // by then.
  if (read.place.item == 1) groupStart_ = read.token.offset;
  if (!Explain(read, what, false, ", ebenso jede weitere Zahl dahinter", hint)) return;
  if (CutAtEnd(read, what)) return;
  const std::string_view token = read.token.text;
  // "12." is quoted as written and reported as read as "12".
  if (!token.empty() && token.back() == '.') {
    Add(read.token.offset, Severity::kWarning,
        what + " " + Quoted(token) + " endet mit einem Punkt: q7r liest " +
            std::string(token.substr(0, token.size() - 1)) + "; fehlt die Ziffer dahinter?");
  }
  if (read.place.kind == ValuePlace::Kind::kBuildFactor ||
      read.place.kind == ValuePlace::Kind::kFlightFactor) {
    FactorEnd(read, what);
    return;
  }
  if (read.place.kind == ValuePlace::Kind::kBuildCoefficient && read.place.item == kBuildItems) {
    GroupEnd(read, "Baukoeffizienten", kBuildItems);
  } else if (read.place.kind == ValuePlace::Kind::kFlightCoefficient &&
             read.place.item == kFlightItems) {
    GroupEnd(read, "Flugkoeffizienten", kFlightItems);
  }
}

namespace {

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  // The words stay views into the line, so callers can subtract data() pointers to get offsets. At
  // the last word end is npos; substr then clamps the huge length to the line's end, and start
  // becomes npos to stop the loop.
  for (std::size_t start = line.find_first_not_of(" \t"); start != std::string_view::npos;) {
    const std::size_t end = line.find_first_of(" \t", start);
    words.push_back(line.substr(start, end - start));
    start = end == std::string_view::npos ? end : line.find_first_not_of(" \t", end);
  }
  return words;
}

// How many of the line's first words are numbers.
int LeadingNumbers(std::string_view line) {
  // Counting stops at the first word that is no number: "3 4 Summe 7" gives 2, so figures inside a
  // trailing comment don't count.
  int count = 0;
  for (const std::string_view word : Words(line)) {
    if (!ParseRealToken(word)) break;
    ++count;
  }
  return count;
}

}  // namespace

std::string_view CoefficientRules::RestOfLine(const NumberRead& read) const {
  const std::string_view bytes = source_.bytes();
  const std::uint64_t after = read.token.offset + read.token.text.size();
  // substr throws for a start beyond the end; a start exactly at the end is allowed and gives an
  // empty rest.
  if (after > bytes.size()) return {};
  const std::string_view rest = bytes.substr(after);
  return rest.substr(0, rest.find_first_of("\r\n"));
}

void CoefficientRules::FactorEnd(const NumberRead& read, const std::string& what) {
  const std::string_view bytes = source_.bytes();
  const std::vector<std::string_view> words = Words(RestOfLine(read));
  // A comment behind the factor is the file's own custom; a number there
  // is a factor written apart ("0. 5") or a second one.
  if (!words.empty() && ParseRealToken(words[0])) {
    const std::uint64_t offset = static_cast<std::uint64_t>(words[0].data() - bytes.data());
    Add(offset, Severity::kWarning,
        "hinter dem " + what + " " + Quoted(read.token.text) + " steht noch " + Quoted(words[0]) +
            ": q7r liest nur " + Quoted(read.token.text) + " und übergeht den Rest der Zeile");
  }
  if (read.score.Load() == Extended(0)) {
    Add(read.token.offset, Severity::kWarning,
        what + " ist 0: q7r rechnet " +
            (read.place.kind == ValuePlace::Kind::kFlightFactor
                 ? std::string("jede Flugwertung")
                 : std::string("die Baubewertung jedes Teilnehmers, dem Punktrichter 3 keine "
                               "Baunoten gibt,")) +
            " zu 0");
  }
}

void CoefficientRules::GroupEnd(const NumberRead& read, std::string_view group, int count) {
  const std::string_view bytes = source_.bytes();
  const std::string_view rest = RestOfLine(read);
  const std::vector<std::string_view> words = Words(rest);
  // Nothing or a comment behind the last number is in order; only a number directly behind it
  // shows a surplus.
  if (words.empty() || !ParseRealToken(words[0])) return;
  // For a count of 10 with "7 8" behind the last number, extra is 2 and the finding speaks of 12
  // numbers.
  const int extra = LeadingNumbers(rest);
  // The lines of the group, each with its count of numbers.
  const int firstLine = source_.PositionOf(groupStart_).line;
  const int lastLine = source_.PositionOf(read.token.offset).line;
  std::string lines;
  // The count per line helps to find the surplus only when the group spans several lines. The last
  // line's count includes the extra numbers.
  if (lastLine > firstLine) {
    std::uint64_t at = groupStart_;
    for (int line = firstLine; line <= lastLine; ++line) {
      const std::string_view text = source_.LineAt(at);
      std::size_t end = static_cast<std::size_t>(text.data() - bytes.data()) + text.size();
      lines += std::string(lines.empty() ? " (" : ", ") + "Zeile " + std::to_string(line) + ": " +
               std::to_string(LeadingNumbers(text)) + " Zahlen";
      // Steps over "\r\n", a lone "\r" or a lone "\n" as one line end: text ending at offset 52
      // before "\r\n" puts the next line at 54.
      if (end < bytes.size() && bytes[end] == '\r') ++end;
      if (end < bytes.size() && bytes[end] == '\n') ++end;
      at = end;
    }
    lines += ")";
  }
  const std::uint64_t offset = static_cast<std::uint64_t>(words[0].data() - bytes.data());
  Add(offset, Severity::kError,
      "die " + std::string(group) + " haben " + std::to_string(count + extra) + " Zahlen statt " +
          std::to_string(count) + lines + ": q7r liest die ersten " + std::to_string(count) +
          " und übergeht " + Quoted(words[0]) +
          "; steht eine Zahl zu viel in der Mitte, verrutscht jeder Koeffizient dahinter um eine "
          "Stelle");
}

}  // namespace q7r
