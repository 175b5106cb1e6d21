#!/usr/bin/env bash
# Measures the program on very large participant files: peak resident size
# (it must not grow with the file) and throughput. Three files, each of
# SIZE MB (default 50 and 500), in a scratch folder under /tmp:
#   no_colon      nothing but text lines: the name's colon search reads to
#                 the end, and the file is faulty;
#   no_separator  a correct header, then text lines none of which begins
#                 with "-": the separator search reads to the end, waits for
#                 a key (standard input is /dev/null, so the wait ends at
#                 once), and the file is faulty;
#   endless_label a correct header and separator, then one build label that
#                 never reaches a colon: the label search reads to the end,
#                 waits, and the flight separator search then fails.
# Usage: fuzz/large_inputs.sh [path/to/q7r] [sizes in MB...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../build/q7r}")"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(50 500)
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
work="$(mktemp -d /tmp/q7r-large.XXXXXX)"
trap 'rm -rf "$work"' EXIT

make_file() {  # kind size_mb path
  python3 - "$1" "$2" "$3" <<'PY'
import sys
kind, size, path = sys.argv[1], int(sys.argv[2]) * 1000 * 1000, sys.argv[3]
header = (b"Name: Pilot Eins\r\nVerein: MFV Musterstadt\r\nStart-Nr: 7\r\n"
          b"Modell: Hochdecker A\r\nKanal: 35\r\nGer\x84usch: 82\r\n")
line = b"Text ohne Doppelpunkt und ohne Strich am Anfang der Zeile " * 1 + b"\r\n"
start = {"no_colon": b"", "no_separator": header,
         "endless_label": header + b"-" * 49 + b"\r\n"}[kind]
block = line * (1 << 14)
with open(path, "wb") as out:
    out.write(start)
    written = len(start)
    while written + len(block) <= size:
        out.write(block)
        written += len(block)
    out.write(line * ((size - written) // len(line)))
PY
}

koeff=$'Bau\r\n1 1 1 1 1 1 1 1\r\nFlug\r\n1 1 1 1 1 1 1 1 1 1 1 1 1\r\nBaufaktor\r\n1\r\nFlugfaktor\r\n1\r\n'
printf '%-14s %8s %9s %9s %12s  %s\n' case MB seconds MB/s "peak RSS kB" outcome
for size in "${sizes[@]}"; do
  for kind in no_colon no_separator endless_label; do
    folder="$work/$kind-$size"
    mkdir -p "$folder"
    printf '%s' "$koeff" > "$folder/koeff.dat"
    make_file "$kind" "$size" "$folder/TEILN_01.dat"
    bytes=$(stat -c %s "$folder/TEILN_01.dat")
    (cd "$folder" && /usr/bin/time -v -o "$folder/time.txt" "$program" g 3 < /dev/null > "$folder/console.txt")
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$folder/time.txt")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$folder/time.txt")
    rate=$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%.0f", (s > 0 ? b / 1e6 / s : 0) }')
    outcome=$(grep -q "Dateien fehlerhaft" "$folder/console.txt" && echo faulty || echo read)
    megabytes=$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }')
    printf '%-14s %8s %9s %9s %12s  %s\n' "$kind" "$megabytes" "$seconds" "$rate" "$rss" "$outcome"
    rm -f "$folder/TEILN_01.dat"
  done
done
