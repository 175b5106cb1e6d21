#!/usr/bin/env bash
# Makes this Debian machine ready for the cross builds of
# cmake/toolchains/*.cmake, and for running their tests under emulation.
#
#   cross_setup.sh aarch64        g++ for arm64, qemu-user, arm64 GoogleTest,
#                                 and the HTTP library's header (below)
#   cross_setup.sh windows        MinGW-w64 g++ (posix threads), Wine,
#                                 GoogleTest sources, the HTTP library's
#                                 header; boots the Wine prefix and starts
#                                 one persistent wineserver
#   cross_setup.sh windows-stop   stops that wineserver and its programs
#   cross_setup.sh httplib        only the HTTP library's header
#
# q7r-web's HTTP library, cpp-httplib, comes for the host as Debian's shared
# library with a header of declarations only. The cross builds compile the
# library's single header instead, which is in Debian's source package of
# the same version: `apt-get source` unpacks it (a deb-src entry for the
# archive the system already uses is added when there is none) into
# build-deps/cpp-httplib/ of the source folder, once; cmake/httplib.cmake
# takes it from there. The JSON reader is header-only: the host's copy in
# /usr/include serves every target.
#
# Safe to run again: it asks apt only for what is missing, and prints one
# line for each thing it installs or starts. Needs root to install.
#
# The Wine prefix is $WINEPREFIX, or $HOME/.wine when that is not set; the
# Windows toolchain file picks the same one when the build is configured.
set -euo pipefail

say() { echo "cross_setup: $*"; }

