// The page of the desk, built into the program from src/web/page/: the HTML
// with the token of this server, its style sheet and its script.
#ifndef Q7R_WEB_PAGE_ASSETS_H_
#define Q7R_WEB_PAGE_ASSETS_H_

#include <string>
#include <string_view>

namespace q7r::web {

extern const std::string_view kPageHtmlTemplate;  // holds {{TOKEN}} and {{SERIES}}
extern const std::string_view kPageCss;
extern const std::string_view kPageJs;
// The live results page for other devices, and the QR code drawer the desk's
// page uses for the address to type.
extern const std::string_view kLiveHtml;
extern const std::string_view kLiveCss;
extern const std::string_view kLiveJs;
extern const std::string_view kQrJs;

// The page as this server sends it, the token in its head; with a series
// set, its link is marked to be shown.
std::string PageHtml(std::string_view token, bool series = false);

}  // namespace q7r::web

#endif  // Q7R_WEB_PAGE_ASSETS_H_
