/*
 * Turns competition data into text that the CSV and HTML exports can insert as it is. Names are
 * cleaned and trimmed while still in code page 437, then converted to UTF-8; numbers go through
 * the reports' own field functions with width 0. HtmlEscaped is a separate step, because CSV
 * fields must not carry HTML references.
 */
#include "export/export_text.h"

#include "reports/fields.h"
#include "reports/score_field.h"
#include "textio/console.h"

namespace q7r {

namespace {

bool IsBlank(char ch) { return ch == ' '; }

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ExportText(std::string_view cp437) {
  std::string plain(cp437);
  // Runs before the trimming, so control characters at the ends vanish too: "\tAnna\r" becomes "
  // Anna " and then "Anna". One inside the text stays as a blank.
  for (char& ch : plain) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) ch = ' ';
  }
  std::string utf8;
  for (const char ch : WithoutBlanks(plain)) utf8 += Cp437ToUtf8(static_cast<unsigned char>(ch));
  return utf8;
}

std::string ScoreText(Extended value, int decimals) {
  // The exponent form starts with a blank where a negative value has its
  // sign; with width 0 that blank is all the padding there is.
  return std::string(WithoutBlanks(ScoreField(value, 0, decimals)));
}

std::string IntegerText(std::int32_t value) { return IntegerField(value, 0); }

void OpenTableFrame(std::string& out, std::string_view id, std::string_view kind,
                    std::string_view caption) {
  out += "<div class=\"table-wrap\" role=\"region\" tabindex=\"0\" aria-labelledby=\"";
  out += id;
  out += "\">\n<table class=\"";
  out += kind;
  out += "\">\n<caption id=\"";
  out += id;
  out += "\">";
  out += caption;
  out += "</caption>\n";
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  // A single pass over the input, so the "&" of a reference just written is not escaped again: "<"
  // gives "&lt;", not "&amp;lt;".
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace q7r
