#include "input/participant_file.h"

#include <string>

namespace q7r {

namespace {

constexpr std::size_t kFieldLineLength = 80;

class ParticipantReader {
 public:
  ParticipantReader(InputTextFile& file, IoStatus& status, Keyboard& keyboard,
                    ReaderObserver* observer)
      : file_(file), status_(status), keyboard_(keyboard), observer_(observer) {}

  bool Read(ParticipantRecord record) {
    ParticipantEntry& entry = record.entry;
    if (!ReadTextField(HeaderField::kName, entry.name)) return false;
    if (!ReadTextField(HeaderField::kClub, entry.club)) return false;
    if (!ReadIntegerField(HeaderField::kStartNumber, entry.startNumber)) return false;
    if (!ReadTextField(HeaderField::kModel, entry.model)) return false;
    if (!ReadIntegerField(HeaderField::kChannel, entry.channel)) return false;
    // The rest of the noise line is passed over by the separator search.
    if (!ReadIntegerField(HeaderField::kNoise, entry.noise)) return false;
    if (!FindSeparator(ItemTable::kBuild)) return false;
    for (int item = 1; item <= kBuildItems; ++item) {
      ShortText& label = record.labels.buildItemLabels[item];
      ReadLabel(ItemTable::kBuild, item, label);
      for (int judge = 1; judge <= kJudges; ++judge) {
        record.marks.buildMarks[judge][item] =
            ReadScoreAt(file_, status_, observer_,
                        ValuePlace{ValuePlace::Kind::kBuildMark, {}, item, judge, 0});
      }
      if (!EndItemLine()) return false;
    }
    // The line after the eighth build line is passed over unseen by the
    // separator search's first skip: that is the gap line.
    if (!FindSeparator(ItemTable::kFlight)) return false;
    for (int item = 1; item <= kFlightItems; ++item) {
      ShortText& label = record.labels.flightItemLabels[item];
      ReadLabel(ItemTable::kFlight, item, label);
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          record.marks.flightMarks[round][judge][item] =
              ReadScoreAt(file_, status_, observer_,
                          ValuePlace{ValuePlace::Kind::kFlightMark, {}, item, judge, round});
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
  bool FindColon(HeaderField field) {
    const char ch = file_.ReadThrough(':');
    if (status_.FailureTaken()) return true;
    if (ch == ':') return true;
    if (observer_ != nullptr) observer_->ColonMissing(field, file_.Offset());
    return false;
  }

  // The value is the character right after the colon (usually a blank)
  // followed by the rest of that line.
  bool ReadTextField(HeaderField which, ShortText& field) {
    if (!FindColon(which)) return false;
    const std::uint64_t colonOffset = file_.Offset() - 1;
    std::string value(1, file_.ReadCharacter());
    status_.TakeFailure();
    value += file_.ReadLineText(kFieldLineLength);
    file_.SkipToNextLine();
    if (status_.FailureTaken()) return false;
    field.Assign(value);
    if (observer_ != nullptr) observer_->TextField(which, colonOffset, field.view());
    return true;
  }

  // Integer fields keep the low 16 bits of the number read, without a range
  // check: 65535 becomes -1. The rest of the line is skipped after the start
  // number and the channel, not after the noise value.
  bool ReadIntegerField(HeaderField which, std::int16_t& field) {
    if (!FindColon(which)) return false;
    const std::int32_t value = file_.ReadIntegerValue();
    field = static_cast<std::int16_t>(
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFU));
    if (observer_ != nullptr) {
      NumberRead read;
      read.place.kind = ValuePlace::Kind::kHeaderField;
      read.place.field = which;
      read.token = file_.LastToken();
      read.status = status_.PendingCode();
      read.integer = value;
      observer_->Number(read);
    }
    if (which != HeaderField::kNoise) file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  // Looks at the first character of each following line for a "-". At the
  // end of the file the search can only be ended by a key press, and the
  // file is then faulty. A key press is never taken from the keyboard, so
  // once pressed every later search stops after one line.
  bool FindSeparator(ItemTable table) {
    const std::uint64_t searchStart = file_.Offset();
    std::uint64_t lineStart = 0;  // set by every pass of the loop
    SearchEnd end = SearchEnd::kFound;
    char ch = kEndMark;
    for (;;) {
      file_.SkipToNextLine();
      lineStart = file_.Offset();
      ch = file_.ReadCharacter();
      if (status_.FailureTaken()) {
        end = SearchEnd::kFailure;
        break;
      }
      if (ch == '-') break;
      if (KeyEndsSearch(file_.AtPhysicalEnd(), end)) break;
    }
    if (observer_ != nullptr) observer_->SeparatorSearch(table, searchStart, lineStart, end);
    if (ch != '-') return false;
    file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  // The label is everything up to the first colon, over line ends too, kept
  // to 80 characters. At the end of the file end marks are appended until
  // the label is full, and then only a key press ends the search.
  void ReadLabel(ItemTable table, int item, ShortText& label) {
    const std::uint64_t labelStart = file_.Offset();
    SearchEnd end = SearchEnd::kFound;
    label.Clear();
    for (;;) {
      if (!label.full() && TakeBufferedLabel(label, end)) break;
      const char ch = file_.ReadCharacter();
      if (ch != ':') label.Append(ch);
      if (status_.FailureTaken()) {
        end = SearchEnd::kFailure;
        break;
      }
      if (ch == ':') break;
      if (KeyEndsSearch(label.full() && file_.AtPhysicalEnd(), end)) break;
      // A full label takes no more characters: the rest up to its colon is
      // passed over in one go. Until the end of the file no wait can come,
      // so the key test gives the same answer at every one of them.
      if (label.full() && file_.SkipPast(':')) break;
    }
    if (observer_ != nullptr)
      observer_->Label(table, item, labelStart, file_.Offset(), label.view(), end);
  }

  // The label search's steps over the characters that stand in the block,
  // until the label is full; true when the search has ended. The key test
  // of every such step gives the answer of the first: a key comes only
  // during a wait, and only the physical end of the file makes a step wait,
  // which a byte in the block never is.
  bool TakeBufferedLabel(ShortText& label, SearchEnd& end) {
    const std::string_view bytes = file_.Buffered();
    if (bytes.empty()) return false;
    const std::string_view room = bytes.substr(0, ShortText::kCapacity - label.size());
    if (room.front() == ':') {
      file_.Consume(1);
      return true;
    }
    label.Append(room.front());
    if (KeyEndsSearch(false, end)) {
      // A key pressed before: the search ends after one character.
      file_.Consume(1);
      return true;
    }
    const std::size_t colon = room.find(':', 1);
    const std::string_view text =
        room.substr(1, colon == std::string_view::npos ? colon : colon - 1);
    label.Append(text);
    file_.Consume(1 + text.size() + (colon != std::string_view::npos ? 1 : 0));
    return colon != std::string_view::npos;
  }

  // Asks the keyboard; mayBlock where the search can make no progress
  // without a key, which is where a run waits unless a key was pressed
  // before.
  bool KeyEndsSearch(bool mayBlock, SearchEnd& end) {
    if (!keyboard_.KeyWaiting(mayBlock)) return false;
    end = mayBlock ? SearchEnd::kEndOfFile : SearchEnd::kKeyPressed;
    return true;
  }

  bool EndItemLine() {
    if (status_.FailureTaken()) return false;
    file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

  InputTextFile& file_;
  IoStatus& status_;
  Keyboard& keyboard_;
  ReaderObserver* observer_;
};

}  // namespace

bool ReadParticipantFile(InputTextFile& file, IoStatus& status, Keyboard& keyboard,
                         ParticipantRecord record, ReaderObserver* observer) {
  // A read error makes the file faulty, wherever it came.
  return ParticipantReader(file, status, keyboard, observer).Read(record) &&
         file.ReadFailure() == 0;
}

}  // namespace q7r
