// InputTextFile on arbitrary bytes, read in blocks of 1, 7, 13 or 65536 bytes,
// against a plain model of the reading rules that sees the whole file at
// once: every operation must give the same result, leave the same failure
// pending and stop at the same place, wherever the block edges fall.
//
// Input: one byte choosing the block size, one byte n, n bytes choosing the
// operations, then the file's content.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "numeric/number_token.h"
#include "reading_model.h"
#include "textio/text_input.h"

using q7r::fuzz::Model;
using q7r::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t blockSize = q7r::fuzz::BlockSizeFrom(data[0]);
  const std::size_t opCount = std::min<std::size_t>(data[1], size - 2);
  const std::string_view ops = input.substr(2, opCount);
  const std::string_view content = input.substr(2 + opCount);

  q7r::fuzz::WatchedPlatform platform;
  platform.blockSize = blockSize;
  platform.files["data.txt"] = std::string(content);
  q7r::IoStatus status;
  q7r::InputTextFile file(platform, status);
  file.OpenForReading("data.txt");
  Require(status.TakeFailure() == 0, "an existing file did not open");
  Model model(content);

  // The chosen operations, then a fixed round of them until the file is
  // read through; a few more steps past its end check that it stays there.
  const std::size_t stepLimit = ops.size() + 6 * content.size() + 12;
  std::size_t pastEnd = 0;
  for (std::size_t step = 0; step < stepLimit && pastEnd < 12; ++step) {
    const auto op = step < ops.size() ? static_cast<unsigned char>(ops[step])
                                      : static_cast<unsigned char>(step);
    switch (op % 7) {
      case 0:
        Require(file.ReadCharacter() == model.ReadCharacter(), "ReadCharacter differs");
        break;
      case 1: {
        const std::size_t maxLength = (op / 7) % 2 == 0 ? 80 : 255;
        Require(file.ReadLineText(maxLength) == model.ReadLineText(maxLength),
                "ReadLineText differs");
        break;
      }
      case 2:
        file.SkipToNextLine();
        model.SkipToNextLine();
        break;
      case 3:
        Require(file.ReadIntegerValue() == model.ReadIntegerValue(), "ReadIntegerValue differs");
        break;
      case 4:
        Require(q7r::fuzz::SameBits(file.ReadScoreValue(), model.ReadScoreValue()),
                "ReadScoreValue differs");
        break;
      case 5: {
        const q7r::Score score = file.ReadScore();
        Require(q7r::fuzz::ValidScore(score), "ReadScore stored a value no Score holds");
        Require(q7r::fuzz::SameBits(score, model.ReadScore()), "ReadScore differs");
        break;
      }
      default:
        Require((status.TakeFailure() != 0) == model.pending, "the pending failure differs");
        model.pending = false;
        break;
    }
    Require(status.Pending() == model.pending, "the pending failure differs");
    Require(!file.AtPhysicalEnd() || model.AtEnd(), "the end was met before the last byte");
    if (model.AtEnd()) ++pastEnd;
  }
  status.TakeFailure();
  file.CloseTextFile();
  Require(status.TakeFailure() == 0, "closing an open file failed");
  Require(platform.openFiles() == 0, "a file stayed open");
  return 0;
}
