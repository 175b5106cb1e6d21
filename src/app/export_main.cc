// q7r-export: the results of the competition as a spreadsheet file (CSV) or
// as a web page (HTML), evaluated exactly as q7r evaluates it, from the
// same readers and the same scoring; and the judges' sheets to print. It
// writes nothing but its output file.
//   q7r-export csv [--rfc4180] [-o FILE] MODE ROUNDS [FOLDER]
//   q7r-export html [-o FILE] MODE ROUNDS [FOLDER]
//   q7r-export punktrichter [--rfc4180] MODE ROUNDS [FOLDER]
//   q7r-export serie [--rfc4180] [SERIES_FOLDER]
//   q7r-export bogen [--je-punktrichter] [--leer N] [-o FILE] [FOLDER]
// Exit status: 2 for a wrong call, 1 when the coefficient file could not be
// read, the walk ended at a faulty participant file, the output could not be
// written or the run was broken off (memory ran out), 0 otherwise (also
// after --help and --version).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/companion.h"
#include "evaluation/evaluation.h"
#include "export/judge_sheets.h"
#include "export/results_csv.h"
#include "export/results_html.h"
#include "input/input_names.h"
#include "judges/judge_comparison.h"
#include "judges/judges_csv.h"
#include "judges/judges_html.h"
#include "platform/failure_reasons.h"
#include "platform/system_platform.h"
#include "series/series_report.h"
#include "series/series_run.h"

