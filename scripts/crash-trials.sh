#!/usr/bin/env bash
# Runs the intake's crash trials with more kills than the test suite does: the real program in
# a scratch folder, SIGKILL at random moments of its take-overs, the folder checked after each.
#   scripts/crash-trials.sh [TRIALS] [BUILD_DIR]     (default 200 trials, ./build)
# Needs the test-server environment only for what the program reaches at start-up (none of it
# is required); prints one line per trial and the totals.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
TRIALS=${1:-200}
BUILD_DIR=${2:-$SRC_DIR/build}
export QT_QPA_PLATFORM=offscreen
VORN_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" --gtest_filter='CrashTrial.*'
