#!/usr/bin/env bash
# Checks that every C++ source of the tree is laid out as .clang-format says; exits non-zero and
# names the files that are not. Generated tables are left as their generator writes them.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format those files in place
set -euo pipefail
SRC_DIR=${SRC_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$SRC_DIR"
FORMAT=${CLANG_FORMAT:-clang-format}
# Written by pdf/tools/gen_font_tables.py (checked by scripts/check-generated.sh).
GENERATED='^pdf/(font_metrics_data|codepages_data)\.cpp$'
# The sources of the checkout: git's list where there is one, else every source below the tree
# but the build folders (a checkout unpacked from an archive).
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -Ev "$GENERATED")
else
  mapfile -t files < <(find . -path './build*' -prune -o -path './.git' -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | grep -Ev "$GENERATED" | sort)
fi
# A check over no file checks nothing: that is a failure, never a pass.
if [ "${#files[@]}" -eq 0 ]; then
  echo "format: no C++ source found in $SRC_DIR: nothing checked"
  exit 1
fi
command -v "$FORMAT" > /dev/null || { echo "format: $FORMAT is missing (apt-get install clang-format)"; exit 1; }
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$FORMAT" -i
  exit 0
fi
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$FORMAT" --dry-run 2>&1 |
  grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "not formatted (run scripts/check-format.sh --fix):"
  echo "$bad"
  exit 1
fi
echo "format: ${#files[@]} files checked"