namespace {

namespace fs = std::filesystem;
using namespace q7r;

constexpr int kExitComplete = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage[] = {
    "Aufruf: q7r-export csv [--rfc4180] [-o DATEI] <b|f|g> <n> [ORDNER]",
    "        q7r-export html [-o DATEI] <b|f|g> <n> [ORDNER]",
    "        q7r-export punktrichter [--rfc4180] <b|f|g> <n> [ORDNER]",
    "        q7r-export serie [--rfc4180] [ORDNER]",
    "        q7r-export bogen [--je-punktrichter] [--leer N] [-o DATEI] [ORDNER]",
    " csv:  schreibt Ergebnis.csv (UTF-8, \";\" zwischen den Feldern, Dezimalkomma);",
    "       mit --rfc4180 \",\" zwischen den Feldern und Dezimalpunkt",
    " html: schreibt Ergebnis.html, eine Seite mit der Ergebnisliste und allen",
    "       Wertungsbögen der Piloten",
    " bogen: schreibt Bewertungsboegen.html, die Bögen der Punktrichter zum",
    "       Ausdrucken (A4, ein Bogen je Seite): je Teilnehmer einer mit den",
    "       Spalten aller drei Punktrichter, mit --je-punktrichter einer je",
    "       Punktrichter; mit --leer N statt dessen N leere Bögen, Start-Nr. 1 bis N",
    " punktrichter: schreibt Punktrichter.html und Punktrichter.csv, jede Note",
    "       neben dem Median der drei Punktrichter (ändert keine Wertung)",
    " serie: Serienwertung nach serienwertung.txt im ORDNER (sonst im aktuellen);",
    "       schreibt dort Serie.txt, Serie.csv und Serie.html",
    " <b|f|g> <n>: Wertung und Anzahl Flugdurchgänge wie bei q7r",
    " ORDNER: der Ordner mit koeff.dat und TEILN_nn.dat (sonst der aktuelle)",
    " -o DATEI: unter diesem Namen schreiben, - für die Standardausgabe",
    "Ende: 0 fertig (auch nach --help und --version), 1 unvollständig oder nicht",
    "      geschrieben, 2 falscher Aufruf",
};
constexpr std::string_view kProgram = "q7r-export";

enum class Format { kCsv, kHtml, kJudges, kJudgeSheets };

struct Request {
  Format format = Format::kCsv;
  CsvStyle csvStyle = CsvStyle::kSpreadsheet;
  JudgeSheetOptions sheets;
  RunSettings settings;
  std::string folder;                 // empty: the working directory
  std::optional<std::string> output;  // -o, "-" for standard output
};

void Complain(Platform& platform, const std::string& text) {
  platform.WriteErrorLine(std::string(kProgram) + ": " + text);
}

// Names are UTF-8 here, as the arguments are and the platform takes them; a
// path holds them in the system's own form.
fs::path PathOf(const std::string& utf8) { return {std::u8string(utf8.begin(), utf8.end())}; }
std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::string_view DefaultName(Format format) {
  switch (format) {
    case Format::kCsv:
      return kResultsCsvName;
    case Format::kHtml:
      return kResultsHtmlName;
    case Format::kJudges:
      return kJudgesHtmlName;
    case Format::kJudgeSheets:
      return kJudgeSheetsName;
  }
  return kResultsHtmlName;
}

// Returns nothing when the arguments do not make a request.
std::optional<Request> TakeArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  Request request;
  if (arguments[0] == "csv") {
    request.format = Format::kCsv;
  } else if (arguments[0] == "html") {
    request.format = Format::kHtml;
  } else if (arguments[0] == "punktrichter") {
    request.format = Format::kJudges;
  } else if (arguments[0] == "bogen") {
    request.format = Format::kJudgeSheets;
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
      // The judges' report is two files, each under its own name.
      if (i + 1 >= arguments.size() || request.output || request.format == Format::kJudges) {
        return std::nullopt;
      }
      request.output = arguments[++i];
      if (request.output->empty()) return std::nullopt;
    } else if (!optionsEnded && argument == "--rfc4180") {
      if (request.format != Format::kCsv && request.format != Format::kJudges) return std::nullopt;
      request.csvStyle = CsvStyle::kRfc4180;
    } else if (!optionsEnded && argument == "--je-punktrichter") {
      if (request.format != Format::kJudgeSheets || request.sheets.perJudge) return std::nullopt;
      request.sheets.perJudge = true;
    } else if (!optionsEnded && argument == "--leer") {
      if (request.format != Format::kJudgeSheets || request.sheets.blankSheets != 0 ||
          i + 1 >= arguments.size()) {
        return std::nullopt;
      }
      const std::optional<int> count = BlankSheetCount(arguments[++i]);
      if (!count) return std::nullopt;
      request.sheets.blankSheets = *count;
    } else {
      positional.push_back(argument);
    }
  }
  // The sheets are the same for every judging: a folder at most.
  if (request.format == Format::kJudgeSheets) {
    if (positional.size() > 1) return std::nullopt;
    request.settings = {true, true, kRounds};
    if (positional.size() == 1) {
      if (positional[0].empty()) return std::nullopt;
      request.folder = positional[0];
    }
    return request;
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
                                     const std::string& bytes,
                                     std::vector<std::string> inputs = CompetitionInputNames()) {
  const RunInputs named(platform, std::move(inputs));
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

// As in a run: a faulty file, or one that exists but cannot be read,
// leaves the export incomplete.
int WalkStatus(Platform& system, const Evaluation& evaluation) {
  const std::string stopFile(evaluation.stopFileName.view());
  const std::string before = "exportiert sind die " +
                             std::to_string(evaluation.data.participantCount) + " Teilnehmer davor";
  if (evaluation.stopFailure != 0) {
    Complain(system, stopFile + " konnte nicht gelesen werden: " +
                         system.DescribeFailure(evaluation.stopFailure) + "; " + before);
    return kExitFailed;
  }
  if (evaluation.end == WalkEnd::kFaultyFile) {
    Complain(system, stopFile + " ist fehlerhaft; " + before +
                         " (q7r-check zeigt, was an der Datei falsch ist)");
    return kExitFailed;
  }
  return kExitComplete;
}

// The judges' report, Punktrichter.html and Punktrichter.csv in the
// competition's folder; false when it is not written (said on standard
// error).
bool WriteJudgesReport(Platform& system, const Request& request, const Evaluation& evaluation) {
  const auto comparison = std::make_unique<JudgeComparison>();
  std::string fault;
  if (!CompareJudges(evaluation.data, evaluation.marks, *comparison, fault)) {
    Complain(system, fault + "; nichts geschrieben");
    return false;
  }
  const std::string files[][2] = {
      {std::string(kJudgesHtmlName), JudgesHtml(evaluation.data, *comparison)},
      {std::string(kJudgesCsvName), JudgesCsv(evaluation.data, *comparison, request.csvStyle)}};
  for (const auto& [name, bytes] : files) {
    const std::string shownName =
        request.folder.empty() ? name : Utf8Of(PathOf(request.folder) / PathOf(name));
    if (const std::optional<std::string> failure = WriteFile(system, name, bytes)) {
      Complain(system, shownName + " nicht geschrieben: " + *failure);
      return false;
    }
    system.WriteConsoleText(shownName + "\n");
  }
  return true;
}

int Export(Platform& system, const Request& request) {
  const bool toStandardOutput = request.output && *request.output == "-";
  const std::string defaultName(DefaultName(request.format));
  // The name shown to the user, and the file itself: an -o name counts from
  // the directory the program was started in, the default name stands in
  // the competition's folder, beside Ergebnis.txt.
  std::string shownName;
  fs::path target;
  std::error_code error;
  if (request.output) {
    shownName = toStandardOutput ? "Standardausgabe" : *request.output;
    if (!toStandardOutput) target = fs::absolute(PathOf(shownName), error);
  } else {
    shownName =
        request.folder.empty() ? defaultName : Utf8Of(PathOf(request.folder) / PathOf(defaultName));
    target = PathOf(defaultName);
  }
  if (!request.folder.empty()) {
    if (const std::optional<std::string> failure = EnterFolder(system, request.folder)) {
      Complain(system, "Ordner " + request.folder + " nicht lesbar: " + *failure);
      return kExitFailed;
    }
  }

  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(system, system, request.settings);
  if (!evaluation->coefficientsRead) {
    Complain(system,
             "koeff.dat fehlt oder ist fehlerhaft, nichts exportiert "
             "(q7r-check zeigt, was an der Datei falsch ist)");
    return kExitFailed;
  }
  if (request.format == Format::kJudges) {
    return WriteJudgesReport(system, request, *evaluation) ? WalkStatus(system, *evaluation)
                                                           : kExitFailed;
  }
  std::string bytes;
  switch (request.format) {
    case Format::kCsv:
      bytes = ResultsCsv(evaluation->data, request.csvStyle);
      break;
    case Format::kJudges:  // written above
    case Format::kHtml:
      bytes = ResultsHtml(evaluation->data, evaluation->marks);
      break;
    case Format::kJudgeSheets:
      // Sheets are printed before anybody flies: without a participant file
      // the walk has read no info file yet.
      ReadCompetitionInfo(system, evaluation->data.info);
      if (evaluation->data.participantCount == 0 && request.sheets.blankSheets == 0 &&
          evaluation->end != WalkEnd::kFaultyFile && evaluation->stopFailure == 0) {
        Complain(system,
                 "kein Teilnehmer angemeldet (TEILN_01.dat fehlt), nichts geschrieben; "
                 "--leer N schreibt N leere Bögen");
        return kExitFailed;
      }
      bytes = JudgeSheetsHtml(evaluation->data, evaluation->marks, request.sheets);
      break;
  }

  std::optional<std::string> failure;
  if (toStandardOutput) {
    if (const int code = system.WriteStandardOutput(bytes); code != 0) {
      failure = system.DescribeFailure(code);
    }
  } else {
    failure = WriteFile(system, Utf8Of(target), bytes);
  }
  if (failure) {
    Complain(system, shownName + " nicht geschrieben: " + *failure);
    return kExitFailed;
  }
  if (!toStandardOutput) system.WriteConsoleText(shownName + "\n");

  return WalkStatus(system, *evaluation);
}

// q7r-export serie [--rfc4180] [FOLDER]: the series in the folder, its
// three reports written there. A series file or competition with a Fehler
// writes nothing.
int ExportSeries(Platform& system, const std::vector<std::string>& arguments) {
  CsvStyle style = CsvStyle::kSpreadsheet;
  std::optional<std::string> folder;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--rfc4180" && style == CsvStyle::kSpreadsheet && !folder) {
      style = CsvStyle::kRfc4180;
    } else if (!folder && !arguments[i].empty()) {
      folder = arguments[i];
    } else {
      for (const std::string_view line : kUsage) system.WriteErrorLine(line);
      return kExitUsage;
    }
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(PathOf(folder.value_or(".")), error);
  if (error) {
    Complain(system, "Ordner " + folder.value_or(".") + " nicht lesbar: " + error.message());
    return kExitFailed;
  }
  const SeriesOutcome outcome = EvaluateSeries(system, Utf8Of(absolute.lexically_normal()));
  for (const std::string& line : outcome.lines) system.WriteErrorLine(line);
  if (outcome.refused) {
    Complain(system, "Serienwertung nicht geschrieben, es gibt Fehler (siehe oben)");
    return kExitFailed;
  }
  // The reports stand beside the series file; none may be written into an
  // input of the series or of one of its competitions.
  std::vector<std::string> inputs{std::string(kSeriesFileName)};
  for (const SeriesCompetition& competition : outcome.series.definition.competitions) {
    for (const std::string& name : CompetitionInputNames()) {
      inputs.push_back(CompetitionPath(competition.folder, name));
    }
  }
  const std::pair<std::string_view, std::string> reports[] = {
      {kSeriesTextName, SeriesText(outcome.series)},
      {kSeriesCsvName, SeriesCsv(outcome.series, style)},
      {kSeriesHtmlName, SeriesHtml(outcome.series)},
  };
  for (const auto& [name, bytes] : reports) {
    const std::string shown =
        folder ? Utf8Of(PathOf(*folder) / PathOf(std::string(name))) : std::string(name);
    if (const std::optional<std::string> failure =
            WriteFile(system, std::string(name), bytes, inputs)) {
      Complain(system, shown + " nicht geschrieben: " + *failure);
      return kExitFailed;
    }
    system.WriteConsoleText(shown + "\n");
  }
  return kExitComplete;
}

int ExportMain(Platform& platform, const std::vector<std::string>& arguments) {
  // Asked for, the usage goes where the user looks; after a wrong call it
  // goes to standard error, with the status of a wrong call.
  if (const Asked asked = AskedFor(arguments); asked != Asked::kWork) {
    return Answer(platform, kProgram, asked, kUsage);
  }
  if (!arguments.empty() && arguments[0] == "serie") return ExportSeries(platform, arguments);
  const std::optional<Request> request = TakeArguments(arguments);
  if (!request) {
    for (const std::string_view line : kUsage) platform.WriteErrorLine(line);
    return kExitUsage;
  }
  return Export(platform, *request);
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<Platform> platform = MakeSystemPlatform();
  return GuardedRun(*platform, kProgram, kExitFailed,
                    [&] { return ExportMain(*platform, ProgramArguments(argc, argv)); });
}
