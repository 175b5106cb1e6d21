#!/usr/bin/env bash
# Checks what `make package` made, without installing anything: the Debian
# package's files where they belong, its q7r run on a copy of its example
# competition, and the Windows zip's files, its q7r.exe run under Wine on its
# own example copy. Both runs must write the golden reports of "g 3", the
# date line aside, and the golden console text (CR LF on Windows).
#   tests/package_check.sh <source folder> <packages folder>
set -uo pipefail
source_dir=$(cd "$1" && pwd)
packages=$(cd "$2" && pwd)
golden=$source_dir/tests/e2e/golden/example_g3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-package.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The reports in a folder against the golden ones, the date line aside.
compare_reports() {  # <what> <folder>
  local expected name
  for expected in "$golden"/expected/*; do
    name=$(basename "$expected")
    cmp -s <(grep -av '<<CLOCK>>' "$expected") <(grep -av ' Uhr' "$2/$name" 2>/dev/null) ||
      fail "$1: $name differs from the golden report"
  done
}

deb=$(ls "$packages"/q7r_*_amd64.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
  fail "no .deb in $packages"
else
  dpkg-deb -x "$deb" "$scratch/deb" || fail "dpkg-deb cannot unpack $deb"
  for file in usr/bin/q7r usr/bin/q7r-check usr/bin/q7r-export usr/share/man/man1/q7r.1.gz \
    usr/share/man/man1/q7r-check.1.gz usr/share/man/man1/q7r-export.1.gz usr/share/doc/q7r/README.md \
    usr/share/doc/q7r/copyright usr/share/doc/q7r/changelog.Debian.gz usr/share/doc/q7r/README.html \
    usr/share/doc/q7r/doc/checking.html usr/share/doc/q7r/doc/anleitung.html usr/share/doc/q7r/examples/koeff.dat \
    usr/share/doc/q7r/examples/TEILN_12.dat; do
    [ -f "$scratch/deb/$file" ] || fail "the .deb lacks /$file"
  done
  # The desk is packaged where its libraries were there to build it.
  if [ -f "$scratch/deb/usr/bin/q7r-web" ]; then
    [ -f "$scratch/deb/usr/share/man/man1/q7r-web.1.gz" ] || fail "the .deb lacks q7r-web's manual page"
    [ -f "$scratch/deb/usr/share/doc/q7r/doc/web.html" ] || fail "the .deb lacks doc/web.html"
    # The HTTP library is either a dependency (Debian's shared library) or
    # built into q7r-web from its single header, and then named in the
    # copyright file, as the JSON reader always is.
    copyright="$scratch/deb/usr/share/doc/q7r/copyright"
    grep -q '^Comment: JSON for Modern C++' "$copyright" ||
      fail "the .deb's copyright file does not name the JSON reader built into q7r-web"
    case "$(dpkg-deb -f "$deb" Depends)" in
      *libcpp-httplib*) ;;
      *) grep -q '^Comment: cpp-httplib' "$copyright" ||
           fail "q7r-web has cpp-httplib built in, the .deb's copyright file does not say so" ;;
    esac
  fi
  gzip -t "$scratch"/deb/usr/share/man/man1/*.gz "$scratch/deb/usr/share/doc/q7r/changelog.Debian.gz" ||
    fail "the .deb's manual pages or changelog are no gzip files"
  python3 "$source_dir/tests/doc_links_check.py" "$scratch/deb/usr/share/doc/q7r" ||
    fail "the .deb's documentation pages have broken links"
  # Debian's own check of the package. Tags that remain, and why:
  # - initial-upload-closes-no-bugs (warning): the package is built for
  #   clubs, not uploaded to Debian, so no bug of Debian's asks for it.
  # - hardening-no-bindnow, hardening-no-fortify-functions (info): the
  #   Release build's flags are chosen for the start-up time that the
  #   benchmark measures; the programs read only the competition's files.
  # - binary-has-unneeded-section .comment (info): CPack's strip keeps the
  #   compiler's note; it costs some bytes, nothing at run time.
  # - spelling-error-in-binary, typo-in-manual-page "Programm" (info): the
  #   German word, in the programs' German texts.
  # - possible-documentation-but-no-doc-base-registration (info): the pages
  #   are read from /usr/share/doc/q7r; no desktop menu lists them.
  # - repeated-path-segment doc (pedantic): the pages keep the folders of
  #   the sources (README.html beside doc/), so their links stay the same.
  if command -v lintian >/dev/null; then
    if ! findings=$(lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1); then
      echo "$findings" | grep -v 'running with root privileges'
      fail "lintian finds errors or warnings in the .deb"
    fi
  else
    fail "lintian is missing (apt-get install lintian)"
  fi
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the .deb names no dependency on libc6"
  # One version number: the package's (with its Debian revision), the latest
  # entry of its changelog, and what the companions answer to --version.
  version=$(dpkg-deb -f "$deb" Version)
  gzip -dc "$scratch/deb/usr/share/doc/q7r/changelog.Debian.gz" | head -n 1 |
    grep -qF "q7r ($version) " || fail "the changelog's latest entry is not version $version"
  for program in q7r-check q7r-export q7r-web; do
    [ -f "$scratch/deb/usr/bin/$program" ] || continue
    answer=$("$scratch/deb/usr/bin/$program" --version </dev/null)
    [ "$answer" = "$program ${version%-*}" ] ||
      fail "the .deb's $program --version: \"$answer\", not \"$program ${version%-*}\""
  done
  cp -r "$scratch/deb/usr/share/doc/q7r/examples" "$scratch/deb-run"
  (cd "$scratch/deb-run" && "$scratch/deb/usr/bin/q7r" g 3 >"$scratch/deb-console.txt" </dev/null) ||
    fail "the .deb's q7r did not end with status 0"
  cmp -s "$scratch/deb-console.txt" "$golden/console.txt" || fail "the .deb's q7r: console text"
  compare_reports "the .deb's q7r" "$scratch/deb-run"
fi

zip=$(ls "$packages"/q7r-*-windows-x64.zip 2>/dev/null | head -n 1)
if [ -z "$zip" ]; then
  fail "no Windows zip in $packages"
else
  top=$(basename "$zip" .zip)
  (cd "$scratch" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
  for file in q7r.exe q7r-check.exe q7r-export.exe q7r-web.exe auswerten.bat README.txt Windows.txt \
    LICENSE Lizenzen/cpp-httplib.txt Lizenzen/nlohmann-json.txt \
    Dokumentation/README.html Dokumentation/doc/windows.html examples/koeff.dat examples/TEILN_12.dat \
    examples/auswerten.bat; do
    [ -f "$scratch/$top/$file" ] || fail "the zip lacks $top/$file"
  done
  python3 "$source_dir/tests/doc_links_check.py" "$scratch/$top/Dokumentation" ||
    fail "the zip's documentation pages have broken links"
  head -n 1 "$scratch/$top/README.txt" | grep -q 'Dokumentation\\doc\\anleitung\.html' ||
    fail "the zip's README.txt does not point to the handbook's page"
  [ -f "$scratch/$top/Dokumentation/doc/anleitung.html" ] || fail "the zip lacks the handbook's page"
  for text in README.txt Windows.txt auswerten.bat; do
    [ "$(tr -cd '\n' <"$scratch/$top/$text" | wc -c)" = "$(grep -c $'\r$' "$scratch/$top/$text")" ] ||
      fail "$text in the zip has a line without CR LF"
  done
  cmp -s "$scratch/$top/examples/TEILN_01.dat" "$source_dir/examples/TEILN_01.dat" ||
    fail "the zip's example files are not the example competition's bytes"
  wine=/usr/lib/wine/wine64
  [ -x "$wine" ] || wine=wine
  cp -r "$scratch/$top/examples" "$scratch/zip-run"
  (cd "$scratch/zip-run" &&
    WINEDEBUG=-all "$wine" "$scratch/$top/q7r.exe" g 3 >"$scratch/zip-console.txt" </dev/null) ||
    fail "the zip's q7r.exe did not end with status 0"
  cmp -s "$scratch/zip-console.txt" <(sed 's/$/\r/' "$golden/console.txt") ||
    fail "the zip's q7r.exe: console text"
  compare_reports "the zip's q7r.exe" "$scratch/zip-run"
  grep -q '^q7r-web\.exe ist der Auswertertisch' "$scratch/$top/README.txt" ||
    fail "the zip's README.txt does not name q7r-web.exe"
  # The desk starts from the zip alone (no library of the build beside it):
  # its usage, with status 0 as asked for.
  WINEDEBUG=-all "$wine" "$scratch/$top/q7r-web.exe" --help >"$scratch/web-help.txt" 2>&1 </dev/null
  status=$?
  [ "$status" = 0 ] && grep -q '^Aufruf: q7r-web' "$scratch/web-help.txt" ||
    fail "the zip's q7r-web.exe --help: status $status"
fi

if [ "$failures" -gt 0 ]; then
  echo "package check: $failures failed"
  exit 1
fi
echo "package check: the .deb and the zip hold what they should and their programs run"
