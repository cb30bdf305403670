#!/usr/bin/env bash
# Installs the packages, builds the server and runs it on a demo program folder (demo/run).
# With DEMO_SCREENSHOT=FILE the main window is also grabbed into FILE once it has started.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
bash "$SRC_DIR/scripts/install-deps.sh"
cmake -S "$SRC_DIR" -B "$SRC_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$SRC_DIR/build" -j"$(nproc)" --target vornserver
RUN="$SRC_DIR/demo/run"
mkdir -p "$RUN"
# The program folder is the folder of the executable: copy it there.
cp "$SRC_DIR/build/app/vornserver" "$RUN/"
bash "$SRC_DIR/demo/setup.sh" "$RUN"
if [ -n "${DEMO_SCREENSHOT:-}" ]; then export VORN_SCREENSHOT="$DEMO_SCREENSHOT"; fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$RUN/.xdg"; mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$RUN/vornserver"
fi
exec "$RUN/vornserver"
