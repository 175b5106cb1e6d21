#include "reports/fields.h"

namespace q7r {

namespace {

constexpr std::size_t kLineLimit = 80;

void Cut(std::string& line) {
  if (line.size() > kLineLimit) line.resize(kLineLimit);
}

}  // namespace

void AppendRightAligned(std::string& out, std::string_view text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - text.size(), ' ');
  }
  out.append(text);
}

std::string IntegerField(std::int32_t value, int width) {
  std::string text;
  std::uint32_t magnitude =
      value < 0 ? 0U - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  do {
    text.insert(text.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.insert(text.begin(), '-');
  std::string field;
  AppendRightAligned(field, text, width);
  return field;
}

std::string PaddedText(std::string_view text, int n) {
  std::string padded(static_cast<std::size_t>(n), ' ');
  for (std::size_t i = 0; i < padded.size() && i < text.size(); ++i) {
    if (text[i] != '\0') padded[i] = text[i];
  }
  return padded;
}

std::string CentredTitleLine(std::string_view title) {
  const std::size_t end = title.find('\0');
  const auto length = static_cast<int>(end == std::string_view::npos ? title.size() : end);
  const int blanks = (75 - length) / 2;
  std::string line(blanks > 0 ? static_cast<std::size_t>(blanks) : 0U, ' ');
  line.append(title);
  Cut(line);
  return line;
}

std::string DateTimeLine(std::string_view dateLabel, const RunClock& clock) {
  std::string line = " ";
  line += dateLabel;
  line += " ";
  line += IntegerField(clock.day, 2);
  line += ".";
  line += IntegerField(clock.month, 2);
  line += ".";
  line += IntegerField(clock.year, 4);
  line += "  ";
  line += IntegerField(clock.hour, 2);
  line += ":";
  line += IntegerField(clock.minute, 2);
  line += ":";
  line += IntegerField(clock.second, 2);
  line += " Uhr";
  Cut(line);
  return line;
}

}  // namespace q7r
