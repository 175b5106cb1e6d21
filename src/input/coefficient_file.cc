#include "input/coefficient_file.h"

namespace q7r {

namespace {

constexpr std::size_t kSkippedLineLength = 255;

// Discards the rest of the current line, whatever its length.
void SkipLine(InputTextFile& file) {
  file.ReadLineText(kSkippedLineLength);
  file.SkipToNextLine();
}

class CoefficientReader {
 public:
  CoefficientReader(InputTextFile& file, IoStatus& status, ReaderObserver* observer)
      : file_(file), status_(status), observer_(observer) {}

  bool ReadGroups(CoefficientSet& coefficients) {
    SkipLine(file_);
    // A failure on the first heading only leaves the build coefficients out.
    if (!status_.FailureTaken()) {
      for (int i = 1; i <= kBuildItems; ++i) {
        coefficients.buildCoefficients[i] = Read(ValuePlace::Kind::kBuildCoefficient, i);
        if (status_.FailureTaken()) return false;
      }
    }
    SkipLine(file_);  // the rest of the line of the 8th coefficient
    if (status_.FailureTaken()) return false;
    SkipLine(file_);  // the heading of the flight coefficients
    if (status_.FailureTaken()) return false;
    for (int i = 1; i <= kFlightItems; ++i) {
      coefficients.flightCoefficients[i] = Read(ValuePlace::Kind::kFlightCoefficient, i);
      if (status_.FailureTaken()) return false;
    }
    SkipLine(file_);
    if (status_.FailureTaken()) return false;
    SkipLine(file_);  // the heading of the build factor
    if (status_.FailureTaken()) return false;
    coefficients.buildFactor = Read(ValuePlace::Kind::kBuildFactor, 0);
    file_.SkipToNextLine();
    if (status_.FailureTaken()) return false;
    SkipLine(file_);  // the heading of the flight factor
    if (status_.FailureTaken()) return false;
    coefficients.flightFactor = Read(ValuePlace::Kind::kFlightFactor, 0);
    file_.SkipToNextLine();
    return !status_.FailureTaken();
  }

 private:
  Score Read(ValuePlace::Kind kind, int item) {
    ValuePlace place;
    place.kind = kind;
    place.item = item;
    return ReadScoreAt(file_, status_, observer_, place);
  }

  InputTextFile& file_;
  IoStatus& status_;
  ReaderObserver* observer_;
};

}  // namespace

bool ReadCoefficientFile(InputTextFile& file, IoStatus& status, CoefficientSet& coefficients,
                         ReaderObserver* observer) {
  if (!OpenOwnFile(file, status, kCoefficientFileName, observer)) return false;
  // A read error makes the file faulty, wherever it came.
  const bool read =
      CoefficientReader(file, status, observer).ReadGroups(coefficients) && file.ReadFailure() == 0;
  file.CloseTextFile();
  return read;
}

}  // namespace q7r
