#!/usr/bin/env bash
# Installs the packages, builds the server and runs it on a demo program folder (demo/run).
# With DEMO_SCREENSHOT=FILE the main window is also grabbed into FILE once it has started;
# with VORN_DISPLAY=N the virtual display is :N (to look at it through a VNC server).
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
bash "$SRC_DIR/scripts/install-deps.sh"
cmake -S "$SRC_DIR" -B "$SRC_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$SRC_DIR/build" -j"$(nproc)" --target vornserver
RUN="$SRC_DIR/demo/run"
mkdir -p "$RUN"
# The program folder is the folder of the executable: copy it there, with its runner.
cp "$SRC_DIR/build/app/vornserver" "$RUN/"
cp "$SRC_DIR/scripts/vornserver-run.sh" "$RUN/vornserver-run"
bash "$SRC_DIR/demo/setup.sh" "$RUN"
if [ -n "${DEMO_SCREENSHOT:-}" ]; then export VORN_SCREENSHOT="$DEMO_SCREENSHOT"; fi
# On the given DISPLAY, or on a virtual display; Ctrl-C closes the server cleanly.
exec "$RUN/vornserver-run"
