#include "input/participant_file.h"

#include <string>

namespace q7r {

namespace {

constexpr std::size_t kFieldLineLength = 80;

class ParticipantReader {
 public:
  ParticipantReader(InputTextFile& file, IoStatus& status, Keyboard& keyboard)
      : file_(file), status_(status), keyboard_(keyboard) {}

  bool Read(ParticipantRecord record) {
    ParticipantEntry& entry = record.entry;
    if (!ReadTextField(entry.name)) return false;
    if (!ReadTextField(entry.club)) return false;
    if (!ReadIntegerField(entry.startNumber, true)) return false;
    if (!ReadTextField(entry.model)) return false;
    if (!ReadIntegerField(entry.channel, true)) return false;
    // The rest of the noise line is passed over by the separator search.
    if (!ReadIntegerField(entry.noise, false)) return false;
    if (!FindSeparator()) return false;
    for (int item = 1; item <= kBuildItems; ++item) {
      ShortText& label = record.labels.buildItemLabels[item];
      ReadLabel(label);
      for (int judge = 1; judge <= kJudges; ++judge) {
        record.marks.buildMarks[judge][item] = file_.ReadScore();
      }
      if (!EndItemLine()) return false;
    }
    // The line after the eighth build line is passed over unseen by the
    // separator search's first skip: that is the gap line.
    if (!FindSeparator()) return false;
    for (int item = 1; item <= kFlightItems; ++item) {
      ShortText& label = record.labels.flightItemLabels[item];
      ReadLabel(label);
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          record.marks.flightMarks[round][judge][item] = file_.ReadScore();
        }
      }
      if (!EndItemLine()) return false;
    }
    return true;
  }

 private:
  // Any text before the colon is passed over, over line ends too. A failure
  // while searching counts as found; the end of the file (or an end mark)
  // means the field is missing.
  bool FindColon() {
    const char ch = file_.ReadThrough(':');
    if (status_.FailureTaken()) return true;
    return ch == ':';
  }

  // The value is the character right after the colon (usually a blank)
  // followed by the rest of that line.
  bool ReadTextField(ShortText& field) {
    if (!FindColon()) return false;
    std::string value(1, file_.ReadCharacter());
    status_.TakeFailure();
    value += file_.ReadLineText(kFieldLineLength);
    file_.SkipToNextLine();
    if (status_.FailureTaken()) return false;
    field.Assign(value);
    return true;
  }

  // Integer fields keep the low 16 bits of the number read, without a range
  // check: 65535 becomes -1.
  bool ReadIntegerField(std::int16_t& field, bool skipRestOfLine) {
    if (!FindColon()) return false;
    field = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(file_.ReadIntegerValue()) & 0xFFFFU));
    if (skipRestOfLine) file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  // Looks at the first character of each following line for a "-". At the
  // end of the file the search can only be ended by a key press, and the
  // file is then faulty. A key press is never taken from the keyboard, so
  // once pressed every later search stops after one line.
  bool FindSeparator() {
    char ch = kEndMark;
    for (;;) {
      file_.SkipToNextLine();
      ch = file_.ReadCharacter();
      if (status_.FailureTaken()) break;
      if (ch == '-') break;
      if (keyboard_.KeyWaiting(file_.AtPhysicalEnd())) break;
    }
    if (ch != '-') return false;
    file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  // The label is everything up to the first colon, over line ends too, kept
  // to 80 characters. At the end of the file end marks are appended until
  // the label is full, and then only a key press ends the search.
  void ReadLabel(ShortText& label) {
    label.Clear();
    for (;;) {
      if (!label.full() && TakeBufferedLabel(label)) return;
      const char ch = file_.ReadCharacter();
      if (ch != ':') label.Append(ch);
      if (status_.FailureTaken()) break;
      if (ch == ':') break;
      if (keyboard_.KeyWaiting(label.full() && file_.AtPhysicalEnd())) break;
      // A full label takes no more characters: the rest up to its colon is
      // passed over in one go. Until the end of the file no wait can come,
      // so the key test gives the same answer at every one of them.
      if (label.full() && file_.SkipPast(':')) break;
    }
  }

  // The label search's steps over the characters that stand in the block,
  // until the label is full; true when the search has ended. The key test
  // of every such step gives the answer of the first: a key comes only
  // during a wait, and only the physical end of the file makes a step wait,
  // which a byte in the block never is.
  bool TakeBufferedLabel(ShortText& label) {
    const std::string_view bytes = file_.Buffered();
    if (bytes.empty()) return false;
    const std::string_view room = bytes.substr(0, ShortText::kCapacity - label.size());
    if (room.front() == ':') {
      file_.Consume(1);
      return true;
    }
    if (keyboard_.KeyWaiting(false)) {
      // A key pressed before: the search ends after one character.
      label.Append(room.front());
      file_.Consume(1);
      return true;
    }
    const std::size_t colon = room.find(':');
    const std::string_view text = room.substr(0, colon);
    label.Append(text);
    file_.Consume(text.size() + (colon != std::string_view::npos ? 1 : 0));
    return colon != std::string_view::npos;
  }

  bool EndItemLine() {
    if (status_.FailureTaken()) return false;
    file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  InputTextFile& file_;
  IoStatus& status_;
  Keyboard& keyboard_;
};

}  // namespace

bool ReadParticipantFile(InputTextFile& file, IoStatus& status, Keyboard& keyboard,
                         ParticipantRecord record) {
  return ParticipantReader(file, status, keyboard).Read(record);
}

}  // namespace q7r
