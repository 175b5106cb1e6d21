# q7r-web, the scorer's desk in the browser, needs cpp-httplib and the
# header-only nlohmann JSON. They come to the build as the target q7r_httplib
# and the folder Q7R_JSON_INCLUDE_DIR; where either is missing, the desk is
# left out with one status message.
#
# cpp-httplib is taken in one of two forms, both Debian's:
#   - the library's single header, all of it inline, from Debian's source
#     package of the same version, which cmake/cross_setup.sh unpacks into
#     build-deps/cpp-httplib/include (Q7R_HTTPLIB_SINGLE_HEADER_DIR): for the
#     cross builds, and natively too wherever it has been unpacked (make
#     package and make bench do so). Compiled so, the program has no TLS,
#     compression or their libraries, which the desk on the loopback
#     address never uses: Debian builds its shared library with OpenSSL,
#     zlib and brotli, and their pages alone made up a third of the desk's
#     resident size;
#   - otherwise natively on Linux, the system's shared library with its
#     header of declarations (libcpp-httplib-dev, found through pkg-config),
#     or else a single header the system has in its include path.
# The JSON reader's headers are the same for every target: a cross build
# takes the host's copy in /usr/include.
set(Q7R_WEB_FOUND OFF)
set(Q7R_HTTPLIB_SINGLE_HEADER_DIR "${PROJECT_SOURCE_DIR}/build-deps/cpp-httplib/include"
    CACHE PATH "Folder with cpp-httplib's single header, for builds without the shared library")

find_package(Threads)
set(_q7r_httplib_form "")

# A header is the single one when it holds the implementation: the library
# marks where that begins and ends with a line of dashes, which the
# declarations-only header of the shared library no longer has.
function(q7r_single_httplib_header folder result)
  set(${result} OFF PARENT_SCOPE)
  if(EXISTS "${folder}/httplib.h")
    file(STRINGS "${folder}/httplib.h" border LIMIT_COUNT 1
         REGEX "^// ----------------------------------------------------------------------------$")
    if(border)
      set(${result} ON PARENT_SCOPE)
    endif()
  endif()
endfunction()

q7r_single_httplib_header("${Q7R_HTTPLIB_SINGLE_HEADER_DIR}" _q7r_single)
if(_q7r_single)
  set(_q7r_httplib_dir "${Q7R_HTTPLIB_SINGLE_HEADER_DIR}")
  set(_q7r_httplib_form single)
endif()
if(NOT _q7r_httplib_form AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(Q7R_HTTPLIB QUIET IMPORTED_TARGET cpp-httplib)
  endif()
  if(Q7R_HTTPLIB_FOUND)
    set(_q7r_httplib_form shared)
  endif()
endif()

if(NOT _q7r_httplib_form)
  if(NOT CMAKE_CROSSCOMPILING)
    find_path(Q7R_SYSTEM_HTTPLIB_DIR httplib.h)
    if(Q7R_SYSTEM_HTTPLIB_DIR)
      q7r_single_httplib_header("${Q7R_SYSTEM_HTTPLIB_DIR}" _q7r_single)
      if(_q7r_single)
        set(_q7r_httplib_dir "${Q7R_SYSTEM_HTTPLIB_DIR}")
        set(_q7r_httplib_form single)
      endif()
    endif()
  endif()
endif()

if(CMAKE_CROSSCOMPILING)
  find_path(Q7R_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
else()
  find_path(Q7R_JSON_INCLUDE_DIR nlohmann/json.hpp)
endif()

if(_q7r_httplib_form AND Q7R_JSON_INCLUDE_DIR AND Threads_FOUND)
  set(Q7R_WEB_FOUND ON)
  add_library(q7r_httplib INTERFACE)
  if(_q7r_httplib_form STREQUAL "shared")
    target_link_libraries(q7r_httplib INTERFACE PkgConfig::Q7R_HTTPLIB Threads::Threads)
    message(STATUS "q7r-web: cpp-httplib ${Q7R_HTTPLIB_VERSION}, the system's shared library")
  else()
    # A cross build must not see the host's /usr/include, whose C library
    # headers would come before the target's: the two headers are given
    # from a folder that holds nothing else.
    set(_q7r_web_headers "${CMAKE_BINARY_DIR}/web_headers")
    file(MAKE_DIRECTORY "${_q7r_web_headers}")
    configure_file("${_q7r_httplib_dir}/httplib.h" "${_q7r_web_headers}/httplib.h" COPYONLY)
    if(NOT EXISTS "${_q7r_web_headers}/nlohmann")
      file(CREATE_LINK "${Q7R_JSON_INCLUDE_DIR}/nlohmann" "${_q7r_web_headers}/nlohmann" SYMBOLIC)
    endif()
    set(Q7R_JSON_INCLUDE_DIR "${_q7r_web_headers}")
    target_include_directories(q7r_httplib SYSTEM INTERFACE "${_q7r_web_headers}")
    # poll() instead of select(), as Debian builds its shared library: no
    # limit on the number of the socket's descriptor.
    target_compile_definitions(q7r_httplib INTERFACE CPPHTTPLIB_USE_POLL)
    if(WIN32)
      # The header needs Windows Vista at least (inet_pton, WSAPoll); the
      # programs are made for Windows 10 and 11, and say so to the headers.
      target_compile_definitions(q7r_httplib INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00)
      target_link_libraries(q7r_httplib INTERFACE ws2_32 Threads::Threads)
    else()
      target_link_libraries(q7r_httplib INTERFACE Threads::Threads)
    endif()
    file(STRINGS "${_q7r_httplib_dir}/httplib.h" _q7r_version LIMIT_COUNT 1
         REGEX "^#define CPPHTTPLIB_VERSION ")
    string(REGEX REPLACE ".*\"(.*)\".*" "\\1" _q7r_version "${_q7r_version}")
    message(STATUS "q7r-web: cpp-httplib ${_q7r_version}, the single header in ${_q7r_httplib_dir}")
    # The library is then part of the program, and the Debian package's
    # copyright file says so (cmake/packaging.cmake).
    set_property(GLOBAL PROPERTY Q7R_HTTPLIB_BUILT_IN ON)
    # The two libraries become part of the program here; their licences go
    # with it into the Windows zip.
    if(EXISTS "${_q7r_httplib_dir}/../LICENSE")
      set_property(GLOBAL APPEND PROPERTY Q7R_WEB_LICENSES
                   "cpp-httplib.txt=${_q7r_httplib_dir}/../LICENSE")
    endif()
    if(EXISTS /usr/share/doc/nlohmann-json3-dev/copyright)
      set_property(GLOBAL APPEND PROPERTY Q7R_WEB_LICENSES
                   "nlohmann-json.txt=/usr/share/doc/nlohmann-json3-dev/copyright")
    endif()
  endif()
else()
  message(STATUS "q7r-web is not built: cpp-httplib (libcpp-httplib-dev, or its single header: "
                 "bash cmake/cross_setup.sh httplib) or nlohmann JSON (nlohmann-json3-dev) "
                 "not found for this target")
endif()
