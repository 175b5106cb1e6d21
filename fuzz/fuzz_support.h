// What every fuzz target shares: an in-memory platform that aborts on any
// misuse of a file handle, the block sizes the inputs choose from, and exact
// comparisons of the values a reader stores.
#ifndef Q7R_FUZZ_FUZZ_SUPPORT_H_
#define Q7R_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "model/competition_data.h"
#include "numeric/extended.h"
#include "numeric/score.h"
#include "support/fake_platform.h"

namespace q7r::fuzz {

// Ends the run with a message; libFuzzer records the input as a crash.
[[noreturn]] void Violation(const char* what);

inline void Require(bool condition, const char* what) {
  if (!condition) Violation(what);
}

// Block sizes that put the block edges everywhere (1), at odd places (7, 13)
// and nowhere within a fuzz input (the program's own 64 KiB).
std::size_t BlockSizeFrom(std::uint8_t selector);

// The fake platform, watched: a handle must be open where it is used, at
// most one file is open for reading and one for writing at any time, and the
// console is written only where the caller allows it.
class WatchedPlatform : public FakePlatform {
 public:
  bool consoleAllowed = true;

  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  void WriteConsoleText(std::string_view text) override;

  int openForReading() const { return static_cast<int>(reading_.size()); }
  int openForWriting() const { return static_cast<int>(writing_.size()); }

 private:
  std::set<FileHandle> reading_;
  std::set<FileHandle> writing_;
};

// The same value with the same bits, sign of zero included.
bool SameBits(Extended a, Extended b);
inline bool SameBits(Score a, Score b) { return SameBits(a.Load(), b.Load()); }

// A value a Score can hold: 0 (never a negative zero) or a magnitude from
// 2^-128 to below 2^127 with at most 40 significant bits.
bool ValidScore(Score value);

// Every Score and text the participant reader fills, compared exactly.
bool SameEntry(const ParticipantEntry& a, const ParticipantEntry& b);
bool SameMarks(const CurrentMarks& a, const CurrentMarks& b);
bool SameLabels(const ItemLabels& a, const ItemLabels& b);
bool SameCoefficients(const CoefficientSet& a, const CoefficientSet& b);
bool ValidMarks(const CurrentMarks& marks);
bool ValidCoefficients(const CoefficientSet& coefficients);

}  // namespace q7r::fuzz

#endif  // Q7R_FUZZ_FUZZ_SUPPORT_H_
