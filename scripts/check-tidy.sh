#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the engines' sources (pdf/,
# print/barcode/); exits non-zero, with the findings, when any check finds something.
#   scripts/check-tidy.sh [JOBS]
set -euo pipefail
SRC_DIR=${SRC_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
JOBS=${1:-$(nproc)}
OUT=$(mktemp)
trap 'rm -f "$OUT"' EXIT
cd "$SRC_DIR"
# The engines need nothing but the checkout on their include path; clang reads the sources as
# UTF-8, as the fuzz build does, and checks the assertions as the sanitizer build does.
mapfile -t files < <(find pdf print/barcode -name '*.cpp' -not -path '*/tools/*' 2> /dev/null | sort)
# A check over no file checks nothing: that is a failure, never a pass.
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-tidy: no source of the engines found in $SRC_DIR: nothing checked"
  exit 1
fi
command -v clang-tidy > /dev/null || { echo "check-tidy: clang-tidy is missing (apt-get install clang-tidy)"; exit 1; }
status=0
printf '%s\n' "${files[@]}" | xargs -P "$JOBS" -I{} clang-tidy --quiet {} -- -std=c++20 -I"$SRC_DIR" -DVORN_CHECKED=1 \
    >"$OUT" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q 'warning:\|error:' "$OUT"; then
  cat "$OUT"
  echo "check-tidy: findings in the engines"
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean"
