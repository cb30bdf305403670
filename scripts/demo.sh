#!/usr/bin/env bash
# Installs the packages, builds the server and runs it on a demo program folder (demo/run).
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
bash "$SRC_DIR/scripts/install-deps.sh"
cmake -S "$SRC_DIR" -B "$SRC_DIR/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$SRC_DIR/build" -j"$(nproc)" --target vornserver
RUN="$SRC_DIR/demo/run"
mkdir -p "$RUN"
cp "$SRC_DIR/build/app/vornserver" "$RUN/"
if [ -x "$SRC_DIR/demo/setup.sh" ]; then bash "$SRC_DIR/demo/setup.sh" "$RUN"; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$RUN/vornserver"
fi
exec "$RUN/vornserver"
