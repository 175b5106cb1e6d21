/*
 * Splits report text at CR LF and builds such text from LF text or from single lines.
 */
#include "support/lines.h"

namespace q7r::testing {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // "a\r\nb" gives "a" and "b<no line end>"; a text ending in CR LF gets no extra empty line.
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string WithCrLf(const std::string& text) {
  std::string result;
  for (const char ch : text) {
    // The input must hold bare LF: an existing CR LF would become CR CR LF.
    if (ch == '\n') result += '\r';
    result += ch;
  }
  return result;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

}  // namespace q7r::testing
