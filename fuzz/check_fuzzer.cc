// The checker (and --fix) on a working folder made from the input. Whatever
// the files hold, the checker must only read (nothing created, changed or
// left open, nothing on the console), give one-line UTF-8 findings, find the
// same whatever the block size, and never pass a file the run stops at: when
// a run of the same folder says "Dateien fehlerhaft" after a participant
// file, that file or one before it has a Fehler, and when it says the
// coefficient file is missing, koeff.dat has one. --fix either refuses and
// changes nothing, or leaves each file unchanged or converted with its
// original in NAME.bak.
//
// Input: byte 0 (bits 0-1: block size), then the files separated by
// "%%%%": koeff.dat, q7r_info.txt, TEILN_01.dat, TEILN_02.dat, TEILN_03.dat.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_control.h"
#include "check/checker.h"
#include "check/fix.h"
#include "check/legacy_text.h"
#include "fuzz_support.h"

namespace {

using q7r::fuzz::Require;

constexpr std::string_view kDelimiter = "%%%%";

std::map<std::string, std::string> FolderFrom(std::string_view rest) {
  static const char* const kNames[] = {"koeff.dat", "q7r_info.txt", "TEILN_01.dat", "TEILN_02.dat",
                                       "TEILN_03.dat"};
  std::map<std::string, std::string> files;
  for (const char* name : kNames) {
    const std::size_t end = rest.find(kDelimiter);
    files[name] = std::string(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + kDelimiter.size());
  }
  return files;
}

std::vector<std::string> Check(const std::map<std::string, std::string>& files,
                               std::size_t blockSize, int* status) {
  q7r::fuzz::WatchedPlatform platform;
  platform.blockSize = blockSize;
  platform.files = files;
  const q7r::CheckReport report = q7r::CheckCompetition(platform);
  Require(platform.created.empty(), "the checker created a file");
  Require(platform.files == files, "the checker changed a file");
  Require(platform.openFiles() == 0, "the checker left a file open");
  Require(platform.console.empty(), "the checker wrote to the console");
  std::vector<std::string> lines;
  for (const q7r::Finding& finding : report.findings) {
    const std::string line = q7r::FormatFinding(finding);
    Require(q7r::IsValidUtf8(line), "a finding is not UTF-8");
    Require(line.find_first_of("\r\n") == std::string::npos, "a finding spans lines");
    lines.push_back(line);
  }
  const bool errors = report.Count(q7r::Severity::kError) > 0;
  Require(report.ExitStatus() == (errors                    ? 2
                                  : report.findings.empty() ? 0
                                                            : 1),
          "the exit status does not match the findings");
  *status = report.ExitStatus();
  return lines;
}

bool HasErrorIn(const std::vector<std::string>& lines, const std::string& file) {
  for (const std::string& line : lines) {
    if (line.rfind(file + ":", 0) == 0 && line.find(": Fehler: ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

void AgreeWithTheRun(const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& lines) {
  q7r::fuzz::WatchedPlatform platform;
  platform.files = files;
  q7r::RunControl({"g", "3"}, platform);
  const std::string& console = platform.console;
  if (console.find(" Koeffizientendatei existiert nicht !") != std::string::npos) {
    Require(HasErrorIn(lines, "koeff.dat"), "the run cannot read koeff.dat, the checker passes it");
  }
  const std::size_t faulty = console.find("Dateien fehlerhaft");
  if (faulty == std::string::npos) return;
  const int number = console[faulty - 5] - '0';
  bool explained = false;
  for (int n = 1; n <= number; ++n) {
    explained = explained || HasErrorIn(lines, "TEILN_0" + std::to_string(n) + ".dat");
  }
  Require(explained, "the run finds a participant file faulty, the checker passes it");
}

void Fix(const std::map<std::string, std::string>& files) {
  q7r::fuzz::WatchedPlatform platform;
  platform.files = files;
  const q7r::FixOutcome outcome = q7r::FixCompetition(platform);
  Require(platform.openFiles() == 0, "--fix left a file open");
  if (outcome.report.ExitStatus() != 0) {
    Require(platform.files == files, "--fix refused but changed a file");
    return;
  }
  for (const auto& [name, content] : files) {
    const std::string& now = platform.files.at(name);
    if (now == content) {
      Require(platform.files.count(name + ".bak") == 0, "--fix kept a file it did not change");
      continue;
    }
    Require(platform.files.at(name + ".bak") == content, "--fix lost an original");
    Require(now == q7r::ConvertToLegacy(content).bytes, "--fix wrote something else");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t blockSize = q7r::fuzz::BlockSizeFrom(data[0]);
  const auto files =
      FolderFrom(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  int status = 0;
  const std::vector<std::string> lines = Check(files, blockSize, &status);
  if (blockSize != 64 * 1024) {
    int again = 0;
    Require(Check(files, 64 * 1024, &again) == lines, "the findings depend on the block size");
  }
  AgreeWithTheRun(files, lines);
  Fix(files);
  return 0;
}
