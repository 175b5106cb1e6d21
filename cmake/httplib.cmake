# q7r-web, the scorer's desk in the browser, needs the system's cpp-httplib
# (a shared library with its header, found through pkg-config) and the
# header-only nlohmann JSON. Where either is missing, as in the cross builds
# for now, the desk is left out with one status message.
set(Q7R_WEB_FOUND OFF)
# The program itself is written for POSIX systems (signals, the browser
# opener) for now.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(Q7R_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
  endif()
  find_path(Q7R_JSON_INCLUDE_DIR nlohmann/json.hpp)
  find_package(Threads)
  if(Q7R_HTTPLIB_FOUND AND Q7R_JSON_INCLUDE_DIR AND Threads_FOUND)
    set(Q7R_WEB_FOUND ON)
  endif()
endif()
if(NOT Q7R_WEB_FOUND)
  message(STATUS "q7r-web is not built: cpp-httplib (libcpp-httplib-dev) or nlohmann JSON "
                 "(nlohmann-json3-dev) not found for this target")
endif()
