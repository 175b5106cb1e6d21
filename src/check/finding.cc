/*
 * Turns a finding into one line of text, and the report's list of findings into counts, an exit
 * status and a closing line.
 */
#include "check/finding.h"

namespace q7r {

std::string FormatFinding(const Finding& finding) {
  std::string out = finding.file;
  // A column without a line is not shown, since it would be taken for a line number.
  if (finding.line > 0) {
    out += ':' + std::to_string(finding.line);
    if (finding.column > 0) out += ':' + std::to_string(finding.column);
  }
  out += finding.severity == Severity::kError ? ": Fehler: " : ": Warnung: ";
  out += finding.text;
  return out;
}

int CheckReport::Count(Severity severity) const {
  int count = 0;
  // The count is made anew on each call, so it fits whatever was pushed directly into findings.
  for (const Finding& finding : findings) count += finding.severity == severity ? 1 : 0;
  return count;
}

int CheckReport::ExitStatus() const {
  if (Count(Severity::kError) > 0) return 2;
  return Count(Severity::kWarning) > 0 ? 1 : 0;
}

std::string CheckReport::Summary() const {
  const int errors = Count(Severity::kError);
  const int warnings = Count(Severity::kWarning);
  // "Fehler" is the same in singular and plural; only the other two words need a choice.
  return "q7r-check: " + std::to_string(filesRead) + (filesRead == 1 ? " Datei" : " Dateien") +
         " gelesen, " + std::to_string(errors) + " Fehler, " + std::to_string(warnings) +
         (warnings == 1 ? " Warnung" : " Warnungen");
}

}  // namespace q7r
