/*
 * Builds the bytes of the coefficient, info and pilot files in memory and converts texts and
 * numbers for them; nothing here touches a file. Free texts pass through Cp437OrMark before they
 * are joined to a line, which makes one byte one column, so the padding can be worked out from the
 * size of the line. Marks and weights are written as the texts the record holds, not formatted
 * again.
 */
#include "desk/file_text.h"

#include <cstdint>

#include "check/legacy_text.h"
#include "numeric/decimal_digits.h"
#include "textio/console.h"

namespace q7r::desk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The code point of the UTF-8 sequence of the given length at text[at].
char32_t CodePoint(std::string_view text, std::size_t at, std::size_t length) {
  // The cast keeps bytes from 0x80 up from turning negative where char is signed. Example for two
  // bytes: C3 A4 gives 3 shifted left by 6, or 0x24, which is 0xE4, the letter ä.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (length == 2) return static_cast<char32_t>(((byte(0) & 0x1FU) << 6U) | (byte(1) & 0x3FU));
  if (length == 3) {
    return static_cast<char32_t>(((byte(0) & 0x0FU) << 12U) | ((byte(1) & 0x3FU) << 6U) |
                                 (byte(2) & 0x3FU));
  }
  return static_cast<char32_t>(((byte(0) & 0x07U) << 18U) | ((byte(1) & 0x3FU) << 12U) |
                               ((byte(2) & 0x3FU) << 6U) | (byte(3) & 0x3FU));
}

std::string Cp437OrMark(std::string_view utf8) {
  std::optional<std::string> text = ToCp437(utf8);
  if (text) return *text;
  std::string marked;
  // This works on bytes of the whole text: once one character has no place, every byte from 0x80
  // up becomes a question mark, so a two-byte character leaves two.
  for (const char ch : utf8) marked += static_cast<unsigned char>(ch) < 0x80 ? ch : '?';
  return marked;
}

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kLineEnd;
}

// text right-aligned in a field of the width; a longer text keeps one blank
// before it so that the numbers stay apart.
void RightAligned(std::string& out, std::string_view text, std::size_t width) {
  // "8.5" in a width of 6 gets three blanks. A text exactly as long as the width also gets one
  // blank and so ends one column further right.
  out.append(text.size() < width ? width - text.size() : 1, ' ');
  out += text;
}

// A mark as the file holds it: an open mark counts 0 until it is entered.
std::string_view MarkText(const Mark& mark) {
  // The view points into the mark itself, so it must be used while the mark exists.
  return mark.open() ? std::string_view("0") : std::string_view(mark.text);
}

// A label and its colon, padded so that the first mark ends in the column
// of judge 1's number in the heading.
std::string LabelPart(std::string_view label) { return Cp437OrMark(label) + ":"; }

}  // namespace

std::optional<std::string> ToCp437(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(utf8, at);
    // A length of 0 must end the conversion here: adding it to the position would keep the loop on
    // the same byte for ever.
    if (length == 0) return std::nullopt;
    const std::optional<unsigned char> mapped = Cp437Byte(CodePoint(utf8, at, length));
    if (!mapped) return std::nullopt;
    out += static_cast<char>(*mapped);
    at += length;
  }
  return out;
}

std::string FromCp437(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) out += Cp437ToUtf8(static_cast<unsigned char>(ch));
  return out;
}

std::string DecimalText(Score value) {
  const Extended x = value.Load();
  const bool negative = x < Extended(0);
  std::uint64_t scaled = 0;
  int places = 0;
  std::string digits;
  if (ShortDecimal(x, &scaled, &places)) {
    digits = std::to_string(scaled);
  } else {
    const SignificantDigits significant = EighteenDigits(x);
    digits.assign(significant.view());
    // The exponent is the power of ten of the first digit. 18 digits with exponent 2 leave 15
    // places; with exponent 20 they give -3, and the loop appends three zeros to reach the 21
    // digits before the point.
    places = significant.count - 1 - significant.exponent;
    while (places < 0) {
      digits += '0';
      ++places;
    }
  }
  // Only zeros after the point go: 850 with two places becomes 85 with one, while 10 with no
  // places keeps its zero.
  while (places > 0 && !digits.empty() && digits.back() == '0') {
    digits.pop_back();
    --places;
  }
  const auto shown = static_cast<std::size_t>(places);
  // At least one digit must stand before the point: 25 with two places is filled to 025 and
  // becomes 0.25. Digits that were stripped to nothing become 0.
  if (digits.size() <= shown) digits.insert(0, shown - digits.size() + 1, '0');
  if (shown > 0) digits.insert(digits.size() - shown, ".");
  return negative && digits != "0" ? "-" + digits : digits;
}

