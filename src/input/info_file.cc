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

void SetDefaults(CompetitionInfo& info) {
  info.titleLines[1].Assign("Semi-Scale Q7R-B Wettbewerb");
  info.titleLines[2].Clear();
  info.dateLabel.Assign("Datum ");
}

}  // namespace

void ReadInfoFile(InputTextFile& file, IoStatus& status, CompetitionInfo& info,
                  ReaderObserver* observer) {
  if (!OpenOwnFile(file, status, kInfoFileName, observer)) {
    SetDefaults(info);
    return;
  }
  CompetitionInfo read;
  read.titleLines[1] = ReadInfoLine(file, 1, observer);
  read.titleLines[2] = ReadInfoLine(file, 2, observer);
  read.dateLabel = ReadInfoLine(file, 3, observer);
  const bool readFailed = file.ReadFailure() != 0;
  file.CloseTextFile();
  // The failure is dropped here, so that the score sheet that follows is
  // written normally; a file that could not be read gives the defaults, as
  // one that cannot be opened does.
  status.TakeFailure();
  if (readFailed) {
    SetDefaults(info);
    return;
  }
  info.titleLines[1] = read.titleLines[1];
  info.titleLines[2] = read.titleLines[2];
  info.dateLabel = read.dateLabel;
}

}  // namespace q7r
