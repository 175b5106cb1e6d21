// The pieces every export is made of: texts from the competition files in
// UTF-8, and numbers as exactly the text the printed reports show for them.
#ifndef Q7R_EXPORT_EXPORT_TEXT_H_
#define Q7R_EXPORT_EXPORT_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "model/competition_data.h"
#include "numeric/extended.h"
#include "numeric/score.h"

namespace q7r {

// A code page 437 text from a competition file as UTF-8, without the blanks
// around it (a name usually keeps the blank that stood after its colon).
// Control characters, which no display or spreadsheet shows, become blanks,
// as a character with code 0 does in the printed lists.
std::string ExportText(std::string_view cp437);
inline std::string ExportText(const ShortText& text) { return ExportText(text.view()); }

// A score with d decimals: ScoreField's digits without the padding of its
// field, "297.3", "-0.0", "1.50000000000000000E+0036".
std::string ScoreText(Extended value, int decimals);
inline std::string ScoreText(Score value, int decimals) {
  return ScoreText(value.Load(), decimals);
}

// An integer as IntegerField writes it, without padding.
std::string IntegerText(std::int32_t value);

// A text for a web page: the five characters that markup gives a meaning
// (& < > " ') as references, so that no text of the files becomes markup.
std::string HtmlEscaped(std::string_view text);
// The start of a table on a page, in a frame that scrolls a table wider than
// a phone's screen; the frame takes the keyboard's focus, so that it can be
// scrolled without a mouse. The caption is markup already.
void OpenTableFrame(std::string& out, std::string_view id, std::string_view kind,
                    std::string_view caption);
// A text from the competition files, ready for a web page.
inline std::string HtmlText(const ShortText& text) { return HtmlEscaped(ExportText(text)); }

}  // namespace q7r

#endif  // Q7R_EXPORT_EXPORT_TEXT_H_
