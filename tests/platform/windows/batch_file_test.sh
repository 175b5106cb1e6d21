#!/usr/bin/env bash
# The batch file of the Windows zip, run by cmd as a double-click runs it:
# in a competition folder below the one holding q7r.exe, with the answers
# typed in. Enter alone takes the proposed judging (g) and round count (3);
# "b" and Enter judge the build only, and the round count then left
# unanswered is the proposed one. (Only the first answer comes through a
# pipe: cmd's set /p takes in more than its line from one, and drops the
# rest, so the typing here is one line.) Each run's reports must be the
# golden ones of that mode, the date line aside.
#   batch_file_test.sh <source folder> <q7r.exe> <emulator...>
set -uo pipefail
source_dir=$1
program=$2
shift 2
emulator=("$@")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-batch.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0

check() {  # <typed answers> <golden case>
  local folder=$scratch/$2
  mkdir -p "$folder"
  cp "$source_dir"/examples/* "$folder"/
  sed 's/$/\r/' "$source_dir/packaging/windows/auswerten.bat" >"$folder/auswerten.bat"
  (cd "$folder" && printf "$1" | timeout 120 "${emulator[@]}" cmd /c auswerten.bat >"$scratch/$2.log" 2>&1)
  local expected
  for expected in "$source_dir/tests/e2e/golden/$2/expected"/*; do
    local name
    name=$(basename "$expected")
    if ! cmp -s <(grep -av '<<CLOCK>>' "$expected") <(grep -av ' Uhr' "$folder/$name" 2>/dev/null); then
      echo "FAIL: $2: $name differs from the golden file"
      failures=$((failures + 1))
    fi
  done
}

cp "$program" "$scratch/q7r.exe"
check '\r\n' example_g3
check 'b\r\n' example_b3
if [ "$failures" -gt 0 ]; then
  cat "$scratch"/*.log
  exit 1
fi
echo "batch file: 2 runs as expected"
