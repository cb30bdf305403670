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
#   scripts/crash-trials.sh sweep [STEP] [NESTED] [NESTED_STEP] [BUILD_DIR]
#                                                         a kill before every STEP-th operation
#                                                         of a run (default 1: every one) that
#                                                         changes the file system or talks to a
#                                                         peer (tests/tools/kill_at "any"), each
#                                                         followed by a start-up and a run; every
#                                                         NESTED-th placement (default 0: none)
#                                                         also gets a second kill before every
#                                                         NESTED_STEP-th operation of the resume
#                                                         it causes; the checks include leftovers
#                                                         in every folder (scratch files of
#                                                         replacing writes, empty job folders);
#                                                         VORN_JOB_SWEEP_FROM/TO bound the
#                                                         placements; prints the placements tried,
#                                                         landed and the violations by kind
#   scripts/crash-trials.sh sweep-outside [STEP] [NESTED] [NESTED_STEP] [BUILD_DIR]
#                                                         the same outside test mode, with the
#                                                         site's peers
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
if [ "${1:-}" = sweep ] || [ "${1:-}" = sweep-outside ]; then
    FILTER='JobCrashSweep.*'
    [ "$1" = sweep-outside ] && FILTER='JobCrashOutsideSweep.*'
    BUILD_DIR=${5:-$SRC_DIR/build}
    VORN_JOB_SWEEP=1 VORN_JOB_SWEEP_STEP=${2:-1} VORN_JOB_SWEEP_NESTED=${3:-0} \
        VORN_JOB_SWEEP_NESTED_STEP=${4:-1} exec "$BUILD_DIR/tests/test_app" \
        --gtest_filter="$FILTER"
fi
TRIALS=${1:-200}
BUILD_DIR=${2:-$SRC_DIR/build}
VORN_CRASH_TRIALS=$TRIALS exec "$BUILD_DIR/tests/test_app" --gtest_filter='CrashTrial.*'
