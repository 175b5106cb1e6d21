// One row of a CSV export after the other, in either style, with the guard
// every text cell of every export goes through: a text a spreadsheet would
// take for a formula is kept a text.
#ifndef Q7R_EXPORT_CSV_ROW_H_
#define Q7R_EXPORT_CSV_ROW_H_

#include <string>
#include <string_view>

#include "export/results_csv.h"

namespace q7r {

// Every CSV export begins with it, so that a spreadsheet program does not
// take the file for its local code page.
constexpr std::string_view kCsvByteOrderMark = "\xEF\xBB\xBF";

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
  void Text(std::string_view field) {
    constexpr std::string_view kFormulaStarts = "=+-@\t\r";
    if (!field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos) {
      Field("'" + std::string(field));
    } else {
      Field(field);
    }
  }

  // A number text with the style's decimal separator; it holds no
  // character that needs quoting.
  void Number(std::string text) {
    if (decimalComma_) {
      for (char& ch : text) {
        if (ch == '.') ch = ',';
      }
    }
    Field(text);
  }

  void End() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  // The field as it stands, quoted where it holds a quote, a line end or
  // the separator.
  void Field(std::string_view field) {
    Separate();
    if (field.find_first_of(std::string_view("\"\r\n", 3)) == std::string_view::npos &&
        field.find(separator_) == std::string_view::npos) {
      out_ += field;
      return;
    }
    out_ += '"';
    for (const char ch : field) {
      if (ch == '"') out_ += '"';
      out_ += ch;
    }
    out_ += '"';
  }

  void Separate() {
    if (!first_) out_ += separator_;
    first_ = false;
  }

  std::string& out_;
  char separator_;
  bool decimalComma_;
  bool first_ = true;
};

}  // namespace q7r

#endif  // Q7R_EXPORT_CSV_ROW_H_
