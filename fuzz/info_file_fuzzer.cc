// ReadInfoFile on arbitrary bytes: the three texts must be exactly the first
// three lines as the reading rules give them (each up to 80 characters, in
// front of a CR or an end mark), nothing may be left pending and the file must
// be closed.
//
// Input: one byte (bits 0-1: block size; bit 2: no info file at all), then
// the content of q7r_info.txt.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/info_file.h"
#include "reading_model.h"

namespace {

using q7r::fuzz::Require;

std::string ModelLine(q7r::fuzz::Model& model) {
  std::string line = model.ReadLineText(80);
  model.SkipToNextLine();
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool present = (data[0] & 4U) == 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  q7r::fuzz::WatchedPlatform platform;
  platform.consoleAllowed = false;
  platform.blockSize = q7r::fuzz::BlockSizeFrom(data[0]);
  if (present) platform.files[std::string(q7r::kInfoFileName)] = content;
  q7r::IoStatus status;
  q7r::InputTextFile file(platform, status);
  q7r::CompetitionInfo info;
  // What an earlier reading left must not survive this one.
  info.titleLines[1].Assign("old title");
  info.titleLines[2].Assign("old title");
  info.dateLabel.Assign("old label");
  q7r::ReadInfoFile(file, status, info);

  Require(status.TakeFailure() == 0, "the info reader left a failure pending");
  Require(platform.openFiles() == 0, "the info file stayed open");
  Require(platform.created.empty(), "the info reader created a file");
  if (!present) {
    Require(info.titleLines[1].view() == "Semi-Scale Q7R-B Wettbewerb" &&
                info.titleLines[2].view().empty() && info.dateLabel.view() == "Datum ",
            "a missing info file did not give the defaults");
    return 0;
  }
  Require(platform.files.size() == 1 && platform.files.begin()->second == content,
          "the info file changed");
  q7r::fuzz::Model model(content);
  Require(info.titleLines[1].view() == ModelLine(model), "the first title line differs");
  Require(info.titleLines[2].view() == ModelLine(model), "the second title line differs");
  Require(info.dateLabel.view() == ModelLine(model), "the date label differs");
  return 0;
}
