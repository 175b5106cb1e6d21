#!/usr/bin/env bash
# Renders the web page that q7r-export makes of a competition to a PNG with
# headless chromium: export_screenshot.sh Q7R_EXPORT FOLDER OUTPUT.png
set -euo pipefail
exporter=$(realpath "$1")
folder=$2
output=$(realpath -m "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$exporter" html -o "$scratch/Ergebnis.html" g 3 "$folder" >/dev/null
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars
       --user-data-dir="$scratch/profile" --window-size=900,1000)
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
mkdir -p "$(dirname "$output")"
chromium "${flags[@]}" --screenshot="$output" "file://$scratch/Ergebnis.html" 2>/dev/null
echo "$output"
