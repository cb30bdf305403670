#!/usr/bin/env bash
# Runs vornserver from the folder of this script (its program folder) on a display: the given
# DISPLAY, or a virtual display (Xvfb) started for it when neither DISPLAY nor QT_QPA_PLATFORM
# is set. VORN_DISPLAY=N picks the virtual display's number (for a VNC server on it); otherwise
# Xvfb takes a free one and this script names it on stderr.
#
# The server and the virtual display run in sessions of their own, so a Ctrl-C in the terminal
# reaches this script alone: SIGINT and SIGTERM are passed to the server as SIGTERM (its
# confirmed close), the script waits for the server's end, then stops the virtual display and
# exits with the server's exit code.
set -u
DIR=$(cd "$(dirname "$0")" && pwd)
EXE="$DIR/vornserver"
XVFB=
STATE=

stopDisplay() {
  if [ -n "$XVFB" ]; then
    kill -TERM "$XVFB" 2>/dev/null
    wait "$XVFB" 2>/dev/null
  fi
  [ -n "$STATE" ] && rm -f "$STATE"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if ! command -v Xvfb > /dev/null; then
    echo "vornserver-run: no display and no Xvfb (apt-get install xvfb)" >&2
    exit 1
  fi
  STATE=$(mktemp)
  if [ -n "${VORN_DISPLAY:-}" ]; then
    setsid Xvfb ":$VORN_DISPLAY" -screen 0 1600x1000x24 -nolisten tcp -displayfd 3 3> "$STATE" \
      > /dev/null 2>&1 < /dev/null &
  else
    setsid Xvfb -screen 0 1600x1000x24 -nolisten tcp -displayfd 3 3> "$STATE" \
      > /dev/null 2>&1 < /dev/null &
  fi
  XVFB=$!
  # Xvfb writes its display number once it accepts clients.
  for _ in $(seq 1 200); do
    [ -s "$STATE" ] && break
    kill -0 "$XVFB" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$STATE" ]; then
    echo "vornserver-run: the virtual display did not start" >&2
    stopDisplay
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$STATE" | tr -d '[:space:]')"
  echo "vornserver-run: virtual display $DISPLAY" >&2
fi
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$DIR/.xdg"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

setsid "$EXE" < /dev/null &
SERVER=$!
trap 'kill -TERM "$SERVER" 2>/dev/null' INT TERM
# A trapped signal ends a wait early; wait again until the server itself has ended.
while :; do
  wait "$SERVER"
  rc=$?
  kill -0 "$SERVER" 2>/dev/null || break
done
# The shell keeps the status of an ended child: a wait cut short just before the end still
# learns it here.
wait "$SERVER" 2>/dev/null
last=$?
[ "$last" -ne 127 ] && rc=$last
trap - INT TERM
stopDisplay
exit "$rc"
