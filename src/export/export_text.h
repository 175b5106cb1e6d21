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
// The look that every page of results shares: the type, the header, the
// tables in their frames (OpenTableFrame) with the numbers to the right,
// the footer, and the same on a phone's screen and on paper. A page writes
// its own rules behind these.
inline constexpr std::string_view kPageStyle = R"(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; line-height: 1.4;
  color: #111; background: #fff; margin: 0 auto; padding: 1rem; max-width: 62rem; }
h1 { font-size: 1.5rem; margin: 0 0 .25rem; }
h2 { font-size: 1.25rem; margin: 1.5rem 0 .5rem; }
header p { margin: .1rem 0; }
.table-wrap { overflow-x: auto; margin: .5rem 0 1rem; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
caption { text-align: left; font-weight: bold; padding: .25rem 0; position: sticky; left: 0;
  max-width: calc(100vw - 1rem); }
th, td { padding: .3rem .5rem; border-bottom: 1px solid #bbb; text-align: left;
  vertical-align: top; }
thead th { border-bottom: 2px solid #333; white-space: nowrap; }
.num { text-align: right; white-space: nowrap; }
tbody tr:nth-child(even) { background: #f2f2f2; }
abbr { text-decoration: none; }
footer { margin-top: 2rem; color: #555; font-size: .85rem; }
@media (max-width: 40rem) {
  body { padding: .5rem; font-size: .9rem; }
  h1 { font-size: 1.25rem; }
  th, td { padding: .25rem .3rem; }
}
@media print {
  body { max-width: none; padding: 0; font-size: 9pt; }
  .table-wrap { overflow: visible; }
  footer { display: none; }
}
)";
// The start of a table on a page, in a frame that scrolls a table wider than
// a phone's screen; the frame takes the keyboard's focus, so that it can be
// scrolled without a mouse. The caption is markup already.
void OpenTableFrame(std::string& out, std::string_view id, std::string_view kind,
                    std::string_view caption);
// A text from the competition files, ready for a web page.
inline std::string HtmlText(const ShortText& text) { return HtmlEscaped(ExportText(text)); }

}  // namespace q7r

#endif  // Q7R_EXPORT_EXPORT_TEXT_H_
