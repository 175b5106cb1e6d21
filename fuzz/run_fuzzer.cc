// A whole run (RunControl) on a working folder made from the input, with
// the keyboard of an unattended run: standard input is no terminal, so a
// wait for a key ends at once, as if a key came then. Optionally one I/O
// call of the run fails, or comes back short if it writes.
//
// Whatever the files hold, the run must end with status 0 (complete) or 1
// (with its reasons on the error stream, and only then), leave every input
// file as it was, create no file but the score sheets of the participant
// files present, Ergebnis.txt and TN_Liste.txt, keep at most one input and
// one output file open, close everything, and show only UTF-8 text. Without
// a failure, the reports must be complete, and the run must produce the same
// bytes whatever the block size.
//
// Input: byte 0 (bits 0-1: mode b, f, g or x; bits 2-3: round digit 0 to 3;
// bit 4: no info file; bits 5-6: block size; bit 7: the failing call writes
// short), bytes 1-2: the number of the failing call, 0 for none (low byte
// first), then the files separated by "%%%%": koeff.dat, q7r_info.txt,
// TEILN_01.dat, TEILN_02.dat, TEILN_03.dat.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_control.h"
#include "fuzz_support.h"

namespace {

using q7r::fuzz::Require;

constexpr std::string_view kDelimiter = "%%%%";

struct Folder {
  std::map<std::string, std::string> inputs;
  int participantFiles = 0;
};

Folder FolderFrom(std::string_view rest, bool withInfo) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t end = rest.find(kDelimiter);
    parts.push_back(rest.substr(0, end));
    if (end == std::string_view::npos || parts.size() == 5) break;
    rest.remove_prefix(end + kDelimiter.size());
  }
  Folder folder;
  folder.inputs["koeff.dat"] = std::string(parts[0]);
  if (withInfo && parts.size() > 1) folder.inputs["q7r_info.txt"] = std::string(parts[1]);
  for (std::size_t i = 2; i < parts.size(); ++i) {
    folder.inputs["TEILN_0" + std::to_string(i - 1) + ".dat"] = std::string(parts[i]);
    ++folder.participantFiles;
  }
  return folder;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) return false;
    }
    i += length;
  }
  return true;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct Outcome {
  std::map<std::string, std::string> files;
  std::string console;
};

Outcome Run(const Folder& folder, const std::vector<std::string>& arguments, std::size_t blockSize,
            int failingCall, bool shortWrite) {
  q7r::fuzz::WatchedPlatform platform;
  platform.blockSize = blockSize;
  platform.files = folder.inputs;
  if (failingCall > 0) platform.FailCall(failingCall, std::nullopt, shortWrite);

  const int status = q7r::RunControl(arguments, platform);
  Require(status == 0 || status == 1, "the run ended with a status other than 0 or 1");
  Require((status == 1) == !platform.errors.empty(),
          "the error stream does not say why exactly when the run is incomplete");

  Require(platform.openFiles() == 0, "a file stayed open after the run");
  for (const auto& [name, content] : folder.inputs) {
    const auto found = platform.files.find(name);
    Require(found != platform.files.end() && found->second == content, "an input file changed");
  }
  std::set<std::string> allowed = {"Ergebnis.txt", "TN_Liste.txt"};
  for (int n = 1; n <= folder.participantFiles; ++n) {
    allowed.insert("TEILN_0" + std::to_string(n) + ".out");
  }
  std::set<std::string> created;
  for (const std::string& name : platform.created) {
    Require(allowed.count(name) == 1, "the run created a file it does not own");
    Require(created.insert(name).second, "the run created a report twice");
  }
  for (const auto& [name, content] : platform.files) {
    Require(folder.inputs.count(name) == 1 || created.count(name) == 1,
            "a file appeared that the run did not create");
  }
  // Score sheets come in number order without gaps, the two lists last.
  std::size_t next = 0;
  const std::vector<std::string>& order = platform.created;
  while (next < order.size() && order[next] == "TEILN_0" + std::to_string(next + 1) + ".out") {
    ++next;
  }
  if (next < order.size() && order[next] == "Ergebnis.txt") ++next;
  if (next < order.size() && order[next] == "TN_Liste.txt") ++next;
  Require(next == order.size(), "the reports were created out of order");
  Require(ValidUtf8(platform.console), "the console text is not UTF-8");

  if (failingCall == 0) {
    const bool coefficientsMissing =
        platform.console.find(" Koeffizientendatei existiert nicht !\n") != std::string::npos;
    if (coefficientsMissing) {
      Require(platform.created.empty(), "a report was written without coefficients");
    } else {
      Require(created.count("Ergebnis.txt") == 1 && created.count("TN_Liste.txt") == 1,
              "a list is missing after a run without failures");
      Require(
          platform.console.find(" Endergebnisse im File Ergebnis.txt !\n") != std::string::npos &&
              EndsWith(platform.console, "\n Teilnehmer und Kanalbelegung in File TN_Liste.txt\n"),
          "a confirmation is missing after a run without failures");
      for (const std::string& name : created) {
        Require(EndsWith(platform.files[name], "\r\n"), "a report does not end with CR LF");
      }
    }
  }
  Outcome outcome;
  outcome.files = platform.files;
  outcome.console = platform.console;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t options = data[0];
  const int failingCall = data[1] | (data[2] << 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const Folder folder = FolderFrom(rest, (options & 0x10U) == 0);
  const std::vector<std::string> arguments = {
      std::string(1, "bfgx"[options & 3U]),
      std::string(1, static_cast<char>('0' + ((options >> 2U) & 3U)))};
  const std::size_t blockSize = q7r::fuzz::BlockSizeFrom(static_cast<std::uint8_t>(options >> 5U));
  const bool shortWrite = (options & 0x80U) != 0;
  const Outcome first = Run(folder, arguments, blockSize, failingCall, shortWrite);
  if (failingCall == 0 && blockSize != 64 * 1024) {
    const Outcome second = Run(folder, arguments, 64 * 1024, 0, false);
    Require(first.files == second.files, "the reports depend on the block size");
    Require(first.console == second.console, "the console text depends on the block size");
  }
  return 0;
}
