#!/usr/bin/env bash
# The desk's screenshots in doc/images/ (desk-*.png), made with headless
# chromium through selenium: desk_screenshot.sh Q7R_WEB [OUTPUT_FOLDER]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# Debian's python3-selenium belongs to the system's interpreter.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/desk_screenshots.py" "$(realpath "$1")" "${2:-$here/images}"
