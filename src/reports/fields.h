// The text fields of the reports and the console: integers, fixed-width
// texts, the centred title line and the date and time line.
//
// Each field is written straight into the line being built (Put..., giving
// the end of what it wrote); an integer is also given as a text of its own,
// as the exporter needs it.
#ifndef Q7R_REPORTS_FIELDS_H_
#define Q7R_REPORTS_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/competition_data.h"

namespace q7r {

// The longest text of a number field before its blanks: a ScoreField with a
// sign, 36 integer digits, the point and 18 decimals; an integer is shorter.
constexpr std::size_t kNumberTextLimit = 64;
// The bytes a number field of this width may take: the width or its text,
// whichever is longer.
constexpr std::size_t NumberFieldRoom(int width) {
  return (width > 0 ? static_cast<std::size_t>(width) : 0U) + kNumberTextLimit;
}
// The title and the date and time lines are cut to this length.
constexpr std::size_t kHeaderLineLimit = 80;

// A rule of length dashes (at most 80).
std::string_view DashRule(std::size_t length);

// The text right-aligned in a field of the width: blanks before a shorter
// text; a longer one is written whole, never cut.
char* PutRightAligned(char* out, std::string_view text, int width);

// Decimal digits, "-" before a negative value, right-aligned in w
// positions and never cut: IntegerField(-5, 3) is " -5".
char* PutIntegerField(char* out, std::int32_t value, int width);
std::string IntegerField(std::int32_t value, int width);

// Exactly n characters: the text cut or filled with blanks; a character
// with code 0 is written as a blank.
char* PutPaddedText(char* out, std::string_view text, int n);

// The title centred for a 75-character line: (75 - L) div 2 blanks before
// it, L being its length up to a first character with code 0; cut to 80.
char* PutCentredTitleLine(char* out, std::string_view title);

// " <label> dd.mm.yyyy  hh:mm:ss Uhr" with blank-padded numbers, cut to 80:
// " Datum   5. 3.2000  14: 5: 9 Uhr".
char* PutDateTimeLine(char* out, std::string_view dateLabel, const RunClock& clock);

}  // namespace q7r

#endif  // Q7R_REPORTS_FIELDS_H_
