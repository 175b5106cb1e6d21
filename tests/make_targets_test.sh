#!/bin/sh
# The first ten minutes of a new user, on a fresh copy of the tracked files:
# make demo with GoogleTest hidden, a missing compiler named in one line, a
# retry after a failed configure, make test naming GoogleTest, and make
# install putting stripped programs and the manual under PREFIX.
#
#   tests/make_targets_test.sh        (from the top of the sources)
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-make.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
git ls-files -z | tar --null -T - -cf - | (mkdir "$scratch/src" && cd "$scratch/src" && tar -xf -)
cd "$scratch/src" || exit 1
jobs=${JOBS:-6}
hide_gtest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs make quietly; its output is in $scratch/out.
run_make() { make "$@" JOBS="$jobs" >"$scratch/out" 2>&1; }
# The lines of the tools check, which all begin "q7r build: ".
check_lines() { grep -c '^q7r build: ' "$scratch/out"; }

# A compiler that is not there: one line naming the compiler packages, and
# nothing configured.
if CXX=/nonexistent/c++ run_make demo; then fail "demo without a compiler succeeded"; fi
[ "$(check_lines)" -eq 1 ] || fail "missing compiler: not one line: $(cat "$scratch/out")"
grep -q '^q7r build: no C++20 compiler (CXX=/nonexistent/c++): install g++ (Debian/Ubuntu), gcc-c++ (Fedora) or llvm (macOS, Homebrew)$' \
  "$scratch/out" || fail "missing compiler: $(cat "$scratch/out")"
[ -e build-demo/CMakeCache.txt ] && fail "missing compiler: a cache was left"

# make test with GoogleTest hidden: one line naming the GoogleTest packages.
if run_make test CMAKE_FLAGS="$hide_gtest"; then fail "test without GoogleTest succeeded"; fi
[ "$(check_lines)" -eq 1 ] || fail "missing GoogleTest: not one line: $(cat "$scratch/out")"
grep -q '^q7r build: GoogleTest is missing .*libgtest-dev (Debian/Ubuntu), gtest-devel (Fedora) or googletest (macOS, Homebrew)$' \
  "$scratch/out" || fail "missing GoogleTest: $(cat "$scratch/out")"
[ -e build/CMakeCache.txt ] && fail "missing GoogleTest: a cache was left"

# A configure that fails inside CMake (a compiler flag it refuses) leaves no
# cache behind, so the same command works once the cause is gone.
if CXXFLAGS=--no-such-flag run_make demo CMAKE_FLAGS="$hide_gtest"; then
  fail "demo with a refused flag succeeded"
fi
[ -e build-demo/CMakeCache.txt ] && fail "failed configure: a cache was left"
if run_make demo CMAKE_FLAGS="$hide_gtest"; then
  for n in 01 02 03 04 05 06 07 08 09 10 11 12; do
    grep -q "^TEILN_$n.dat " "$scratch/out" || fail "demo: no line of pilot $n"
    [ -f demo/TEILN_$n.out ] || fail "demo: no score sheet $n"
  done
  grep -q '^ Teilnehmer und Kanalbelegung in File TN_Liste.txt$' "$scratch/out" ||
    fail "demo: the run did not end"
  grep -q '^The program is build-demo/q7r;' "$scratch/out" || fail "demo: where the program is"
else
  fail "demo after a failed configure: $(tail -5 "$scratch/out")"
fi

# make install: stripped programs and the manual under PREFIX.
if run_make install PREFIX="$scratch/prefix"; then
  [ -x "$scratch/prefix/bin/q7r" ] || fail "install: no bin/q7r"
  [ -f "$scratch/prefix/share/man/man1/q7r.1.gz" ] || fail "install: no manual page"
  for program in "$scratch"/prefix/bin/*; do
    if readelf -S "$program" | grep -q -e '\.symtab' -e '\.debug_'; then
      fail "install: $program is not stripped"
    fi
  done
  "$scratch/prefix/bin/q7r" >"$scratch/usage"
  grep -q '^ Aufuf: Q7R <b|f|g> <n>$' "$scratch/usage" || fail "install: the program does not run"
else
  fail "install: $(tail -5 "$scratch/out")"
fi

[ "$failures" -eq 0 ] && echo "make targets: all cases passed"
[ "$failures" -eq 0 ]
