#!/usr/bin/env bash
# Runs the intake's crash trials with more kills than the test suite does: the real program in
# a scratch folder, SIGKILL at random moments of its take-overs (MARKET codes, then codes of a
# database pool), the folder and the pool checked after each.
#   scripts/crash-trials.sh [TRIALS] [BUILD_DIR]     (default 200 trials each, ./build)
# The database trials need the test MariaDB server (source scripts/test-servers.sh and run
# servers_start first); prints one line per trial and the totals.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
TRIALS=${1:-200}
BUILD_DIR=${2:-$SRC_DIR/build}
export QT_QPA_PLATFORM=offscreen
VORN_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" --gtest_filter='CrashTrial.*'
