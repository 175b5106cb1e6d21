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
  const std::string name(kNames[line]);
  // The reader takes 80 characters of a line. The date line of a report
  // is " ", the label, " ", the date, two blanks, the time and " Uhr", cut
  // after 80 characters.
  constexpr std::size_t kLineRead = 80;
  constexpr std::size_t kDateLabelRoom = 80 - 26;
  const std::size_t length = source_.LineAt(offset).size();
  if (line < 3 && length > kLineRead) {
    Add(offset + kLineRead, Severity::kWarning,
        name + " ist " + std::to_string(length) +
            " Zeichen lang: q7r liest nur die ersten 80, die Berichte zeigen den Rest nicht");
  } else if (line == 3 && length > kDateLabelRoom) {
    Add(offset + kDateLabelRoom, Severity::kWarning,
        name + " ist " + std::to_string(length) + " Zeichen lang: in den Berichten ist für sie " +
            "mit Datum und Uhrzeit eine Zeile von 80 Zeichen, Datum oder Uhrzeit werden "
            "abgeschnitten");
  }
  NoteCharacters(offset, name, text);
}

}  // namespace q7r
