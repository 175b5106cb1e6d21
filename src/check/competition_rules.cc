#include "check/competition_rules.h"

#include <map>
#include <string>

#include "check/legacy_text.h"
#include "model/file_names.h"

namespace q7r {

namespace {

void AddWarning(CheckReport& report, const std::string& file, SourcePosition at, std::string text) {
  report.findings.push_back(Finding{file, at.line, at.column, Severity::kWarning, std::move(text)});
}

}  // namespace

void CheckAcrossParticipants(const std::vector<ParticipantSummary>& participants, int walked,
                             CheckReport& report) {
  std::map<std::int16_t, const ParticipantSummary*> channels;
  std::map<std::int16_t, const ParticipantSummary*> startNumbers;
  for (const ParticipantSummary& p : participants) {
    if (!p.readWithoutFault) continue;
    if (p.channel) {
      const auto [other, fresh] = channels.emplace(*p.channel, &p);
      if (!fresh) {
        AddWarning(report, p.file, p.channelAt,
                   "Kanal " + std::to_string(*p.channel) + " hat auch " + other->second->file +
                       " (" + ShownText(Trimmed(other->second->name)) +
                       "): ein Frequenzkonflikt am Platz");
      }
    }
    if (p.startNumber) {
      const int number = *p.startNumber;
      if (number < 1 || number > walked) {
        AddWarning(report, p.file, p.startNumberAt,
                   "Start-Nr " + std::to_string(number) + " liegt außerhalb von 1 bis " +
                       std::to_string(walked) + ": der Pilot fehlt in der Startliste");
      } else if (const auto [other, fresh] = startNumbers.emplace(*p.startNumber, &p); !fresh) {
        AddWarning(report, p.file, p.startNumberAt,
                   "Start-Nr " + std::to_string(number) + " hat auch " + other->second->file +
                       ": die Startliste zeigt beide unter dieser Nummer");
      }
    }
  }
}

void CheckOldSheets(Platform& platform, int walked, CheckReport& report) {
  for (int n = walked + 1; n <= kMaxParticipants; ++n) {
    const std::string name = ScoreSheetFileName(n);
    const std::string found = platform.InputFileName(name);
    if (found.empty()) continue;
    report.findings.push_back(Finding{found, 0, 0, Severity::kWarning,
                                      "ein Bericht eines früheren Laufs: q7r liest kein " +
                                          ParticipantDataFileName(n) +
                                          " und lässt den Bericht stehen"});
  }
}

}  // namespace q7r
