# The packages, made by `make package`:
#   Linux    a Debian package through CPack (cpack -G DEB): the programs in
#            /usr/bin, the manual pages compressed, and in /usr/share/doc/q7r
#            the copyright file, the changelog, the README with the example
#            competition and (with Q7R_PACKAGE_DOCS) every document as an
#            HTML page;
#   Windows  a zip for club scorers (target windows-zip, made by
#            cmake/windows_zip.cmake): the programs, the example
#            competition, a batch file to double-click, the README and the
#            Windows guide as text with CR LF line ends, and (with
#            Q7R_PACKAGE_DOCS) the documents as HTML pages.
# The programs are installed by the top-level rules.

# The documents as HTML pages, made with Debian's python3-markdown by
# packaging/render_docs.py: only for the packages, so that building the
# programs needs no Python module.
option(Q7R_PACKAGE_DOCS "Render the documentation to HTML for the packages" OFF)
set(Q7R_DOCUMENTS
    README.md doc/anleitung.md doc/checking.md doc/failures.md doc/export.md doc/windows.md
    doc/platforms.md doc/performance.md doc/developing.md doc/web.md doc/series.md fuzz/README.md
    bench/RESULTS.md)
set(Q7R_HTML_DIR ${CMAKE_BINARY_DIR}/html)
if(Q7R_PACKAGE_DOCS)
  # The interpreter that has the module: Debian's own, where another one
  # (a virtual environment, pyenv) comes first on the PATH.
  find_program(Q7R_DOC_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT Q7R_DOC_PYTHON)
    find_program(Q7R_DOC_PYTHON python3 REQUIRED)
  endif()
  set(sources)
  foreach(document IN LISTS Q7R_DOCUMENTS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/${document})
  endforeach()
  add_custom_command(
    OUTPUT ${Q7R_HTML_DIR}/README.html
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${Q7R_HTML_DIR}
    COMMAND ${Q7R_DOC_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/render_docs.py
            ${PROJECT_SOURCE_DIR} ${Q7R_HTML_DIR} ${Q7R_DOCUMENTS}
    DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/packaging/render_docs.py
    COMMENT "Rendering the documentation to HTML"
    VERBATIM)
  add_custom_target(documentation ALL DEPENDS ${Q7R_HTML_DIR}/README.html)
endif()

# The programs of the project that a package carries.
set(Q7R_PACKAGED_PROGRAMS q7r)
foreach(program q7r-check q7r-export q7r-web)
  if(TARGET ${program})
    list(APPEND Q7R_PACKAGED_PROGRAMS ${program})
  endif()
endforeach()

if(WIN32)
  set(Q7R_ZIP_NAME q7r-${PROJECT_VERSION}-windows-x64)
  set(programs)
  foreach(program IN LISTS Q7R_PACKAGED_PROGRAMS)
    list(APPEND programs $<TARGET_FILE:${program}>)
  endforeach()
  set(html)
  set(extra)
  get_property(licenses GLOBAL PROPERTY Q7R_WEB_LICENSES)
  if(Q7R_PACKAGE_DOCS)
    set(html ${Q7R_HTML_DIR})
    set(extra documentation)
  endif()
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND}
            "-DPROGRAMS=${programs}"
            -DSTRIP=${CMAKE_STRIP}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage
            -DNAME=${Q7R_ZIP_NAME}
            -DZIP=${CMAKE_BINARY_DIR}/${Q7R_ZIP_NAME}.zip
            -DHTML=${html}
            "-DLICENSES=${licenses}"
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
    DEPENDS ${Q7R_PACKAGED_PROGRAMS} ${extra}
    COMMENT "Making ${Q7R_ZIP_NAME}.zip"
    VERBATIM)
  return()
endif()

# The manual pages compressed with the greatest compression and no time
# stamp in the gzip header, as Debian's packages have them.
find_program(Q7R_GZIP gzip REQUIRED)
set(compressed)
set(pages q7r.1 q7r-check.1 q7r-export.1)
if(TARGET q7r-web)
  list(APPEND pages q7r-web.1)
endif()
foreach(page IN LISTS pages)
  # The page's header names the release it documents: the version that the
  # programs' --version and the package carry.
  file(STRINGS ${PROJECT_SOURCE_DIR}/doc/${page} header LIMIT_COUNT 1)
  string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
  if(NOT header MATCHES "\"Q7R-B ${version_pattern}\"")
    message(FATAL_ERROR "doc/${page}: its .TH line names another release than "
                        "${PROJECT_VERSION}: ${header}")
  endif()
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "'${Q7R_GZIP}' -9n -c '${PROJECT_SOURCE_DIR}/doc/${page}' > '${out}'"
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}
    VERBATIM)
  list(APPEND compressed ${out})
endforeach()
set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh -c "'${Q7R_GZIP}' -9n -c '${PROJECT_SOURCE_DIR}/packaging/debian/changelog' > '${changelog}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  VERBATIM)
add_custom_target(manuals ALL DEPENDS ${compressed} ${changelog})
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file: the project's, then a paragraph for each library that
# is compiled into a program: the JSON reader into q7r-web always, the HTTP
# library where its single header was built in (not the shared library,
# which is a dependency of the package instead).
set(copyright_parts ${PROJECT_SOURCE_DIR}/packaging/debian/copyright)
get_property(httplib_built_in GLOBAL PROPERTY Q7R_HTTPLIB_BUILT_IN)
if(TARGET q7r-web)
  if(httplib_built_in)
    list(APPEND copyright_parts ${PROJECT_SOURCE_DIR}/packaging/debian/copyright-cpp-httplib)
  endif()
  list(APPEND copyright_parts ${PROJECT_SOURCE_DIR}/packaging/debian/copyright-nlohmann-json)
endif()
set(copyright ${CMAKE_BINARY_DIR}/copyright)
set(copyright_text "")
foreach(part IN LISTS copyright_parts)
  file(READ ${part} text)
  if(copyright_text)
    string(APPEND copyright_text "\n")
  endif()
  string(APPEND copyright_text "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${part})
endforeach()
file(WRITE ${copyright} "${copyright_text}")
install(FILES README.md ${copyright} ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(Q7R_PACKAGE_DOCS)
  install(DIRECTORY ${Q7R_HTML_DIR}/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q7r)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Packaged as Debian packages its upstream programs: with a Debian revision
# (1.0.0-1), the changelog of the package then being changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Q7R-B Entwicklerteam")
set(CPACK_PACKAGE_CONTACT "Q7R-B Entwicklerteam <q7r@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "evaluates the judging of semi-scale model-aircraft competitions")
# The long description below the summary line; CPack indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "q7r reads a competition's folder of text files (koeff.dat, TEILN_nn.dat,
q7r_info.txt), scores every participant's build and flight judging, and
writes a score sheet per participant, the results list and the list of
start numbers and radio channels, in code page 437 with CR LF line ends.
The example competition is in /usr/share/doc/q7r/examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies as dpkg-shlibdeps finds them in the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
