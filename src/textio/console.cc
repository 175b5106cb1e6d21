/*
 * Turns code page 437 text into UTF-8 and gathers it in one pending buffer until there is a reason
 * to show it. Write only appends to that buffer; LineEnd, Flush and ErrorLine empty it into the
 * terminal. Text without a line end therefore stays unseen until one of these runs or the console
 * is destroyed.
 */
#include "textio/console.h"

#include <array>

namespace q7r {

namespace {

// Code page 437, bytes 0x80 to 0xFF, as UTF-8.
constexpr std::array<std::string_view, 128> kUpperHalf = {
    "\xC3\x87",     "\xC3\xBC",     "\xC3\xA9",     "\xC3\xA2",     "\xC3\xA4",     "\xC3\xA0",
    "\xC3\xA5",     "\xC3\xA7",     "\xC3\xAA",     "\xC3\xAB",     "\xC3\xA8",     "\xC3\xAF",
    "\xC3\xAE",     "\xC3\xAC",     "\xC3\x84",     "\xC3\x85",     "\xC3\x89",     "\xC3\xA6",
    "\xC3\x86",     "\xC3\xB4",     "\xC3\xB6",     "\xC3\xB2",     "\xC3\xBB",     "\xC3\xB9",
    "\xC3\xBF",     "\xC3\x96",     "\xC3\x9C",     "\xC2\xA2",     "\xC2\xA3",     "\xC2\xA5",
    "\xE2\x82\xA7", "\xC6\x92",     "\xC3\xA1",     "\xC3\xAD",     "\xC3\xB3",     "\xC3\xBA",
    "\xC3\xB1",     "\xC3\x91",     "\xC2\xAA",     "\xC2\xBA",     "\xC2\xBF",     "\xE2\x8C\x90",
    "\xC2\xAC",     "\xC2\xBD",     "\xC2\xBC",     "\xC2\xA1",     "\xC2\xAB",     "\xC2\xBB",
    "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93", "\xE2\x94\x82", "\xE2\x94\xA4", "\xE2\x95\xA1",
    "\xE2\x95\xA2", "\xE2\x95\x96", "\xE2\x95\x95", "\xE2\x95\xA3", "\xE2\x95\x91", "\xE2\x95\x97",
    "\xE2\x95\x9D", "\xE2\x95\x9C", "\xE2\x95\x9B", "\xE2\x94\x90", "\xE2\x94\x94", "\xE2\x94\xB4",
    "\xE2\x94\xAC", "\xE2\x94\x9C", "\xE2\x94\x80", "\xE2\x94\xBC", "\xE2\x95\x9E", "\xE2\x95\x9F",
    "\xE2\x95\x9A", "\xE2\x95\x94", "\xE2\x95\xA9", "\xE2\x95\xA6", "\xE2\x95\xA0", "\xE2\x95\x90",
    "\xE2\x95\xAC", "\xE2\x95\xA7", "\xE2\x95\xA8", "\xE2\x95\xA4", "\xE2\x95\xA5", "\xE2\x95\x99",
    "\xE2\x95\x98", "\xE2\x95\x92", "\xE2\x95\x93", "\xE2\x95\xAB", "\xE2\x95\xAA", "\xE2\x94\x98",
    "\xE2\x94\x8C", "\xE2\x96\x88", "\xE2\x96\x84", "\xE2\x96\x8C", "\xE2\x96\x90", "\xE2\x96\x80",
    "\xCE\xB1",     "\xC3\x9F",     "\xCE\x93",     "\xCF\x80",     "\xCE\xA3",     "\xCF\x83",
    "\xC2\xB5",     "\xCF\x84",     "\xCE\xA6",     "\xCE\x98",     "\xCE\xA9",     "\xCE\xB4",
    "\xE2\x88\x9E", "\xCF\x86",     "\xCE\xB5",     "\xE2\x88\xA9", "\xE2\x89\xA1", "\xC2\xB1",
    "\xE2\x89\xA5", "\xE2\x89\xA4", "\xE2\x8C\xA0", "\xE2\x8C\xA1", "\xC3\xB7",     "\xE2\x89\x88",
    "\xC2\xB0",     "\xE2\x88\x99", "\xC2\xB7",     "\xE2\x88\x9A", "\xE2\x81\xBF", "\xC2\xB2",
    "\xE2\x96\xA0", "\xC2\xA0",
};

}  // namespace

std::string_view Cp437ToUtf8(unsigned char byte) {
  // The views returned point into static tables, so they stay valid after the call. The explicit
  // length of 1 lets byte 0x00 come back as one byte, not as an empty text.
  static const std::array<char, 128> kAscii = [] {
    std::array<char, 128> table{};
    for (int i = 0; i < 128; ++i) table[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return table;
  }();
  if (byte < 0x80) return std::string_view(&kAscii[byte], 1);
  // The table starts at 0x80: byte 0x84 takes entry 4, the two bytes C3 A4.
  return kUpperHalf[byte - 0x80U];
}

void Console::Write(std::string_view cp437) {
  for (const char ch : cp437) {
    // Where char is signed, 0x84 would compare as -124 and pass for ASCII without this cast.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      pending_.push_back(ch);
    } else {
      pending_.append(Cp437ToUtf8(byte));
    }
  }
}

void Console::LineEnd() {
  // The LF joins the buffer first, so line and end leave in one call, and an empty line still gets
  // past the empty test in Flush.
  pending_.push_back('\n');
  Flush();
}

void Console::Flush() {
  if (pending_.empty()) return;
  terminal_.WriteConsoleText(pending_);
  pending_.clear();
}

void Console::ErrorLine(std::string_view utf8) {
  Flush();
  // This text is already UTF-8 and bypasses Write, which would convert C3 and A4 separately into
  // five bytes.
  terminal_.WriteErrorLine(utf8);
}

}  // namespace q7r
