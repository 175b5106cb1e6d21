#include "input/info_file.h"

namespace q7r {

namespace {

constexpr std::size_t kInfoLineLength = 80;

ShortText ReadInfoLine(InputTextFile& file, int number, ReaderObserver* observer) {
  const std::uint64_t offset = file.Offset();
  ShortText line(file.ReadLineText(kInfoLineLength));
  if (observer != nullptr) observer->InfoLine(number, offset, line.view());
  file.SkipToNextLine();
  return line;
}

}  // namespace

void ReadInfoFile(InputTextFile& file, IoStatus& status, CompetitionInfo& info,
                  ReaderObserver* observer) {
  file.OpenForReading(kInfoFileName);
  if (const std::uint16_t code = status.TakeFailure(); code != 0) {
    if (observer != nullptr) observer->OpenFailed(code);
    info.titleLines[1].Assign("Semi-Scale Q7R-B Wettbewerb");
    info.titleLines[2].Clear();
    info.dateLabel.Assign("Datum ");
    return;
  }
  info.titleLines[1] = ReadInfoLine(file, 1, observer);
  info.titleLines[2] = ReadInfoLine(file, 2, observer);
  info.dateLabel = ReadInfoLine(file, 3, observer);
  // A device failure while reading the lines, or closing the file, is
  // dropped here, so that the score sheet that follows is written normally.
  file.CloseTextFile();
  status.TakeFailure();
}

}  // namespace q7r
