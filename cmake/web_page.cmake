# Turns the page's files (src/web/page/desk.html, desk.css, desk.js, the live
# page's live.html, live.css, live.js and the QR code's qr.js) into a
# C++ source of raw string literals, so that q7r-web carries its page.
#   cmake -DPAGE_DIR=<dir> -DOUTPUT=<file.cc> -P web_page.cmake
set(delimiter "q7rpage")
set(text "// Generated from src/web/page/ by cmake/web_page.cmake; do not edit.\n")
string(APPEND text "#include \"web/page_assets.h\"\n\nnamespace q7r::web {\n\n")
foreach(pair "kPageHtmlTemplate;desk.html" "kPageCss;desk.css" "kPageJs;desk.js"
             "kLiveHtml;live.html" "kLiveCss;live.css" "kLiveJs;live.js" "kQrJs;qr.js")
  list(GET pair 0 symbol)
  list(GET pair 1 file)
  file(READ ${PAGE_DIR}/${file} content)
  string(FIND "${content}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the literal's end mark )${delimiter}\"")
  endif()
  string(APPEND text "extern const std::string_view ${symbol};\n")
  string(APPEND text "const std::string_view ${symbol} = R\"${delimiter}(${content})${delimiter}\";\n\n")
endforeach()
string(APPEND text "}  // namespace q7r::web\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
