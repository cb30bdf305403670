#!/usr/bin/env bash
# Runs the crash trials with more kills than the test suite does: the real program in a scratch
# folder, SIGKILL at random moments, the folder checked afterwards.
#   scripts/crash-trials.sh [TRIALS] [BUILD_DIR]          the intake's take-overs, MARKET codes
#                                                         then codes of a database pool (default
#                                                         200 each)
#   scripts/crash-trials.sh jobs [TRIALS] [BUILD_DIR]     the job runs' documents, closing steps
#                                                         and hand-offs (default 200; VORN_JOB_CRASH_DOCS
#                                                         sets the documents waiting at the start)
#   scripts/crash-trials.sh placed [REPEAT] [NAMES] [BUILD_DIR]
#                                                         kills placed at each closing step of a job
#                                                         (a preloaded library kills the program at
#                                                         a named file operation or journal line),
#                                                         print production taking every handed-off
#                                                         folder at once; then the journal and
#                                                         backup folders failing mid-run; each
#                                                         REPEAT times (default 2), NAMES as in
#                                                         tests/app/JobCrashTrialTest.cpp ("all")
#   scripts/crash-trials.sh outside [TRIALS] [BUILD_DIR]  the job runs outside test mode, with the
#                                                         site's peers: GU counters on the test
#                                                         MariaDB server, an orders stub that
#                                                         counts the print registrations, the
#                                                         inserter taking every .jaf, the warning
#                                                         mails on the SMTP sink (default 200)
#   scripts/crash-trials.sh outside-placed [REPEAT] [NAMES] [BUILD_DIR]
#                                                         the placed kills outside test mode, with
#                                                         those peers; each REPEAT times (default
#                                                         2), NAMES as in JobCrashTrialTest.cpp
# The database trials and those outside test mode need the test servers (source
# scripts/test-servers.sh and run servers_start first); prints one line per trial and the totals.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = jobs ]; then
    TRIALS=${2:-200}
    BUILD_DIR=${3:-$SRC_DIR/build}
    VORN_JOB_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" --gtest_filter='JobCrashTrial.*'
fi
if [ "${1:-}" = placed ]; then
    REPEAT=${2:-2}
    NAMES=${3:-all}
    BUILD_DIR=${4:-$SRC_DIR/build}
    VORN_JOB_PLACEMENTS=$NAMES exec "$BUILD_DIR/tests/test_app" --gtest_repeat="$REPEAT" \
        --gtest_filter='*JobCrashPlacement.*:JobCrashTrial.A*FolderThatFailsMidRun*'
fi
if [ "${1:-}" = outside ]; then
    TRIALS=${2:-200}
    BUILD_DIR=${3:-$SRC_DIR/build}
    VORN_JOB_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" \
        --gtest_filter='JobCrashOutsideTrial.*'
fi
if [ "${1:-}" = outside-placed ]; then
    REPEAT=${2:-2}
    NAMES=${3:-all}
    BUILD_DIR=${4:-$SRC_DIR/build}
    VORN_JOB_OUTSIDE_PLACEMENTS=$NAMES exec "$BUILD_DIR/tests/test_app" --gtest_repeat="$REPEAT" \
        --gtest_filter='*JobCrashOutsidePlacement.*'
fi
TRIALS=${1:-200}
BUILD_DIR=${2:-$SRC_DIR/build}
VORN_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" --gtest_filter='CrashTrial.*'