std::string CoefficientFileBytes(const Competition& competition) {
  std::string out;
  const auto numbers = [&out](const auto& values, std::size_t from, std::size_t to) {
    std::string line;
    for (std::size_t i = from; i < to; ++i) line += "  " + values[i];
    Line(out, line);
  };
  Line(out, "Koeffizienten der Baubewertung (8 Baupunkte)");
  numbers(competition.buildCoefficients, 0, kBuild);
  Line(out, "Koeffizienten der Flugbewertung (13 Flugfiguren)");
  // The flight coefficients take two lines, the first seven and then the rest; the upper index is
  // not included.
  numbers(competition.flightCoefficients, 0, 7);
  numbers(competition.flightCoefficients, 7, kFlight);
  Line(out, "Faktor der Baubewertung, wenn Punktrichter 3 keine Baunoten gibt");
  Line(out, "  " + competition.buildFactor + "      (zwei Punktrichter statt drei)");
  Line(out, "Faktor der Flugbewertung");
  Line(out, "  " + competition.flightFactor);
  return out;
}

std::string InfoFileBytes(const Competition& competition) {
  std::string out;
  // An empty title still writes its line, so the date label stays on the third.
  Line(out, Cp437OrMark(competition.titles[0]));
  Line(out, Cp437OrMark(competition.titles[1]));
  Line(out, Cp437OrMark(competition.dateLabel));
  return out;
}

std::string PilotFileBytes(const Competition& competition, const Pilot& pilot) {
  std::string out;
  Line(out, "Name: " + Cp437OrMark(pilot.name));
  Line(out, "Verein: " + Cp437OrMark(pilot.club));
  Line(out, "Start-Nr: " + std::to_string(pilot.startNumber));
  Line(out, "Modell: " + Cp437OrMark(pilot.model));
  Line(out, "Kanal: " + std::to_string(pilot.channel));
  // The escape is the code page 437 byte for ä, written directly because this literal does not
  // pass through ToCp437.
  Line(out, "Ger\x84usch: " + std::to_string(pilot.noise));
  Line(out, "1. Baubewertung");
  Line(out, "Punktrichter           1     2     3");
  Line(out, std::string(36, '-'));
  for (std::size_t item = 0; item < kBuild; ++item) {
    std::string line = LabelPart(competition.buildLabels[item]);
    // Judge 1's number stands in column 24, each further judge 6 to the right.
    const std::size_t first = line.size() < 18 ? 24 - line.size() : 6;
    // "Rumpf:" has 6 characters, so the width is 18 and the mark ends in column 24. From 18
    // characters on the width stays 6 and the whole row moves right.
    RightAligned(line, MarkText(pilot.build[item][0]), first);
    RightAligned(line, MarkText(pilot.build[item][1]), 6);
    RightAligned(line, MarkText(pilot.build[item][2]), 6);
    Line(out, line);
  }
  Line(out, "");
  Line(out, "2. Flugbewertung");
  Line(out, "                     1. Durchgang     2. Durchgang     3. Durchgang");
  Line(out, "Punktrichter            1    2    3      1    2    3      1    2    3");
  Line(out, std::string(69, '-'));
  for (std::size_t item = 0; item < kFlight; ++item) {
    std::string line = LabelPart(competition.flightLabels[item]);
    // Judge 1 of round 1 in column 25, the judges 5 apart, the rounds 7.
    for (std::size_t round = 0; round < kRoundCount; ++round) {
      for (std::size_t judge = 0; judge < kJudgeCount; ++judge) {
        std::size_t width = judge == 0 ? 7 : 5;
        // With a short label the marks end in columns 25, 30, 35, then 42, 47, 52, then 59, 64,
        // 69, the last being the length of the dashed line.
        if (round == 0 && judge == 0) width = line.size() < 20 ? 25 - line.size() : 5;
        RightAligned(line, MarkText(pilot.flight[item][round][judge]), width);
      }
    }
    Line(out, line);
  }
  if (!pilot.remark.empty()) {
    Line(out, "");
    Line(out, "Bemerkung: " + Cp437OrMark(pilot.remark));
  }
  return out;
}

}  // namespace q7r::desk
