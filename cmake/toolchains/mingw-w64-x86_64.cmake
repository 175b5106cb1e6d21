# Cross build for 64-bit Windows on an x86_64 Debian host, with Debian's
# MinGW-w64 compiler of the posix thread model (g++-mingw-w64-x86-64-posix).
# Programs of the build, the test programs included, run under Wine: ctest
# and gtest_discover_tests put the emulator in front of them. There is no
# prebuilt GoogleTest for this target: tests/CMakeLists.txt includes
# cmake/gtest_from_source.cmake instead of find_package(GTest).
#
#   bash cmake/cross_setup.sh windows     # installs, boots the Wine prefix,
#                                         # starts the persistent wineserver
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
#   cmake --build build-windows -j8 && ctest --test-dir build-windows
#
# Start the wineserver first (cross_setup.sh does): without it every Wine
# program pays ~2.6 s for Wine's background services, which also keep the
# program's output pipe open that long, and the first run on a new prefix
# takes ~10 s. A persistent wineserver whose services get started by a test
# makes ctest wait for ever on that test, as they hold its output open:
# cross_setup.sh starts them with /dev/null as their output. A Windows test
# starts another program of the build with CreateProcess as on Windows
# (Wine runs it), so it must not put the emulator in front of it.
# gtest_discover_tests works in both discovery modes, but give
# it DISCOVERY_TIMEOUT 60: its default of 5 s fails the build on a cold
# prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and packages only from the MinGW-w64 tree, so that
# nothing of the Linux host gets linked in; programs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthread linked into each .exe, so that a
# program runs without DLLs of the compiler beside it, under Wine and on a
# real Windows alike.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Wine keeps its Windows installation in a prefix folder; a wineserver runs
# per prefix. The prefix is fixed here when the build is configured, so the
# build-time test discovery, ctest and cross_setup.sh (which boots the
# prefix and starts one persistent wineserver for it) all use the same one.
# WINEDEBUG=-all keeps Wine's diagnostics off the tests' standard error.
if(NOT Q7R_WINEPREFIX)
  if(DEFINED ENV{WINEPREFIX} AND NOT "$ENV{WINEPREFIX}" STREQUAL "")
    set(_q7r_wineprefix "$ENV{WINEPREFIX}")
  elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(_q7r_wineprefix "$ENV{HOME}/.wine")
  else()
    message(FATAL_ERROR "Neither WINEPREFIX nor HOME is set: set -DQ7R_WINEPREFIX=<folder>")
  endif()
  set(Q7R_WINEPREFIX "${_q7r_wineprefix}" CACHE PATH "Wine prefix the test programs run in")
endif()

# Debian's wine64 package has the loader only in /usr/lib/wine; the wine
# package adds the /usr/bin/wine wrapper, which is taken when that is all.
set(_q7r_wine /usr/lib/wine/wine64)
if(NOT EXISTS ${_q7r_wine} AND EXISTS /usr/bin/wine)
  set(_q7r_wine /usr/bin/wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${Q7R_WINEPREFIX} WINEDEBUG=-all ${_q7r_wine})
