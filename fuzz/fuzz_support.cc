/*
 * Stops the process at the first broken rule and gives the fuzz targets their checks. A platform
 * wrapper tests each file call against the handles now open for reading or writing, then forwards
 * it to the fake platform underneath. Separate helpers compare two readings bit for bit and test
 * that stored numbers fit the score format. Handles must be opened, used and closed in that order,
 * with at most one input and one output open together.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace q7r::fuzz {

// abort() raises a signal that libFuzzer reports as a crash, keeping the input that caused it.
void Violation(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

std::size_t BlockSizeFrom(std::uint8_t selector) {
  constexpr std::size_t kSizes[] = {1, 7, 13, 64 * 1024};
  // The remainder keeps the index in range: selector 6 gives index 2, so blocks of 13 bytes. Tiny
  // blocks make tokens and line ends fall across block borders.
  return kSizes[selector % 4];
}

int WatchedPlatform::OpenForReading(std::string_view name, FileHandle* handle) {
  Require(reading_.empty(), "a second input file opened while one is open");
  const int code = FakePlatform::OpenForReading(name, handle);
  // A failed open records nothing, so reading or closing its handle afterwards is a violation.
  if (code == 0) reading_.insert(*handle);
  return code;
}

int WatchedPlatform::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                               std::size_t* received) {
  Require(reading_.count(handle) == 1, "read from a handle not open for reading");
  // A read into no room could yield only zero bytes, which looks like the end of the file.
  Require(capacity > 0, "read with no room in the buffer");
  return FakePlatform::ReadBlock(handle, buffer, capacity, received);
}

int WatchedPlatform::CreateForWriting(std::string_view name, FileHandle* handle) {
  Require(writing_.empty(), "a second output file created while one is open");
  const int code = FakePlatform::CreateForWriting(name, handle);
  if (code == 0) writing_.insert(*handle);
  return code;
}

int WatchedPlatform::WriteBlock(FileHandle handle, const char* data, std::size_t size,
                                std::size_t* written) {
  Require(writing_.count(handle) == 1, "write to a handle not open for writing");
  return FakePlatform::WriteBlock(handle, data, size, written);
}

int WatchedPlatform::Close(FileHandle handle) {
  // The sum is 0 for a second close or an unknown handle. The handle is forgotten before the
  // platform closes it, so it counts as closed even if that call reports an error.
  const bool known = reading_.erase(handle) + writing_.erase(handle) == 1;
  Require(known, "close of a handle that is not open");
  return FakePlatform::Close(handle);
}

void WatchedPlatform::WriteConsoleText(std::string_view text) {
  Require(consoleAllowed, "console written where nothing may be shown");
  FakePlatform::WriteConsoleText(text);
}

// Stricter than numeric equality: zeros of opposite sign differ.
bool SameBits(Extended a, Extended b) { return a.Decompose() == b.Decompose(); }

bool ValidScore(Score value) {
  const ExtendedParts parts = value.Load().Decompose();
  // The one zero accepted is positive, with an empty significand.
  if (parts.biasedExponent == 0) return parts.significand == 0 && !parts.negative;
  // 2^-128 <= magnitude < 2^127, with the 24 bits below the 40 kept clear.
  const int exponent = static_cast<int>(parts.biasedExponent) - kExtendedBias;
  // 1.5 passes with exponent 0 and clear low bits; an extended 0.1 not yet rounded to 40 bits
  // fails on the mask.
  return exponent >= -128 && exponent < 127 && (parts.significand & 0xFFFFFFU) == 0;
}

bool SameEntry(const ParticipantEntry& a, const ParticipantEntry& b) {
  return a.name == b.name && a.club == b.club && a.model == b.model &&
         a.startNumber == b.startNumber && a.channel == b.channel && a.noise == b.noise;
}

// Indices start at 1, so a difference in slot 0 goes unseen.
bool SameMarks(const CurrentMarks& a, const CurrentMarks& b) {
  for (int judge = 1; judge <= kJudges; ++judge) {
    for (int item = 1; item <= kBuildItems; ++item) {
      if (!SameBits(a.buildMarks[judge][item], b.buildMarks[judge][item])) return false;
    }
    for (int round = 1; round <= kRounds; ++round) {
      for (int item = 1; item <= kFlightItems; ++item) {
        if (!SameBits(a.flightMarks[round][judge][item], b.flightMarks[round][judge][item])) {
          return false;
        }
      }
    }
  }
  return true;
}

bool SameLabels(const ItemLabels& a, const ItemLabels& b) {
  for (int item = 1; item <= kBuildItems; ++item) {
    if (!(a.buildItemLabels[item] == b.buildItemLabels[item])) return false;
  }
  for (int item = 1; item <= kFlightItems; ++item) {
    if (!(a.flightItemLabels[item] == b.flightItemLabels[item])) return false;
  }
  return true;
}

// Also meaningful after a failed reading: both sets must then agree on the values stored before
// the stop and on those never reached.
bool SameCoefficients(const CoefficientSet& a, const CoefficientSet& b) {
  for (int item = 1; item <= kBuildItems; ++item) {
    if (!SameBits(a.buildCoefficients[item], b.buildCoefficients[item])) return false;
  }
  for (int item = 1; item <= kFlightItems; ++item) {
    if (!SameBits(a.flightCoefficients[item], b.flightCoefficients[item])) return false;
  }
  return SameBits(a.buildFactor, b.buildFactor) && SameBits(a.flightFactor, b.flightFactor);
}

// Entries the reader never reached are tested too, and pass as positive zero.
bool ValidMarks(const CurrentMarks& marks) {
  for (int judge = 1; judge <= kJudges; ++judge) {
    for (int item = 1; item <= kBuildItems; ++item) {
      if (!ValidScore(marks.buildMarks[judge][item])) return false;
    }
    for (int round = 1; round <= kRounds; ++round) {
      for (int item = 1; item <= kFlightItems; ++item) {
        if (!ValidScore(marks.flightMarks[round][judge][item])) return false;
      }
    }
  }
  return true;
}

bool ValidCoefficients(const CoefficientSet& coefficients) {
  for (int item = 1; item <= kBuildItems; ++item) {
    if (!ValidScore(coefficients.buildCoefficients[item])) return false;
  }
  for (int item = 1; item <= kFlightItems; ++item) {
    if (!ValidScore(coefficients.flightCoefficients[item])) return false;
  }
  return ValidScore(coefficients.buildFactor) && ValidScore(coefficients.flightFactor);
}

}  // namespace q7r::fuzz
