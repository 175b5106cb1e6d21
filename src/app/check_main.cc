// q7r-check: explains what is wrong with a competition's files before the
// run, reading them with the run's own readers; with --fix it converts the
// files that a present-day editor wrote into the legacy form.
//   q7r-check [--fix] [FOLDER]
// Exit status: 2 if any Fehler (also for a wrong call, and when the run was
// broken off), 1 if only Warnungen, 0 if nothing was found, and after
// --help and --version.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/companion.h"
#include "check/checker.h"
#include "check/fix.h"
#include "platform/system_platform.h"

namespace {

using namespace q7r;

constexpr int kUsageStatus = 2;
constexpr std::string_view kProgram = "q7r-check";

constexpr std::string_view kUsage[] = {
    "Aufruf: q7r-check [--fix] [ORDNER]",
    "  prüft koeff.dat, TEILN_nn.dat und q7r_info.txt im ORDNER (Vorgabe: der",
    "  aktuelle Ordner) so, wie q7r sie liest, und ändert nichts.",
    "  --fix  wandelt Dateien in UTF-8, UTF-16 oder Windows-1252 (ANSI) und",
    "         Dateien mit LF-Zeilenenden in Codepage 437 mit CR LF um; das",
    "         Original bleibt als NAME.bak.",
    "Ende: 2 bei Fehlern (auch bei falschem Aufruf), 1 bei nur Warnungen,",
    "      0 wenn nichts gefunden wurde, und nach --help und --version.",
};

void Print(Platform& platform, const std::string& line) { platform.WriteConsoleText(line + "\n"); }

void PrintReport(Platform& platform, const CheckReport& report) {
  for (const Finding& finding : report.findings) Print(platform, FormatFinding(finding));
  Print(platform, report.Summary());
}

// After a wrong call the usage goes to standard error.
int Usage(Platform& platform) {
  for (const std::string_view line : kUsage) platform.WriteErrorLine(line);
  return kUsageStatus;
}

int CheckMain(Platform& platform, const std::vector<std::string>& arguments) {
  if (const Asked asked = AskedFor(arguments); asked != Asked::kWork) {
    return Answer(platform, kProgram, asked, kUsage);
  }
  bool fix = false;
  std::string folder;
  for (const std::string& argument : arguments) {
    if (argument == "--fix") {
      fix = true;
    } else if (!argument.empty() && argument[0] == '-') {
      platform.WriteErrorLine(std::string(kProgram) + ": unbekannte Option " + argument);
      return Usage(platform);
    } else if (folder.empty()) {
      folder = argument;
    } else {
      return Usage(platform);
    }
  }
  if (!folder.empty()) {
    if (const std::optional<std::string> failure = EnterFolder(platform, folder)) {
      platform.WriteErrorLine(std::string(kProgram) + ": " + folder +
                              ": kein Ordner, der sich öffnen lässt (" + *failure + ")");
      return kUsageStatus;
    }
  }
  if (fix) {
    const FixOutcome outcome = FixCompetition(platform);
    for (const std::string& line : outcome.converted) Print(platform, line);
    if (outcome.report.ExitStatus() != 0) {
      PrintReport(platform, outcome.report);
      return outcome.report.ExitStatus();
    }
  }
  const CheckReport report = CheckCompetition(platform);
  PrintReport(platform, report);
  return report.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<Platform> platform = MakeSystemPlatform();
  return GuardedRun(*platform, kProgram, kUsageStatus,
                    [&] { return CheckMain(*platform, ProgramArguments(argc, argv)); });
}
