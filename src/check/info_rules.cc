#include "check/info_rules.h"

#include <cerrno>
#include <string>

#include "check/legacy_text.h"

namespace q7r {

void InfoRules::OpenFailed(int code) {
  // Without the file the reports show the default titles, which is legal.
  if (code == ENOENT) return;
  AddWhole(Severity::kWarning,
           "kann nicht gelesen werden: " + source_.Reason(code) +
               "; die Berichte zeigen die Vorgabe \"Semi-Scale Q7R-B Wettbewerb\"",
           Then::kStop);
}

void InfoRules::InfoLine(int line, std::uint64_t offset, std::string_view text) {
  Reached(offset);
  static constexpr std::string_view kNames[] = {"", "Titelzeile 1", "Titelzeile 2",
                                                "Datumsbezeichnung"};
  NoteCharacters(offset, kNames[line], text);
}

}  // namespace q7r
