#!/usr/bin/env bash
# Installs the packages that building and running the server need (no test servers, no
# service enabled), builds vornserver alone in build-demo/, makes the demo program folder
# demo/run and runs the server there. With DEMO_SCREENSHOT=FILE the main window is also grabbed
# into FILE once it has started; with VORN_DISPLAY=N the virtual display is :N (to look at it
# through a VNC server); DEMO_DOCUMENTS=N drops N demo documents into the intake folder first.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$SRC_DIR/build-demo"
RUN="$SRC_DIR/demo/run"
say() { echo "demo: $*"; }
say "installing the packages that build and run the server (scripts/install-deps.sh run;" \
  "a few minutes the first time, seconds later)"
bash "$SRC_DIR/scripts/install-deps.sh" run
say "configuring the build in $BUILD"
cmake -S "$SRC_DIR" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_BUILD_TESTS=OFF -DVORN_BUILD_BENCH=OFF > /dev/null
say "building vornserver (the first time about 20 minutes of compiler time: a few minutes on" \
  "8 free cores, 10 or more on 2; later only what changed)"
cmake --build "$BUILD" -j"$(nproc)" --target vornserver
say "making the demo program folder $RUN"
mkdir -p "$RUN"
# A server of an earlier demo may still run there (its program cannot be replaced meanwhile).
RUN_REAL=$(cd "$RUN" && pwd -P)
for exe in /proc/[0-9]*/exe; do
  case "$(readlink "$exe" 2> /dev/null)" in
    "$RUN_REAL/vornserver" | "$RUN_REAL/vornserver (deleted)")
      pid=$(basename "$(dirname "$exe")")
      say "a server is still running in $RUN (pid $pid): close it from its window" \
        "(\"&File\" > \"&Esci\") or with \"kill $pid\" (a confirmed close: it writes its" \
        "closing lines), then start the demo again"
      exit 1
      ;;
  esac
done
# The program folder is the folder of the executable: copy it there, with its runner.
cp "$BUILD/app/vornserver" "$RUN/"
cp "$SRC_DIR/scripts/vornserver-run.sh" "$RUN/vornserver-run"
bash "$SRC_DIR/demo/setup.sh" "$RUN"
if [ "${DEMO_DOCUMENTS:-0}" -gt 0 ]; then
  say "dropping $DEMO_DOCUMENTS demo documents into the intake folder"
  bash "$SRC_DIR/demo/drop.sh" "$RUN" "$DEMO_DOCUMENTS" > /dev/null
fi
if [ -n "${DEMO_SCREENSHOT:-}" ]; then export VORN_SCREENSHOT="$DEMO_SCREENSHOT"; fi
say "starting the server (its daily log: $RUN/$(date +%Y-%m-%d)_VornServer_ZIRA.log;" \
  "close it with Ctrl-C or \"&File\" > \"&Esci\")"
# On the given DISPLAY, or on a virtual display; Ctrl-C closes the server cleanly.
exec "$RUN/vornserver-run"
