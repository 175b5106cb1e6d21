// The checker's findings on how a file's characters are written: code page
// 437 is all that the run and its reports know, while editors of today save
// UTF-8, UTF-16 ("Unicode") or Windows-1252 ("ANSI"), end lines with LF and
// bring no-break spaces from e-mails. The findings on the file as a whole
// are FileRules::CheckCharacters and FileRules::Reached, defined in
// encoding_rules.cc; the one on a single text is here.
#ifndef Q7R_CHECK_ENCODING_RULES_H_
#define Q7R_CHECK_ENCODING_RULES_H_

#include <optional>
#include <string>
#include <string_view>

#include "check/legacy_text.h"

namespace q7r {

// What --fix does with a file, for the end of a finding: the promise to
// convert it, or why it does not.
std::string FixHint(std::string_view bytes);

// The warning on a text of a file (what: "Name", "Titelzeile 1", "die
// Bezeichnung") whose characters the reports show wrongly, or nothing.
// encoding: the file's, as DetectEncoding finds it; backup: NAME.bak when
// it is there, else empty; fixHint: FixHint of the file.
std::optional<std::string> CharactersNote(std::string_view what, std::string_view text,
                                          TextEncoding encoding, std::string_view backup,
                                          std::string_view fixHint);

}  // namespace q7r

#endif  // Q7R_CHECK_ENCODING_RULES_H_
