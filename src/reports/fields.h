// The text fields of the reports and the console: integers, fixed-width
// texts, the centred title line and the date and time line.
#ifndef Q7R_REPORTS_FIELDS_H_
#define Q7R_REPORTS_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "model/competition_data.h"

namespace q7r {

// Appends the text right-aligned in a field of the width: blanks before a
// shorter text; a longer one is appended whole, never cut.
void AppendRightAligned(std::string& out, std::string_view text, int width);

// Decimal digits, "-" before a negative value, right-aligned in w
// positions and never cut: IntegerField(-5, 3) is " -5".
std::string IntegerField(std::int32_t value, int width);

// Exactly n characters: the text cut or filled with blanks; a character
// with code 0 is written as a blank.
std::string PaddedText(std::string_view text, int n);

// The title centred for a 75-character line: (75 - L) div 2 blanks before
// it, L being its length up to a first character with code 0; cut to 80.
std::string CentredTitleLine(std::string_view title);

// " <label> dd.mm.yyyy  hh:mm:ss Uhr" with blank-padded numbers, cut to 80:
// " Datum   5. 3.2000  14: 5: 9 Uhr".
std::string DateTimeLine(std::string_view dateLabel, const RunClock& clock);

}  // namespace q7r

#endif  // Q7R_REPORTS_FIELDS_H_
