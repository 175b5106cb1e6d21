// q7r-export: the results of the competition as a spreadsheet file (CSV) or
// as a web page (HTML), evaluated exactly as q7r evaluates it, from the
// same readers and the same scoring. It writes nothing but its output file.
//   q7r-export csv [--rfc4180] [-o FILE] MODE ROUNDS [FOLDER]
//   q7r-export html [-o FILE] MODE ROUNDS [FOLDER]
// Exit status: 2 usage, 1 when the coefficient file could not be read, the
// walk ended at a faulty participant file or the output could not be
// written, 0 otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/evaluation.h"
#include "app/standard_output.h"
#include "app/unattended_platform.h"
#include "export/results_csv.h"
#include "export/results_html.h"
#include "input/input_names.h"
#include "platform/failure_reasons.h"
#include "platform/system_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace q7r;

constexpr int kExitComplete = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage =
    "Aufruf: q7r-export csv [--rfc4180] [-o DATEI] <b|f|g> <n> [ORDNER]\n"
    "        q7r-export html [-o DATEI] <b|f|g> <n> [ORDNER]\n"
    " csv:  schreibt Ergebnis.csv (UTF-8, \";\" zwischen den Feldern, Dezimalkomma);\n"
    "       mit --rfc4180 \",\" zwischen den Feldern und Dezimalpunkt\n"
    " html: schreibt Ergebnis.html, eine Seite mit der Ergebnisliste und allen\n"
    "       Bewertungsbögen\n"
    " <b|f|g> <n>: Wertung und Anzahl Flugdurchgänge wie bei q7r\n"
    " ORDNER: der Ordner mit koeff.dat und TEILN_nn.dat (sonst der aktuelle)\n"
    " -o DATEI: unter diesem Namen schreiben, - für die Standardausgabe\n";

enum class Format { kCsv, kHtml };

struct Request {
  Format format = Format::kCsv;
  CsvStyle csvStyle = CsvStyle::kSpreadsheet;
  RunSettings settings;
  std::string folder;                 // empty: the working directory
  std::optional<std::string> output;  // -o, "-" for standard output
};

void Say(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

void Complain(const std::string& text) { Say("q7r-export: " + text + "\n"); }

// Returns nothing when the arguments do not make a request.
std::optional<Request> TakeArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  Request request;
  if (arguments[0] == "csv") {
    request.format = Format::kCsv;
  } else if (arguments[0] == "html") {
    request.format = Format::kHtml;
  } else {
    return std::nullopt;
  }
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "-o") {
      if (i + 1 >= arguments.size() || request.output) return std::nullopt;
      request.output = arguments[++i];
      if (request.output->empty()) return std::nullopt;
    } else if (!optionsEnded && argument == "--rfc4180") {
      if (request.format != Format::kCsv) return std::nullopt;
      request.csvStyle = CsvStyle::kRfc4180;
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.empty() || positional.size() > 3) return std::nullopt;
  const std::string rounds = positional.size() >= 2 ? positional[1] : std::string();
  if (!TakeRunSettings(positional[0], rounds, request.settings)) return std::nullopt;
  if (positional.size() == 3) {
    if (positional[2].empty()) return std::nullopt;
    request.folder = positional[2];
  }
  return request;
}

// Writes the bytes to the named file through the platform, which never
// writes into one of the competition's input files, whatever name or link
// leads there; the reason when it fails.
std::optional<std::string> WriteFile(Platform& platform, const std::string& path,
                                     const std::string& bytes) {
  platform.SetInputNames(CompetitionInputNames());
  FileHandle handle = kNoFile;
  if (const int code = platform.CreateForWriting(path, &handle); code != 0) {
    return platform.DescribeFailure(code);
  }
  std::size_t written = 0;
  const int code = platform.WriteBlock(handle, bytes.data(), bytes.size(), &written);
  const int closed = platform.Close(handle);
  if (code != 0) return platform.DescribeFailure(code);
  if (written < bytes.size()) return std::string(reasons::kDiskFull);
  if (closed != 0) return platform.DescribeFailure(closed);
  return std::nullopt;
}

int Export(const Request& request) {
  const bool toStandardOutput = request.output && *request.output == "-";
  const std::string defaultName(request.format == Format::kCsv ? kResultsCsvName
                                                               : kResultsHtmlName);
  // The name shown to the user, and the file itself: an -o name counts from
  // the directory the program was started in, the default name stands in
  // the competition's folder, beside Ergebnis.txt.
  std::string shownName;
  fs::path target;
  std::error_code error;
  if (request.output) {
    shownName = toStandardOutput ? "Standardausgabe" : *request.output;
    if (!toStandardOutput) target = fs::absolute(shownName, error);
  } else {
    shownName =
        request.folder.empty() ? defaultName : (fs::path(request.folder) / defaultName).string();
    target = fs::path(defaultName);
  }
  if (!request.folder.empty()) {
    fs::current_path(request.folder, error);
    if (error) {
      Complain("Ordner " + request.folder + " nicht lesbar: " + error.message());
      return kExitFailed;
    }
  }

  const std::unique_ptr<Platform> system = MakeSystemPlatform();
  UnattendedPlatform platform(*system);
  const std::unique_ptr<Evaluation> evaluation = EvaluateCompetition(platform, request.settings);
  if (!evaluation->coefficientsRead) {
    Complain(
        "koeff.dat fehlt oder ist fehlerhaft, nichts exportiert "
        "(q7r-check zeigt, was an der Datei falsch ist)");
    return kExitFailed;
  }
  const std::string bytes = request.format == Format::kCsv
                                ? ResultsCsv(evaluation->data, request.csvStyle)
                                : ResultsHtml(evaluation->data, evaluation->marks);

  std::optional<std::string> failure;
  if (toStandardOutput) {
    failure = WriteStandardOutput(*system, bytes);
  } else {
    failure = WriteFile(*system, target.string(), bytes);
  }
  if (failure) {
    Complain(shownName + " nicht geschrieben: " + *failure);
    return kExitFailed;
  }
  if (!toStandardOutput) std::printf("%s\n", shownName.c_str());

  if (evaluation->end == WalkEnd::kFaultyFile) {
    Complain(std::string(evaluation->stopFileName.view()) +
             " ist fehlerhaft; exportiert sind die " +
             std::to_string(evaluation->data.participantCount) +
             " Teilnehmer davor (q7r-check zeigt, was an der Datei falsch ist)");
    return kExitFailed;
  }
  return kExitComplete;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return kExitComplete;
  }
  const std::optional<Request> request = TakeArguments(arguments);
  if (!request) {
    Say(kUsage);
    return kExitUsage;
  }
  return Export(*request);
}
