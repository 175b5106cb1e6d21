#!/usr/bin/env bash
# Renders what q7r-export makes of a competition to a PNG with headless
# chromium: export_screenshot.sh Q7R_EXPORT FOLDER OUTPUT.png [html|bogen]
#   html   the web page as a screen shows it (the default);
#   bogen  the first judges' sheet as it is printed: the sheets printed to
#          PDF, its first page drawn by pdftoppm (poppler-utils).
set -euo pipefail
exporter=$(realpath "$1")
folder=$2
output=$(realpath -m "$3")
kind=${4:-html}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --hide-scrollbars
       --user-data-dir="$scratch/profile" --window-size=900,1000)
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
mkdir -p "$(dirname "$output")"
case $kind in
  html)
    "$exporter" html -o "$scratch/Ergebnis.html" g 3 "$folder" >/dev/null
    chromium "${flags[@]}" --screenshot="$output" "file://$scratch/Ergebnis.html" 2>/dev/null
    ;;
  bogen)
    "$exporter" bogen -o "$scratch/Bewertungsboegen.html" "$folder" >/dev/null
    chromium "${flags[@]}" --no-pdf-header-footer --print-to-pdf="$scratch/bogen.pdf" \
      "file://$scratch/Bewertungsboegen.html" 2>/dev/null
    pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$scratch/bogen.pdf" "${output%.png}"
    ;;
  *)
    echo "export_screenshot.sh: unknown kind $kind (html or bogen)" >&2
    exit 2
    ;;
esac
echo "$output"
