#!/bin/sh
# Runs the README's recipe for converting a competition's files (UTF-8, LF
# or CR LF line ends) to code page 437 with CR LF, exactly as it stands in
# the README, on the example competition.
#
#   tests/readme_recipe_test.sh <source folder>
set -u
source_dir=$1
examples=$source_dir/examples
scratch=$(mktemp -d "${TMPDIR:-/tmp}/q7r-recipe.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The recipe is the sh block after the marker line.
awk '/<!-- the file recipe, run by tests\/readme_recipe_test.sh -->/ { marked = 1; next }
     marked && /^```sh$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$source_dir/README.md" >"$scratch/recipe.sh"
grep -q 'to_dos()' "$scratch/recipe.sh" || {
  echo "FAIL: no recipe found in README.md"
  exit 1
}
# The block defines to_dos and calls it on the whole folder; the tests call
# it themselves.
sed -n '/^to_dos()/,/^}/p' "$scratch/recipe.sh" >"$scratch/to_dos.sh"
. "$scratch/to_dos.sh"
call=$(grep '^to_dos ' "$scratch/recipe.sh")
[ "$call" = "to_dos koeff.dat q7r_info.txt TEILN_*.dat" ] || fail "the recipe's call is '$call'"

# A copy of the example folder as an editor on Linux writes it: UTF-8, and
# LF line ends (or CR LF, with crlf).
utf8_folder() {
  rm -rf "$scratch/run" && mkdir "$scratch/run"
  for path in "$examples"/*; do
    if [ "${2:-}" = crlf ]; then
      iconv -f CP437 -t UTF-8 "$path" >"$scratch/run/${path##*/}"
    else
      iconv -f CP437 -t UTF-8 "$path" | tr -d '\r' >"$scratch/run/${path##*/}"
    fi
  done
}
same_as_examples() {
  for path in "$examples"/*; do
    cmp -s "$path" "$scratch/run/${path##*/}" || fail "$1: ${path##*/} differs from the example"
  done
  [ "$(ls "$scratch/run" | wc -l)" -eq "$(ls "$examples" | wc -l)" ] || fail "$1: files left behind"
}
snapshot() { (cd "$scratch/run" && cat ./*) | cksum; }

# LF and CR LF: every file comes out byte for byte as the example's, with no
# doubled CR.
for ends in lf crlf; do
  utf8_folder "$examples" $ends
  (cd "$scratch/run" && eval "$call" >/dev/null 2>&1) || fail "$ends: the recipe failed"
  same_as_examples "$ends"
done

# Run again on the converted folder: the files are code page 437 now, not
# UTF-8, so nothing is converted a second time.
before=$(snapshot)
(cd "$scratch/run" && eval "$call" >/dev/null 2>&1) && fail "a second run did not stop"
[ "$(snapshot)" = "$before" ] || fail "a second run changed files"

# A character that code page 437 lacks (a typographic quote, an en dash, a
# Polish letter, the euro sign) stops it before any file is changed, and
# names the file.
for character in '\342\200\236' '\342\200\223' '\305\201' '\342\202\254'; do
  utf8_folder "$examples"
  printf "Bemerkung: $character\n" >>"$scratch/run/TEILN_07.dat"
  before=$(snapshot)
  message=$(cd "$scratch/run" && eval "$call" 2>&1) && fail "$character: no stop"
  case $message in
    *TEILN_07.dat*) ;;
    *) fail "$character: the message does not name the file: $message" ;;
  esac
  [ "$(snapshot)" = "$before" ] || fail "$character: files were changed"
done

# A file named that does not exist: nothing is converted, and no empty file
# is made under its name.
utf8_folder "$examples"
rm "$scratch/run/q7r_info.txt"
before=$(snapshot)
(cd "$scratch/run" && eval "$call" >/dev/null 2>&1) && fail "a missing file did not stop"
[ -e "$scratch/run/q7r_info.txt" ] && fail "a missing file was created"
[ "$(snapshot)" = "$before" ] || fail "a missing file: files were changed"

[ "$failures" -eq 0 ] && echo "README file recipe: all cases passed"
[ "$failures" -eq 0 ]
