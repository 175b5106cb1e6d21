// The competition's files as the desk writes them: code page 437, CR LF,
// and the layout of the club's own files (the marks right-aligned under the
// judges' numbers, the weights two blanks apart), so that a file written by
// the desk looks like one typed by hand and reads back to the same record.
#ifndef Q7R_DESK_FILE_TEXT_H_
#define Q7R_DESK_FILE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "desk/competition.h"
#include "numeric/score.h"

namespace q7r::desk {

// The text in code page 437; nothing when a character has no place there.
std::optional<std::string> ToCp437(std::string_view utf8);
// A code page 437 text as UTF-8.
std::string FromCp437(std::string_view cp437);

// A value read from a file as the shortest decimal text that is exactly it
// ("8.5", "10", "-0.25"); values with more digits than a file can sensibly
// hold keep 18 significant digits.
std::string DecimalText(Score value);

// The bytes of koeff.dat, q7r_info.txt and pilot index's TEILN_nn.dat. The
// texts of the competition must already be valid for code page 437 (the
// field rules see to that); a character that is not becomes "?".
std::string CoefficientFileBytes(const Competition& competition);
std::string InfoFileBytes(const Competition& competition);
std::string PilotFileBytes(const Competition& competition, const Pilot& pilot);

}  // namespace q7r::desk

#endif  // Q7R_DESK_FILE_TEXT_H_
