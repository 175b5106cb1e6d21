/*
 * Collects a line in a fixed buffer and passes it to the writer when it is full or finished. Text,
 * Blanks and Padded split long input into parts of at most kCapacity, the most that Room can
 * grant: 600 bytes go in as 512 and 88.
 */
#include "reports/report_line.h"

#include <algorithm>
#include <cstring>

namespace q7r {

ReportLine& ReportLine::Text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t count = std::min(text.size(), kCapacity);
    std::memcpy(Room(count), text.data(), count);
    // end_ moves only after Room has run, since Room may write the buffer out and reset it.
    end_ += count;
    text.remove_prefix(count);
  }
  return *this;
}

ReportLine& ReportLine::Blanks(std::size_t count) {
  while (count > 0) {
    const std::size_t part = std::min(count, kCapacity);
    std::memset(Room(part), ' ', part);
    end_ += part;
    count -= part;
  }
  return *this;
}

ReportLine& ReportLine::RightAligned(std::string_view text, int width) {
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    Blanks(static_cast<std::size_t>(width) - text.size());
  }
  return Text(text);
}

ReportLine& ReportLine::Padded(std::string_view text, int n) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0U;
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = std::min(count - done, kCapacity);
    // Once done passes the end of the text, the start is held at its size, because substr throws
    // beyond it; the remaining parts are then blanks.
    end_ =
        PutPaddedText(Room(part), text.substr(std::min(done, text.size())), static_cast<int>(part));
    done += part;
  }
  return *this;
}

void ReportLine::Write() {
  if (end_ == text_) return;
  out_.WriteText(std::string_view(text_, static_cast<std::size_t>(end_ - text_)));
  end_ = text_;
}

}  // namespace q7r
