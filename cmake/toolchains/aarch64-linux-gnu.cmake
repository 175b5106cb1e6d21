# Cross build for 64-bit ARM Linux on an x86_64 Debian host, with Debian's
# cross compiler (g++-aarch64-linux-gnu) and Debian's arm64 GoogleTest
# (libgtest-dev:arm64). Programs of the build, the test programs included,
# run under qemu-user: ctest and gtest_discover_tests put the emulator in
# front of them.
#
#   bash cmake/cross_setup.sh aarch64
#   cmake -S . -B build-aarch64 \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#   cmake --build build-aarch64 -j8 && ctest --test-dir build-aarch64
#
# A test that starts another program of the build itself (fork and exec)
# must put CMAKE_CROSSCOMPILING_EMULATOR in front of it, too: the emulator
# runs only the process it was started with, and without binfmt_misc (not
# set up on these machines) the kernel refuses to execute an arm64 binary
# (ENOEXEC; under qemu posix_spawn does not report it, the child just exits
# with 127). Hand the words of the emulator to the test as a compile
# definition and exec them first:
#
#   set(child_emulator "")
#   if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR AND NOT WIN32)
#     foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
#       string(APPEND child_emulator "\"${word}\",")
#     endforeach()
#   endif()
#   target_compile_definitions(tests PRIVATE "CHILD_EMULATOR=${child_emulator}")
#
#   std::vector<std::string> argv = {CHILD_EMULATOR};  // empty natively
#   argv.push_back(PROGRAM_PATH); ...                  // then execv(argv[0], ...)
#
# The arm64 long double is IEEE binary128 (113 digits), done in software.
# arm64 has a fused multiply-add; the project's -ffp-contract=off keeps
# a * b + c rounded twice there as on x86_64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Debian's cross compiler has the sysroot "/": it finds the target's C
# library in /usr/aarch64-linux-gnu and the multiarch packages (arm64
# GoogleTest in /usr/lib/aarch64-linux-gnu, its headers in /usr/include) by
# itself. CMake looks in the cross tree first and then in the host's
# prefixes, where CMAKE_LIBRARY_ARCHITECTURE makes find_package(GTest) take
# /usr/lib/aarch64-linux-gnu/cmake/GTest and never the host's x86_64 copy.
# Programs (compilers, qemu) are always the host's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# -L tells qemu where the arm64 dynamic loader and shared libraries are.
if(EXISTS /usr/bin/qemu-aarch64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64 -L /usr/aarch64-linux-gnu)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static -L /usr/aarch64-linux-gnu)
endif()
