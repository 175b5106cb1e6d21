#!/usr/bin/env bash
# Makes this Debian machine ready for the cross builds of
# cmake/toolchains/*.cmake, and for running their tests under emulation.
#
#   cross_setup.sh aarch64        g++ for arm64, qemu-user, arm64 GoogleTest
#   cross_setup.sh windows        MinGW-w64 g++ (posix threads), Wine,
#                                 GoogleTest sources; boots the Wine prefix
#                                 and starts one persistent wineserver
#   cross_setup.sh windows-stop   stops that wineserver and its programs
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
  *)
    echo "usage: $0 aarch64|windows|windows-stop" >&2
    exit 2
    ;;
esac
