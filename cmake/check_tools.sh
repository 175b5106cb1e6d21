#!/bin/sh
# Checks, before a build folder is configured, that the tools of the build
# are there, and names the package to install when one is missing, in one
# line, instead of leaving the reader with a page of CMake errors.
#
#   cmake/check_tools.sh program|tests [CMake flags of the build ...]
#
# program: CMake 3.20 or newer and a C++20 compiler (CXX, or the compiler
# CMake would pick). tests: GoogleTest as well, unless the flags switch the
# tests off; it is looked for by CMake itself, with the same flags, so the
# answer is the one the real configure would get.
set -u

what=$1
shift
for flag in "$@"; do
  [ "$flag" = -DQ7R_BUILD_TESTS=OFF ] && what=program
done

missing() {
  echo "q7r build: $1: install $2 (Debian/Ubuntu), $3 (Fedora) or $4 (macOS, Homebrew)" >&2
  exit 1
}

command -v cmake >/dev/null 2>&1 || missing "CMake is missing" cmake cmake cmake
version=$(cmake --version | sed -n '1s/^cmake version \([0-9]*\.[0-9]*\).*/\1/p')
major=${version%%.*}
minor=${version#*.}
if [ -z "$version" ] || [ "$major" -lt 3 ] || { [ "$major" -eq 3 ] && [ "$minor" -lt 20 ]; }; then
  missing "CMake 3.20 or newer is needed (found ${version:-an unknown version})" cmake cmake cmake
fi

# The compiler CMake would take: CXX, else the first of the usual names.
compiler=${CXX:-}
if [ -z "$compiler" ]; then
  for name in c++ g++ clang++; do
    if command -v "$name" >/dev/null 2>&1; then
      compiler=$name
      break
    fi
  done
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-tools.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
printf '#include <compare>\nint main() { return (1 <=> 2) < 0 ? 0 : 1; }\n' >"$scratch/probe.cc"
# CXX may carry a launcher or options ("ccache g++"), so it is not quoted.
# shellcheck disable=SC2086
if [ -z "$compiler" ] ||
  ! $compiler -std=c++20 -o "$scratch/probe" "$scratch/probe.cc" >/dev/null 2>&1; then
  missing "no C++20 compiler${CXX:+ (CXX=$CXX)}" g++ gcc-c++ llvm
fi

[ "$what" = tests ] || exit 0
mkdir "$scratch/gtest"
cat >"$scratch/gtest/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(q7r_gtest_probe LANGUAGES CXX)
find_package(GTest)
if(GTest_FOUND)
  message(STATUS "q7r probe: GTest found")
else()
  message(STATUS "q7r probe: GTest missing")
endif()
EOF
answer=$(cmake -S "$scratch/gtest" -B "$scratch/gtest/build" "$@" 2>&1)
case $answer in
  *"q7r probe: GTest missing"*)
    missing "GoogleTest is missing (make test needs it, make demo does not)" \
      libgtest-dev gtest-devel googletest
    ;;
esac
# Found, or the probe itself failed: then the real configure shows why.
exit 0
