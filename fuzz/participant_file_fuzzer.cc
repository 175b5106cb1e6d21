// ReadParticipantFile on arbitrary bytes, with the keyboard of an unattended
// run (a wait for a key ends at once, as if a key came then) or with a key
// pressed before the file is read (in the wait of an earlier file). The reader must return with
// nothing left pending and the file still open, write nothing to the console, wait at most once (a
// key, once there, is never taken), store only values a Score holds, read the same whatever the
// block size, and read exactly what a plain transcription of the reading rules, step by step,
// reads.
//
// Input: one byte (bit 0: key pressed before; bits 1-2: block size of the
// second reading), then the content of the participant file.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "input/participant_file.h"
#include "reading_model.h"
#include "textio/console.h"

namespace {

using q7r::fuzz::Model;
using q7r::fuzz::Require;

struct Reading {
  bool read = false;
  int keyWaits = 0;
  q7r::ParticipantEntry entry;
  q7r::CurrentMarks marks;
  q7r::ItemLabels labels;
};

// The participant file's reading rules, one step after the other, over the
// whole content. A wait for a key happens only at the end of the file: in a
// separator search, and in a label search once the label is full.
class ModelReader {
 public:
  ModelReader(std::string_view content, bool keyPressed) : model_(content), pressed_(keyPressed) {}

  bool Read(Reading& reading) {
    q7r::ParticipantEntry& entry = reading.entry;
    if (!TextField(entry.name) || !TextField(entry.club) ||
        !IntegerField(entry.startNumber, true) || !TextField(entry.model) ||
        !IntegerField(entry.channel, true) || !IntegerField(entry.noise, false)) {
      return Done(reading, false);
    }
    if (!Separator()) return Done(reading, false);
    for (int item = 1; item <= q7r::kBuildItems; ++item) {
      Label(reading.labels.buildItemLabels[item]);
      for (int judge = 1; judge <= q7r::kJudges; ++judge) {
        reading.marks.buildMarks[judge][item] = model_.ReadScore();
      }
      if (!EndOfItem()) return Done(reading, false);
    }
    if (!Separator()) return Done(reading, false);
    for (int item = 1; item <= q7r::kFlightItems; ++item) {
      Label(reading.labels.flightItemLabels[item]);
      for (int round = 1; round <= q7r::kRounds; ++round) {
        for (int judge = 1; judge <= q7r::kJudges; ++judge) {
          reading.marks.flightMarks[round][judge][item] = model_.ReadScore();
        }
      }
      if (!EndOfItem()) return Done(reading, false);
    }
    return Done(reading, true);
  }

 private:
  bool Done(Reading& reading, bool read) {
    Require(!model_.pending, "the model left a failure pending");
    reading.read = read;
    reading.keyWaits = waits_;
    return read;
  }
  bool Test() {
    const bool failed = model_.pending;
    model_.pending = false;
    return failed;
  }
  bool KeyWaiting(bool atEnd) {
    if (!pressed_ && atEnd) {
      pressed_ = true;
      ++waits_;
    }
    return pressed_;
  }
  // False when the file ends first.
  bool Colon() {
    for (;;) {
      const char ch = model_.ReadCharacter();
      if (Test() || ch == ':') return true;
      if (ch == q7r::fuzz::kMark) return false;
    }
  }
  bool TextField(q7r::ShortText& field) {
    if (!Colon()) return false;
    std::string value(1, model_.ReadCharacter());
    Test();
    value += model_.ReadLineText(80);
    model_.SkipToNextLine();
    if (Test()) return false;
    field.Assign(value);
    return true;
  }
  bool IntegerField(std::int16_t& field, bool skipRest) {
    if (!Colon()) return false;
    field = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(model_.ReadIntegerValue()) & 0xFFFFU));
    if (skipRest) model_.SkipToNextLine();
    return !Test();
  }
  bool Separator() {
    char ch = q7r::fuzz::kMark;
    for (;;) {
      model_.SkipToNextLine();
      const bool atEnd = model_.AtEnd();
      ch = model_.ReadCharacter();
      if (Test() || ch == '-' || KeyWaiting(atEnd)) break;
    }
    if (ch != '-') return false;
    model_.SkipToNextLine();
    return !Test();
  }
  void Label(q7r::ShortText& label) {
    label.Clear();
    for (;;) {
      const bool atEnd = model_.AtEnd();
      const char ch = model_.ReadCharacter();
      if (ch != ':') label.Append(ch);
      if (Test() || ch == ':' || KeyWaiting(label.full() && atEnd)) return;
    }
  }
  bool EndOfItem() {
    if (Test()) return false;
    model_.SkipToNextLine();
    return !Test();
  }

  Model model_;
  bool pressed_;
  int waits_ = 0;
};

std::unique_ptr<Reading> ReadWithBlocks(const std::string& content, std::size_t blockSize,
                                        bool keyPressedBefore) {
  q7r::fuzz::WatchedPlatform platform;
  platform.consoleAllowed = false;
  platform.blockSize = blockSize;
  platform.files["TEILN_01.dat"] = content;
  q7r::IoStatus status;
  q7r::Console console(platform);
  q7r::Keyboard keyboard(platform, console);
  // A key pressed before is one that ended the wait of an earlier file.
  if (keyPressedBefore) keyboard.KeyWaiting(true);
  q7r::InputTextFile file(platform, status);
  file.OpenForReading("TEILN_01.dat");
  Require(status.TakeFailure() == 0, "an existing file did not open");
  auto reading = std::make_unique<Reading>();
  reading->read = q7r::ReadParticipantFile(file, status, keyboard,
                                           {reading->entry, reading->marks, reading->labels});
  reading->keyWaits = platform.keyWaits - (keyPressedBefore ? 1 : 0);
  Require(status.TakeFailure() == 0, "the participant reader left a failure pending");
  Require(platform.openFiles() == 1, "the participant reader closed the file");
  Require(reading->keyWaits <= 1, "the reader waited for a key a second time");
  Require(q7r::fuzz::ValidMarks(reading->marks), "a mark holds a value no Score holds");
  file.CloseTextFile();
  Require(status.TakeFailure() == 0 && platform.openFiles() == 0, "the file did not close");
  Require(platform.files.size() == 1 && platform.files.begin()->second == content,
          "the participant file changed");
  return reading;
}

void RequireSame(const Reading& a, const Reading& b, bool compareWaits, const char* what) {
  Require(a.read == b.read, what);
  Require(!compareWaits || a.keyWaits == b.keyWaits, what);
  Require(q7r::fuzz::SameEntry(a.entry, b.entry), what);
  Require(q7r::fuzz::SameMarks(a.marks, b.marks), what);
  Require(q7r::fuzz::SameLabels(a.labels, b.labels), what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool keyPressedBefore = (data[0] & 1U) != 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto whole = ReadWithBlocks(content, 64 * 1024, keyPressedBefore);
  const auto pieces =
      ReadWithBlocks(content, q7r::fuzz::BlockSizeFrom(static_cast<std::uint8_t>(data[0] >> 1U)),
                     keyPressedBefore);
  RequireSame(*whole, *pieces, true, "the reading depends on the block size");
  auto model = std::make_unique<Reading>();
  ModelReader(content, keyPressedBefore).Read(*model);
  RequireSame(*whole, *model, true, "the reading differs from the reading rules");
  return 0;
}
