// One row of a CSV export at a time, with the guard every export shares: a
// text that a spreadsheet would take for a formula is kept a text.
#ifndef Q7R_EXPORT_CSV_ROW_H_
#define Q7R_EXPORT_CSV_ROW_H_

#include <string>
#include <string_view>

#include "export/results_csv.h"

namespace q7r {

class CsvRow {
 public:
  CsvRow(std::string& out, CsvStyle style)
      : out_(out),
        separator_(style == CsvStyle::kSpreadsheet ? ';' : ','),
        decimalComma_(style == CsvStyle::kSpreadsheet) {}

  // A text from the competition files. One that begins with a character a
  // spreadsheet takes as the start of a formula gets a leading apostrophe,
  // so that a name such as "=SUMME(A1)" or "-Team-" stays a text and is
  // never evaluated.
  void Text(std::string_view field);

  // A number text with the style's decimal separator; it holds no
  // character that needs quoting.
  void Number(std::string text);

  void End() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  // The field as it stands, quoted where it holds a quote, a line end or
  // the separator.
  void Field(std::string_view field);

  void Separate() {
    if (!first_) out_ += separator_;
    first_ = false;
  }

  std::string& out_;
  char separator_;
  bool decimalComma_;
  bool first_ = true;
};

// What every CSV export begins with: a UTF-8 byte order mark, so that a
// spreadsheet program does not take the file for its local code page.
constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";

}  // namespace q7r

#endif  // Q7R_EXPORT_CSV_ROW_H_
