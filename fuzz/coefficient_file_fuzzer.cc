// ReadCoefficientFile on arbitrary bytes. It must return with nothing left
// pending and the file closed, store only values a Score holds, come to the
// same result and the same coefficients whatever the block size, and read
// exactly what a plain transcription of the reading rules reads.
//
// Input: one byte choosing the block size of the second reading, then the
// content of koeff.dat.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "input/coefficient_file.h"
#include "reading_model.h"

namespace {

using q7r::fuzz::Require;

struct Reading {
  bool read = false;
  q7r::CoefficientSet coefficients;
};

Reading ReadWithBlocks(const std::string& content, std::size_t blockSize) {
  q7r::fuzz::WatchedPlatform platform;
  platform.consoleAllowed = false;
  platform.blockSize = blockSize;
  platform.files[std::string(q7r::kCoefficientFileName)] = content;
  q7r::IoStatus status;
  q7r::InputTextFile file(platform, status);
  Reading reading;
  reading.read = q7r::ReadCoefficientFile(file, status, reading.coefficients);
  Require(status.TakeFailure() == 0, "the coefficient reader left a failure pending");
  Require(platform.openFiles() == 0, "the coefficient file stayed open");
  Require(platform.created.empty(), "the coefficient reader created a file");
  Require(platform.files.size() == 1 && platform.files.begin()->second == content,
          "the coefficient file changed");
  Require(q7r::fuzz::ValidCoefficients(reading.coefficients),
          "a coefficient holds a value no Score holds");
  return reading;
}

// The coefficient file's steps over the whole content. Without a device
// failure only an invalid number can fail a step.
Reading ModelReading(const std::string& content) {
  q7r::fuzz::Model model(content);
  Reading reading;
  q7r::CoefficientSet& set = reading.coefficients;
  auto failed = [&model] {
    const bool pending = model.pending;
    model.pending = false;
    return pending;
  };
  auto skipLine = [&model] {
    model.ReadLineText(255);
    model.SkipToNextLine();
  };
  skipLine();
  if (!failed()) {
    for (int i = 1; i <= q7r::kBuildItems; ++i) {
      set.buildCoefficients[i] = model.ReadScore();
      if (failed()) return reading;
    }
  }
  for (int skips = 0; skips < 2; ++skips) {
    skipLine();
    if (failed()) return reading;
  }
  for (int i = 1; i <= q7r::kFlightItems; ++i) {
    set.flightCoefficients[i] = model.ReadScore();
    if (failed()) return reading;
  }
  for (int skips = 0; skips < 2; ++skips) {
    skipLine();
    if (failed()) return reading;
  }
  set.buildFactor = model.ReadScore();
  model.SkipToNextLine();
  if (failed()) return reading;
  skipLine();
  if (failed()) return reading;
  set.flightFactor = model.ReadScore();
  model.SkipToNextLine();
  reading.read = !failed();
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Reading whole = ReadWithBlocks(content, 64 * 1024);
  const Reading pieces = ReadWithBlocks(content, q7r::fuzz::BlockSizeFrom(data[0]));
  Require(whole.read == pieces.read, "the result depends on the block size");
  Require(q7r::fuzz::SameCoefficients(whole.coefficients, pieces.coefficients),
          "the coefficients depend on the block size");
  const Reading model = ModelReading(content);
  Require(whole.read == model.read &&
              q7r::fuzz::SameCoefficients(whole.coefficients, model.coefficients),
          "the reading differs from the reading rules");
  return 0;
}
