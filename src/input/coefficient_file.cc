#include "input/coefficient_file.h"

namespace q7r {

namespace {

constexpr std::size_t kSkippedLineLength = 255;

// Discards the rest of the current line, whatever its length.
void SkipLine(InputTextFile& file) {
  file.ReadLineText(kSkippedLineLength);
  file.SkipToNextLine();
}

bool ReadGroups(InputTextFile& file, IoStatus& status, CoefficientSet& coefficients) {
  SkipLine(file);
  // A failure on the first heading only leaves the build coefficients out.
  if (!status.FailureTaken()) {
    for (int i = 1; i <= kBuildItems; ++i) {
      coefficients.buildCoefficients[i] = file.ReadScore();
      if (status.FailureTaken()) return false;
    }
  }
  SkipLine(file);  // the rest of the line of the 8th coefficient
  if (status.FailureTaken()) return false;
  SkipLine(file);  // the heading of the flight coefficients
  if (status.FailureTaken()) return false;
  for (int i = 1; i <= kFlightItems; ++i) {
    coefficients.flightCoefficients[i] = file.ReadScore();
    if (status.FailureTaken()) return false;
  }
  SkipLine(file);
  if (status.FailureTaken()) return false;
  SkipLine(file);  // the heading of the build factor
  if (status.FailureTaken()) return false;
  coefficients.buildFactor = file.ReadScore();
  file.SkipToNextLine();
  if (status.FailureTaken()) return false;
  SkipLine(file);  // the heading of the flight factor
  if (status.FailureTaken()) return false;
  coefficients.flightFactor = file.ReadScore();
  file.SkipToNextLine();
  return !status.FailureTaken();
}

}  // namespace

bool ReadCoefficientFile(InputTextFile& file, IoStatus& status, CoefficientSet& coefficients) {
  file.OpenForReading(kCoefficientFileName);
  if (status.FailureTaken()) return false;
  const bool read = ReadGroups(file, status, coefficients);
  file.CloseTextFile();
  return read;
}

}  // namespace q7r
