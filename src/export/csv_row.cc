/*
 * Appends CSV fields to the caller's string. Text adds the formula guard and Number sets the
 * decimal sign; both then pass to Field, which writes the separator before the field and quotes it
 * where needed.
 */
#include "export/csv_row.h"

namespace q7r {

void CsvRow::Text(std::string_view field) {
  constexpr std::string_view kFormulaStarts = "=+-@\t\r";
  if (!field.empty() && kFormulaStarts.find(field.front()) != std::string_view::npos) {
    Field("'" + std::string(field));
  } else {
    Field(field);
  }
}

// Goes past Text's apostrophe guard, so a negative score stays a number: "-0.5" becomes "-0,5" in
// the spreadsheet style.
void CsvRow::Number(std::string text) {
  if (decimalComma_) {
    for (char& ch : text) {
      if (ch == '.') ch = ',';
    }
  }
  Field(text);
}

void CsvRow::Field(std::string_view field) {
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

}  // namespace q7r
