#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (-DVORN_FUZZ=ON) and runs each one for a short time
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
# Seed inputs: tests/fuzz/seeds.txt lists "target-pattern folder" lines (folders relative to
# the checkout); each matching target starts from the files of those folders. A crash stops
# the run with the target's exit status, leaving the crashing input in the work folder.
set -euo pipefail
SRC_DIR=${SRC_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
BUILD_DIR=${1:-$SRC_DIR/build-fuzz}
SECONDS_PER_TARGET=${2:-20}

CC=clang CXX=clang++ cmake -S "$SRC_DIR" -B "$BUILD_DIR" -G Ninja -DVORN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
while IFS= read -r target; do
  name=$(basename "$target")
  corpus="$WORK/$name"
  mkdir -p "$corpus"
  seeds=()
  if [ -f "$SRC_DIR/tests/fuzz/seeds.txt" ]; then
    while read -r pattern folder; do
      [ -z "${pattern:-}" ] && continue
      case "$pattern" in \#*) continue ;; esac
      # shellcheck disable=SC2254  # the pattern is a glob on purpose
      case "$name" in $pattern) seeds+=("$SRC_DIR/$folder") ;; esac
    done < "$SRC_DIR/tests/fuzz/seeds.txt"
  fi
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  # A fixed seed and a run cap make the run the same on every machine; the time cap bounds it
  # on a slow one.
  if ! (cd "$WORK" && "$target" -seed=1 -runs="${RUNS_PER_TARGET:-20000}" \
        -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
        -print_final_stats=0 "$corpus" "${seeds[@]}" > "$WORK/$name.log" 2>&1); then
    echo "fuzz: $name FAILED"
    tail -n 40 "$WORK/$name.log"
    status=1
  fi
done < <(find "$BUILD_DIR/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
exit $status
