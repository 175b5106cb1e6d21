// ReaderObserver: what the three readers found, told as they find it, for a
// program that explains a competition's files instead of evaluating them.
// The readers call it only where something is found (a token, a field, a
// label, the end of a search), never per byte; a run attaches none and pays
// one pointer test at each of those points. Positions are byte offsets from
// the start of the file.
#ifndef Q7R_INPUT_READER_OBSERVER_H_
#define Q7R_INPUT_READER_OBSERVER_H_

#include <cstdint>
#include <string_view>

#include "numeric/score.h"
#include "textio/io_status.h"
#include "textio/text_input.h"

namespace q7r {

enum class HeaderField : std::uint8_t { kName, kClub, kStartNumber, kModel, kChannel, kNoise };
enum class ItemTable : std::uint8_t { kBuild, kFlight };

// What a number token is read for. item, judge and round count from 1 where
// they apply and are 0 where they do not.
struct ValuePlace {
  enum class Kind : std::uint8_t {
    kBuildCoefficient,
    kFlightCoefficient,
    kBuildFactor,
    kFlightFactor,
    kHeaderField,  // start number, channel or noise: see field
    kBuildMark,
    kFlightMark,
  };
  Kind kind = Kind::kBuildCoefficient;
  HeaderField field = HeaderField::kStartNumber;
  int item = 0;
  int judge = 0;
  int round = 0;
};

// One number read: the token as the file gave it, the status right after the
// read (0, or the code that the following test takes: 106 for a token of no
// valid form or one too large for a Score), and the value stored.
struct NumberRead {
  ValuePlace place;
  InputTextFile::Token token;
  std::uint16_t status = 0;
  Score score;               // real fields
  std::int32_t integer = 0;  // integer fields, before their cut to 16 bits
};

// How a search for a line of dashes or for an item's colon ended.
enum class SearchEnd : std::uint8_t {
  kFound,       // the "-" or the ":"
  kEndOfFile,   // at the physical end: a run waits for a key there
  kKeyPressed,  // a key press (one pressed earlier) ended it
  kFailure,     // a failure to read the file
};

class ReaderObserver {
 public:
  virtual ~ReaderObserver() = default;

  // The reader's own opening failed (koeff.dat, q7r_info.txt).
  virtual void OpenFailed(int /*code*/) {}
  virtual void Number(const NumberRead& /*read*/) {}

  // Participant file. A header colon search that met the end of the file
  // (or an end mark): the field is missing and the file faulty.
  virtual void ColonMissing(HeaderField /*field*/, std::uint64_t /*offset*/) {}
  // A text field as stored; colonOffset is where its colon stood.
  virtual void TextField(HeaderField /*field*/, std::uint64_t /*colonOffset*/,
                         std::string_view /*value*/) {}
  // A search for a line of dashes: searchStart is where reading stood when
  // it began (its first skip passes the rest of that line unseen), at is the
  // first character of the last line looked at.
  virtual void SeparatorSearch(ItemTable /*table*/, std::uint64_t /*searchStart*/,
                               std::uint64_t /*at*/, SearchEnd /*end*/) {}
  // An item's label as stored (cut to 80 characters); its search ran from
  // labelStart to labelEnd, past the colon when one was found.
  virtual void Label(ItemTable /*table*/, int /*item*/, std::uint64_t /*labelStart*/,
                     std::uint64_t /*labelEnd*/, std::string_view /*label*/, SearchEnd /*end*/) {}

  // Info file: line 1 and 2 are the titles, 3 the date label.
  virtual void InfoLine(int /*line*/, std::uint64_t /*offset*/, std::string_view /*text*/) {}
};

// Opens a reader's own file (koeff.dat, q7r_info.txt). False when it cannot
// be opened: the failure is taken and the observer, if one is attached, told
// the platform's whole code (the status keeps only 16 bits of it).
inline bool OpenOwnFile(InputTextFile& file, IoStatus& status, std::string_view name,
                        ReaderObserver* observer) {
  file.OpenForReading(name);
  const std::uint16_t code = status.TakeFailure();
  if (code != 0 && observer != nullptr) observer->OpenFailed(file.OpenFailure());
  return code == 0;
}

// Reads a real number token for the place and tells the observer, if one is
// attached, what was read.
inline Score ReadScoreAt(InputTextFile& file, const IoStatus& status, ReaderObserver* observer,
                         const ValuePlace& place) {
  const Score value = file.ReadScore();
  if (observer != nullptr) {
    NumberRead read;
    read.place = place;
    read.token = file.LastToken();
    read.status = status.PendingCode();
    read.score = value;
    observer->Number(read);
  }
  return value;
}

}  // namespace q7r

#endif  // Q7R_INPUT_READER_OBSERVER_H_
