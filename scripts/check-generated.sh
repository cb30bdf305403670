#!/usr/bin/env bash
# Checks that the committed generated sources are what their generators write today: each
# generator runs into a scratch folder and every file it writes is compared with the committed
# one. Exits non-zero, with the first lines of the difference, when any is out of date.
#   scripts/check-generated.sh
# To bring them up to date, run the generator named in the failure into its folder.
set -euo pipefail
SRC_DIR=${SRC_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0

# check GENERATOR COMMITTED_FOLDER: runs GENERATOR with a scratch folder as its only argument.
check() {
  local generator=$1 folder=$2 out=$WORK/$(basename "$1") file count=0
  mkdir -p "$out"
  /usr/bin/python3 "$SRC_DIR/$generator" "$out"
  for file in "$out"/*; do
    [ -f "$file" ] || continue
    count=$((count + 1))
    local committed=$SRC_DIR/$folder/$(basename "$file")
    if ! cmp -s "$file" "$committed"; then
      echo "out of date: $folder/$(basename "$file") (run $generator $folder)"
      diff -u "$committed" "$file" | head -n 20 || true
      status=1
    fi
  done
  if [ "$count" -eq 0 ]; then
    echo "$generator wrote no file"
    status=1
  fi
  echo "checked: $generator ($count files)"
}

# The PDF engine's width tables and code pages.
check pdf/tools/gen_font_tables.py pdf

exit $status
