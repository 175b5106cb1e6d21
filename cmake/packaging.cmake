# The packages, made by `make package`:
#   Linux    a Debian package through CPack (cpack -G DEB): the programs in
#            /usr/bin, the manual pages, and the README with the example
#            competition in /usr/share/doc/q7r;
#   Windows  a zip for club scorers (target windows-zip, made by
#            cmake/windows_zip.cmake): the programs, the example
#            competition, a batch file to double-click, and the README and
#            the Windows guide as text with CR LF line ends.
# The programs and the manual pages are installed by the top-level rules.

# The programs of the project that a package carries.
set(Q7R_PACKAGED_PROGRAMS q7r)
foreach(program q7r-check q7r-export)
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
  add_custom_target(windows-zip
    COMMAND ${CMAKE_COMMAND}
            "-DPROGRAMS=${programs}"
            -DSTRIP=${CMAKE_STRIP}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAGE=${CMAKE_BINARY_DIR}/zip-stage
            -DNAME=${Q7R_ZIP_NAME}
            -DZIP=${CMAKE_BINARY_DIR}/${Q7R_ZIP_NAME}.zip
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_zip.cmake
    DEPENDS ${Q7R_PACKAGED_PROGRAMS}
    COMMENT "Making ${Q7R_ZIP_NAME}.zip"
    VERBATIM)
  return()
endif()

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME q7r)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
