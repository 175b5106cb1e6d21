#include "input/info_file.h"

namespace q7r {

namespace {

constexpr std::size_t kInfoLineLength = 80;

ShortText ReadInfoLine(InputTextFile& file) {
  ShortText line(file.ReadLineText(kInfoLineLength));
  file.SkipToNextLine();
  return line;
}

}  // namespace

void ReadInfoFile(InputTextFile& file, IoStatus& status, CompetitionInfo& info) {
  file.OpenForReading(kInfoFileName);
  if (status.TakeFailure() != 0) {
    info.titleLines[1].Assign("Semi-Scale Q7R-B Wettbewerb");
    info.titleLines[2].Clear();
    info.dateLabel.Assign("Datum ");
    return;
  }
  info.titleLines[1] = ReadInfoLine(file);
  info.titleLines[2] = ReadInfoLine(file);
  info.dateLabel = ReadInfoLine(file);
  // A device failure while reading the lines, or closing the file, is
  // dropped here, so that the score sheet that follows is written normally.
  file.CloseTextFile();
  status.TakeFailure();
}

}  // namespace q7r
