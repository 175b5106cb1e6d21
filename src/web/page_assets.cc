/*
 * Fills the desk page's HTML template with the token and the series switch.
 */
#include "web/page_assets.h"

namespace q7r::web {

namespace {

void Fill(std::string& page, std::string_view mark, std::string_view value) {
  // Only the first occurrence is replaced; without one the page stays unchanged.
  const std::size_t at = page.find(mark);
  if (at != std::string::npos) page.replace(at, mark.size(), value);
}

}  // namespace

std::string PageHtml(std::string_view token, bool series) {
  std::string page(kPageHtmlTemplate);
  Fill(page, "{{TOKEN}}", token);
  Fill(page, "{{SERIES}}", series ? "ja" : "nein");
  return page;
}

}  // namespace q7r::web
