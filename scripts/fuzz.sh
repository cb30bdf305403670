#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (-DVORN_FUZZ=ON) and runs each one for a short time
# under AddressSanitizer and UndefinedBehaviorSanitizer (built with -fno-sanitize-recover=all,
# so that every report ends the run).
#   scripts/fuzz.sh [BUILD_DIR] [SECONDS_PER_TARGET]
# Seed inputs: tests/fuzz/seeds.txt lists "target-pattern folder" lines (folders relative to
# the checkout); each matching target starts from the files of those folders.
# Options: tests/fuzz/options.txt lists "target-pattern option..." lines (a dictionary, a longer
# -max_len, -len_control=0 for the targets whose large cases need long inputs); "{src}" in an
# option stands for the checkout.
# Each target's report gives its coverage once its seeds are loaded ("starts at cov: N ft: M"),
# so that seeds that never reach their decoder show, and its coverage at the end of the run.
# A target fails when it exits with an error or its log holds any sanitizer or libFuzzer
# report. The logs and crashing inputs of failed targets are kept in FUZZ_LOG_DIR (default
# BUILD_DIR/fuzz-logs); the script exits non-zero when any target failed. FUZZ_JOBS targets
# run at the same time (default: the number of cores).
set -euo pipefail
SRC_DIR=${SRC_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
BUILD_DIR=${1:-$SRC_DIR/build-fuzz}
SECONDS_PER_TARGET=${2:-20}
# Absolute, since every target runs in a folder of its own.
BUILD_DIR=$(mkdir -p "$BUILD_DIR" && cd "$BUILD_DIR" && pwd)
LOG_DIR=${FUZZ_LOG_DIR:-$BUILD_DIR/fuzz-logs}
mkdir -p "$LOG_DIR" && LOG_DIR=$(cd "$LOG_DIR" && pwd)

CC=clang CXX=clang++ cmake -S "$SRC_DIR" -B "$BUILD_DIR" -G Ninja -DVORN_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
rm -rf "$LOG_DIR"
status=0

# The lines of a pattern file whose pattern matches the target, without the pattern.
matching() {
  local file=$1 name=$2 pattern rest
  [ -f "$file" ] || return 0
  while read -r pattern rest; do
    [ -z "${pattern:-}" ] && continue
    case "$pattern" in \#*) continue ;; esac
    # shellcheck disable=SC2254  # the pattern is a glob on purpose
    case "$name" in $pattern) echo "${rest//\{src\}/$SRC_DIR}" ;; esac
  done < "$file"
}

# Reports that a run may print without failing its exit status are failures all the same.
REPORTS='runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|ERROR: UndefinedBehaviorSanitizer|ERROR: libFuzzer|SUMMARY: (Address|Undefined|Leak)Sanitizer|^==[0-9]+==WARNING'

# One target's run; its lines go to $WORK/NAME.report, printed once every target has ended.
# Exits non-zero when the target failed.
fuzz_one() {
  local target=$1 name corpus run log rc folder line
  name=$(basename "$target")
  corpus="$WORK/$name"
  run="$WORK/run-$name"
  mkdir -p "$corpus" "$run"
  local seeds=() options=(-max_len=65536)
  while IFS= read -r folder; do
    seeds+=("$SRC_DIR/$folder")
  done < <(matching "$SRC_DIR/tests/fuzz/seeds.txt" "$name")
  while IFS= read -r line; do
    # shellcheck disable=SC2206  # options are blank-separated words
    options+=($line)
  done < <(matching "$SRC_DIR/tests/fuzz/options.txt" "$name")
  exec > "$WORK/$name.report" 2>&1
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  log="$WORK/$name.log"
  # A fixed seed and a run cap make the run the same on every machine; the time cap bounds it
  # on a slow one. The last -max_len given wins.
  rc=0
  (cd "$run" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ASAN_OPTIONS=abort_on_error=0:detect_leaks=1 \
      "$target" -seed=1 -runs="${RUNS_PER_TARGET:-20000}" \
      -max_total_time="$SECONDS_PER_TARGET" "${options[@]}" \
      -print_final_stats=0 "$corpus" "${seeds[@]}" > "$log" 2>&1) || rc=$?
  echo "fuzz: $name starts at $(grep -m1 -oE 'INITED cov: [0-9]+ ft: [0-9]+' "$log" |
    sed 's/INITED //' || echo 'no coverage line') from ${#seeds[@]} seed folder(s)"
  echo "fuzz: $name ends at $(grep -oE '(cov: [0-9]+ ft: [0-9]+)' "$log" | tail -n 1)"
  if [ "$rc" -ne 0 ] || grep -Eq "$REPORTS" "$log"; then
    echo "fuzz: $name FAILED (exit $rc)"
    mkdir -p "$LOG_DIR/$name"
    cp "$log" "$LOG_DIR/$name/"
    find "$run" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' -o -name 'slow-unit-*' \) -exec cp {} "$LOG_DIR/$name/" \;
    grep -E "$REPORTS" "$log" | head -n 5 || true
    tail -n 40 "$log"
    echo "fuzz: log and inputs kept in $LOG_DIR/$name"
    return 1
  fi
}

# The targets run side by side, FUZZ_JOBS at a time (default: one per core); each is
# single-threaded, so each still has a core of its own.
mapfile -t targets < <(find "$BUILD_DIR/tests/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
jobs_max=${FUZZ_JOBS:-$(nproc)}
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs_max" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "$WORK/$(basename "$target").report"
done
exit $status
