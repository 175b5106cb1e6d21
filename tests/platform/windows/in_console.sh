#!/usr/bin/env bash
# Runs a command on a pseudo-terminal and passes on its exit status. A
# Windows program under Wine started there is attached to a real console
# (Wine's console host keeps it on the terminal), which the console tests
# need; under ctest alone it would have none. The program's own output goes
# to a file, shown afterwards, so that it stays readable.
#   in_console.sh <program> [arguments...]
# The terminal's input is a pipe that stays silent: at the end of a file
# such as /dev/null, script would type into the terminal, and the console
# would show that as key presses.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf -v command '%q ' "$@"
exec 3< <(exec sleep 3600 2>/dev/null)
silent=$!
script --quiet --return --command "$command >$(printf %q "$log") 2>&1" /dev/null \
  <&3 >/dev/null
status=$?
exec 3<&-
kill "$silent" 2>/dev/null
cat "$log"
exit "$status"
