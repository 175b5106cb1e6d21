#!/usr/bin/env bash
# The batch file of the Windows zip, run by cmd as a double-click runs it:
# in a competition folder below the one holding q7r.exe and q7r-check.exe,
# with the answers typed in, or from the program folder with a competition
# folder dropped on it. Enter alone takes the proposed judging (g) and round
# count (3); "b" and Enter judge the build only, and the round count then
# left unanswered is the proposed one. (Only the first answer comes through
# a pipe: cmd's set /p takes in more than its line from one, and drops the
# rest, so the typing here is one line; a question asked again after a
# refused answer then meets the end of the input, which takes the proposal.)
# Each run's reports must be the golden ones of that mode, the date line
# aside; a competition with a Fehler in q7r-check gets no report at all.
#   batch_file_test.sh <source folder> <q7r.exe> <emulator...>
set -uo pipefail
source_dir=$1
program=$2
shift 2
emulator=("$@")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-batch.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

competition() {  # <folder>: a copy of the example competition
  mkdir -p "$1"
  cp "$source_dir"/examples/* "$1"/
}

batch() {  # <copy to write>
  sed 's/$/\r/' "$source_dir/packaging/windows/auswerten.bat" >"$1"
}

same_as_golden() {  # <folder> <golden case>
  local expected name
  for expected in "$source_dir/tests/e2e/golden/$2/expected"/*; do
    name=$(basename "$expected")
    cmp -s <(grep -av '<<CLOCK>>' "$expected") <(grep -av ' Uhr' "$1/$name" 2>/dev/null) ||
      fail "$2 in $1: $name differs from the golden file"
  done
}

run() {  # <typed answers> <log> <folder to run in> <batch file> [argument]
  (cd "$3" && printf "$1" | timeout 120 "${emulator[@]}" cmd /c "$4" "${@:5}" >"$2" 2>&1)
}

programs=$scratch/Programm
mkdir -p "$programs"
cp "$program" "$programs/q7r.exe"
cp "$(dirname "$program")/q7r-check.exe" "$programs/q7r-check.exe"

# Copied into a competition folder below the program folder.
for answer in '\r\n:example_g3' 'b\r\n:example_b3'; do
  typed=${answer%%:*}
  golden=${answer#*:}
  competition "$programs/$golden"
  batch "$programs/$golden/auswerten.bat"
  run "$typed" "$scratch/$golden.log" "$programs/$golden" auswerten.bat
  same_as_golden "$programs/$golden" "$golden"
done

# "3" for the judging, the swapped arguments' trap: refused and asked again.
competition "$programs/swapped"
batch "$programs/swapped/auswerten.bat"
run '3\r\n' "$scratch/swapped.log" "$programs/swapped" auswerten.bat
grep -q '"3" ist keine Wertung' "$scratch/swapped.log" || fail "the judging 3 was not refused"
same_as_golden "$programs/swapped" example_g3

# A competition folder dropped on the batch file in the program folder.
batch "$programs/auswerten.bat"
competition "$scratch/Wettbewerb"
run '\r\n' "$scratch/dropped.log" "$scratch" "$programs\\auswerten.bat" 'Wettbewerb'
same_as_golden "$scratch/Wettbewerb" example_g3

# A decimal comma in koeff.dat: q7r-check names it, and nothing is evaluated.
competition "$programs/faulty"
batch "$programs/faulty/auswerten.bat"
sed -i '2s/10/7,5/' "$programs/faulty/koeff.dat"
run '\r\n' "$scratch/faulty.log" "$programs/faulty" auswerten.bat
grep -q 'koeff.dat:2:.*Fehler' "$scratch/faulty.log" || fail "the check did not name koeff.dat's Fehler"
[ ! -e "$programs/faulty/Ergebnis.txt" ] || fail "a competition with a Fehler was evaluated"

# Without q7r.exe anywhere near: a message, and nothing is run.
competition "$scratch/alone"
batch "$scratch/alone/auswerten.bat"
run '\r\n' "$scratch/alone.log" "$scratch/alone" auswerten.bat
grep -q 'q7r.exe wurde nicht gefunden' "$scratch/alone.log" || fail "no message for a missing q7r.exe"
[ ! -e "$scratch/alone/Ergebnis.txt" ] || fail "something was evaluated without q7r.exe"

if [ "$failures" -gt 0 ]; then
  for log in "$scratch"/*.log; do
    echo "== $(basename "$log")"
    cat "$log"
  done
  exit 1
fi
echo "batch file: 6 runs as expected"
