// q7r-check: explains what is wrong with a competition's files before the
// run, reading them with the run's own readers; with --fix it converts the
// files that a present-day editor wrote into the legacy form.
//   q7r-check [--fix] [FOLDER]
// Exit status: 2 if any Fehler, 1 if only Warnungen, 0 if nothing was found.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "check/checker.h"
#include "check/fix.h"
#include "platform/system_platform.h"

namespace {

constexpr int kUsageStatus = 2;

void Print(q7r::Platform& platform, const std::string& line) {
  platform.WriteConsoleText(line + "\n");
}

void PrintReport(q7r::Platform& platform, const q7r::CheckReport& report) {
  for (const q7r::Finding& finding : report.findings) Print(platform, FormatFinding(finding));
  Print(platform, report.Summary());
}

int Usage() {
  std::cerr << "Aufruf: q7r-check [--fix] [ORDNER]\n"
               "  prüft koeff.dat, TEILN_nn.dat und q7r_info.txt im ORDNER (Vorgabe: der\n"
               "  aktuelle Ordner) so, wie q7r sie liest, und ändert nichts.\n"
               "  --fix  wandelt Dateien in UTF-8 oder mit LF-Zeilenenden in Codepage 437\n"
               "         mit CR LF um; das Original bleibt als NAME.bak.\n"
               "Ende: 2 bei Fehlern, 1 bei nur Warnungen, 0 wenn nichts gefunden wurde.\n";
  return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  bool fix = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--fix") {
      fix = true;
    } else if (argument == "--help" || argument == "-h") {
      return Usage();
    } else if (!argument.empty() && argument[0] == '-') {
      std::cerr << "q7r-check: unbekannte Option " << argument << "\n";
      return Usage();
    } else if (folder.empty()) {
      folder = argument;
    } else {
      return Usage();
    }
  }
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
      std::cerr << "q7r-check: " << folder << ": kein Ordner, der sich öffnen lässt\n";
      return kUsageStatus;
    }
  }
  const std::unique_ptr<q7r::Platform> platform = q7r::MakeSystemPlatform();
  if (fix) {
    const q7r::FixOutcome outcome = q7r::FixCompetition(*platform);
    for (const std::string& line : outcome.converted) Print(*platform, line);
    if (outcome.report.ExitStatus() != 0) {
      PrintReport(*platform, outcome.report);
      return outcome.report.ExitStatus();
    }
  }
  const q7r::CheckReport report = q7r::CheckCompetition(*platform);
  PrintReport(*platform, report);
  return report.ExitStatus();
}
