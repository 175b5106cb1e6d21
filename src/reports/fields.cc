/*
 * Formats integers, padded texts, the title and the date line as plain characters at a place the
 * caller supplies. A Put function takes the place to write and gives back the place after its last
 * byte, so calls chain without measuring what went before, and no closing zero is written. None of
 * them checks the room: the caller provides it beforehand, with NumberFieldRoom as the bound for
 * an integer.
 */
#include "reports/fields.h"

#include <algorithm>
#include <cstring>

#include "numeric/decimal_digits.h"

namespace q7r {

namespace {

char* PutBlanks(char* out, std::size_t count) {
  std::memset(out, ' ', count);
  return out + count;
}

char* PutText(char* out, std::string_view text) {
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The text of a field written by put, as a string of its own.
template <typename Put>
std::string AsString(std::size_t room, Put put) {
  // The string starts at its full room so that put can write in place; put must stay within that
  // room.
  std::string field(room, ' ');
  field.resize(static_cast<std::size_t>(put(field.data()) - field.data()));
  return field;
}

}  // namespace

std::string_view DashRule(std::size_t length) {
  constexpr std::string_view kDashes =
      "--------------------------------------------------------------------------------";
  // The view points into a string literal, so it outlives the call.
  return kDashes.substr(0, length);
}

char* PutRightAligned(char* out, std::string_view text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    out = PutBlanks(out, static_cast<std::size_t>(width) - text.size());
  }
  return PutText(out, text);
}

char* PutIntegerField(char* out, std::int32_t value, int width) {
  // Negating in unsigned arithmetic also covers the lowest value: -2147483648 gives 2147483648,
  // which a signed negation could not hold.
  const std::uint32_t magnitude =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int digits = DigitCount(magnitude);
  const int length = digits + (value < 0 ? 1 : 0);
  // The length is known before anything is written: -42 in width 5 has length 3, so two blanks
  // precede the sign.
  if (width > length) out = PutBlanks(out, static_cast<std::size_t>(width - length));
  if (value < 0) *out++ = '-';
  return PutDigits(magnitude, digits, out);
}

std::string IntegerField(std::int32_t value, int width) {
  return AsString(NumberFieldRoom(width),
                  [&](char* out) { return PutIntegerField(out, value, width); });
}

char* PutPaddedText(char* out, std::string_view text, int n) {
  if (n <= 0) return out;
  const auto count = static_cast<std::size_t>(n);
  const std::size_t taken = std::min(count, text.size());
  for (std::size_t i = 0; i < taken; ++i) out[i] = text[i] != '\0' ? text[i] : ' ';
  return PutBlanks(out + taken, count - taken);
}

char* PutCentredTitleLine(char* out, std::string_view title) {
  const std::size_t end = title.find('\0');
  const auto length = static_cast<int>(end == std::string_view::npos ? title.size() : end);
  // A title of 20 characters gets (75 - 20) / 2 = 27 blanks and may fill the other 53 positions.
  // There are at most 37 blanks, so the subtraction from 80 below cannot wrap.
  const int blanks = (75 - length) / 2;
  const std::size_t before = blanks > 0 ? static_cast<std::size_t>(blanks) : 0U;
  out = PutBlanks(out, before);
  return PutText(out, title.substr(0, kHeaderLineLimit - before));
}

char* PutDateTimeLine(char* out, std::string_view dateLabel, const RunClock& clock) {
  // The label may fill the line alone: the line is built whole, then cut.
  dateLabel = dateLabel.substr(0, kHeaderLineLimit);
  // Room for the cut label, six numbers of up to 68 bytes each, and the 12 fixed characters, for
  // which 16 are set aside.
  char line[kHeaderLineLimit + 6 * NumberFieldRoom(4) + 16];
  char* at = line;
  *at++ = ' ';
  at = PutText(at, dateLabel);
  *at++ = ' ';
  at = PutIntegerField(at, clock.day, 2);
  *at++ = '.';
  at = PutIntegerField(at, clock.month, 2);
  *at++ = '.';
  at = PutIntegerField(at, clock.year, 4);
  at = PutText(at, "  ");
  at = PutIntegerField(at, clock.hour, 2);
  *at++ = ':';
  at = PutIntegerField(at, clock.minute, 2);
  *at++ = ':';
  at = PutIntegerField(at, clock.second, 2);
  at = PutText(at, " Uhr");
  const auto length = std::min(static_cast<std::size_t>(at - line), kHeaderLineLimit);
  return PutText(out, std::string_view(line, length));
}

}  // namespace q7r
