# GoogleTest compiled inside this build from the sources Debian ships in
# /usr/src/googletest (package googletest), for a target that has no
# prebuilt GoogleTest: the MinGW-w64 build for Windows. Include this file
# in place of find_package(GTest); it gives the same targets,
# GTest::gtest and GTest::gtest_main:
#
#   if(CMAKE_CROSSCOMPILING AND WIN32)
#     include(${PROJECT_SOURCE_DIR}/cmake/gtest_from_source.cmake)
#   else()
#     find_package(GTest REQUIRED)
#   endif()
#
# The sources are built with the project's compiler and flags, so the test
# framework and the tests agree on the C++ runtime and its ABI. Only the
# test framework is built: no GoogleMock, none of GoogleTest's own tests,
# nothing installed. GoogleTest's CMake files enable the C language, so the
# toolchain names a C compiler as well.
set(Q7R_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources to build the test framework from")
if(NOT EXISTS ${Q7R_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${Q7R_GTEST_SOURCE_DIR}: "
                      "apt-get install googletest")
endif()

if(NOT TARGET GTest::gtest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_build_tests OFF CACHE BOOL "" FORCE)
  set(gtest_build_samples OFF CACHE BOOL "" FORCE)
  # With MSVC the tests use the DLL C runtime; GoogleTest must use the same
  # one. MinGW-w64 has only one C runtime and ignores this.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${Q7R_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL)
  # GoogleTest 1.11 and later name these aliases itself; older ones do not.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