installed() { [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)" = "ii " ]; }

# Installs those of the packages that are not installed yet.
apt_install() {
  local missing=() package
  for package in "$@"; do
    installed "$package" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
  for package in "${missing[@]}"; do
    installed "$package" || {
      say "could not install $package" >&2
      exit 1
    }
    say "installed $package"
  done
}

setup_aarch64() {
  if [[ " $(dpkg --print-foreign-architectures | tr '\n' ' ') " != *" arm64 "* ]]; then
    dpkg --add-architecture arm64
    say "added the dpkg architecture arm64"
  fi
  local qemu=qemu-user
  installed qemu-user-static && qemu="qemu-user-static"
  apt_install g++-aarch64-linux-gnu "$qemu" libgtest-dev:arm64
  setup_httplib
}

# Where the single header is kept: build-deps/ beside the build folders,
# which `make clean` removes with them.
deps_folder() {
  echo "${Q7R_DEPS_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-deps}"
}

# A deb-src entry for each Debian archive that the system's deb entries
# name (one-line lists and deb822 .sources alike), in a file of its own.
# Nothing but Debian's archive is added.
add_deb_src() {
  local list=/etc/apt/sources.list.d/q7r-deb-src.sources file
  local entries=""
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    entries+=$(awk '$1 == "deb" && /debian\.org\/debian/ {
        sub(/^deb/, "deb-src"); print }' "$file")$'\n'
  done
  local oneline=${entries//$'\n'/}
  if [ -n "$oneline" ]; then
    list=/etc/apt/sources.list.d/q7r-deb-src.list
    printf '%s' "$entries" | sed '/^$/d' >"$list"
  else
    # deb822: every stanza of Types deb whose URIs are Debian's, as deb-src.
    : >"$list"
    for file in /etc/apt/sources.list.d/*.sources; do
      if [ ! -f "$file" ] || [ "$file" = "$list" ]; then continue; fi
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian\.org\/debian/ {
             out = ""
             n = split($0, lines, "\n")
             for (i = 1; i <= n; i++) {
               if (lines[i] ~ /^#/) continue
               if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
               out = out lines[i] "\n"
             }
             printf "%s\n", out
           }' "$file" >>"$list"
    done
  fi
  if [ ! -s "$list" ]; then
    rm -f "$list"
    say "no Debian archive among the system's apt sources for a deb-src entry" >&2
    exit 1
  fi
  say "added the deb-src entries $list"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# The single header of the version of Debian's library (the host's, or the
# one the archive offers), unpacked from its source package.
setup_httplib() {
  apt_install dpkg-dev nlohmann-json3-dev
  local version folder
  version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null || true)
  [ -n "$version" ] || version=$(apt-cache policy libcpp-httplib-dev | awk '$1 == "Candidate:" { print $2 }')
  if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    say "Debian's archive offers no cpp-httplib" >&2
    exit 1
  fi
  folder=$(deps_folder)/cpp-httplib
  if [ -f "$folder/include/httplib.h" ] && [ "$(cat "$folder/VERSION" 2>/dev/null)" = "$version" ]; then
    return 0
  fi
  if ! apt-get source --print-uris -qq "cpp-httplib=$version" >/dev/null 2>&1; then
    add_deb_src
  fi
  local work
  work=$(mktemp -d)
  # As root, apt's own user cannot write into the mktemp folder; the
  # download is verified against the archive's signed index all the same.
  (cd "$work" && apt-get source -qq "cpp-httplib=$version" >/dev/null 2>&1) || {
    rm -rf "$work"
    say "apt-get source cpp-httplib=$version failed" >&2
    exit 1
  }
  local header
  header=$(find "$work" -mindepth 2 -maxdepth 2 -name httplib.h | head -n 1)
  if [ -z "$header" ]; then
    rm -rf "$work"
    say "the source package cpp-httplib $version holds no httplib.h" >&2
    exit 1
  fi
  rm -rf "$folder"
  mkdir -p "$folder/include"
  cp "$header" "$folder/include/httplib.h"
  cp "$(dirname "$header")/LICENSE" "$folder/LICENSE" 2>/dev/null || true
  echo "$version" >"$folder/VERSION"
  rm -rf "$work"
  say "unpacked the single header of cpp-httplib $version into $folder"
}

wine_prefix() {
  if [ -n "${WINEPREFIX:-}" ]; then
    echo "$WINEPREFIX"
  elif [ -n "${HOME:-}" ]; then
    echo "$HOME/.wine"
  else
    say "neither WINEPREFIX nor HOME is set" >&2
    exit 1
  fi
}

# The wineserver of a prefix works in a folder named after the prefix's
# device and inode, server-<dev>-<inode> in hexadecimal; prints its process
# id, if one runs.
wineserver_pid() {
  local id link pid
  id="server-$(stat -c %D "$1")-$(printf %x "$(stat -c %i "$1")")"
  for link in /proc/[0-9]*/cwd; do
    if [[ "$(readlink "$link" 2>/dev/null)" == */"$id" ]]; then
      pid=${link#/proc/}
      echo "${pid%/cwd}"
      return 0
    fi
  done
  return 1
}

setup_windows() {
  apt_install g++-mingw-w64-x86-64-posix wine64 googletest
  setup_httplib
  local prefix wine=/usr/lib/wine/wine64 server=/usr/lib/wine/wineserver
  prefix=$(wine_prefix)
  export WINEPREFIX=$prefix WINEDEBUG=-all
  # Every Wine program keeps the standard handles it was given; the ones
  # that stay behind (wineserver, services.exe and others) must not hold
  # the caller's output open, or whoever reads it (ctest, a CI log) waits
  # for them for ever. Hence /dev/null for all of them.
  if [ ! -f "$prefix/system.reg" ]; then
    local start=$SECONDS
    # No menu entries or file associations written into $HOME.
    WINEDLLOVERRIDES=winemenubuilder.exe=d "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$server" -w
    say "booted the Wine prefix $prefix ($((SECONDS - start)) s)"
  fi
  local pid
  if pid=$(wineserver_pid "$prefix"); then
    # Debian's wrapper starts every server with -p0; a later -p without a
    # number makes it stay.
    if [ "$(tr '\0' '\n' </proc/"$pid"/cmdline | grep -E '^-p[0-9]*$' | tail -n 1)" != "-p" ]; then
      "$server" -w # a server that ends with its last program: let it end
      pid=
    fi
  fi
  if [ -z "$pid" ]; then
    "$server" -p </dev/null >/dev/null 2>&1
    say "started a persistent wineserver for $prefix"
  fi
  # The first program of a server starts Wine's background services, and
  # that start takes seconds: let it happen here rather than in a test.
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1
}

stop_windows() {
  local prefix
  prefix=$(wine_prefix)
  if [ -d "$prefix" ] && wineserver_pid "$prefix" >/dev/null; then
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k
    say "stopped the wineserver for $prefix"
  fi
}

case "${1:-}" in
  aarch64) setup_aarch64 ;;
  windows) setup_windows ;;
  windows-stop) stop_windows ;;
  httplib) setup_httplib ;;
  *)
    echo "usage: $0 aarch64|windows|windows-stop|httplib" >&2
    exit 2
    ;;
esac
