#include "web/page_assets.h"

namespace q7r::web {

std::string PageHtml(std::string_view token) {
  constexpr std::string_view kMark = "{{TOKEN}}";
  std::string page(kPageHtmlTemplate);
  const std::size_t at = page.find(kMark);
  if (at != std::string::npos) page.replace(at, kMark.size(), token);
  return page;
}

}  // namespace q7r::web
