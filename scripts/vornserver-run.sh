#!/usr/bin/env bash
# Runs vornserver from the folder of this script (its program folder) on a display: the given
# DISPLAY, or a virtual display (Xvfb) started for it when neither DISPLAY nor QT_QPA_PLATFORM
# is set. VORN_DISPLAY=N picks the virtual display's number (for a VNC server on it); otherwise
# Xvfb takes a free one and this script names it on stderr.
#
# The virtual display takes only clients that hold its authorisation cookie: a fresh random
# cookie for each start, in a file of a folder that only this account reads (XDG_RUNTIME_DIR,
# else the program folder's .xdg), named to the server by XAUTHORITY and removed at the end.
# A small window manager (openbox) runs on it, so that boxes have a title bar, can be moved and
# take the focus; on a display that was given nothing of this changes.
#
# The server and the virtual display run in sessions of their own, so a Ctrl-C in the terminal,
# or the hang-up of a terminal closed or an ssh connection dropped, reaches this script alone:
# SIGINT, SIGTERM and SIGHUP are passed to the server as SIGTERM (its confirmed close), the script
# waits for the server's end, then stops the virtual display and exits with the server's exit
# code. One that comes while the display is starting stops the display and ends the script.
#
# On a virtual display of its own nobody sees the server's boxes: the server is told so
# (VORN_UNSEEN_DISPLAY), and a second start in a program folder whose server runs says
# "Applicazione già attiva." on stderr and ends (exit 1) instead of showing its box there.
set -u
DIR=$(cd "$(dirname "$0")" && pwd)
EXE="$DIR/vornserver"
XVFB=
WM=
STATE=
AUTH=

stopDisplay() {
  if [ -n "$WM" ]; then
    kill -TERM "$WM" 2>/dev/null
    wait "$WM" 2>/dev/null
  fi
  if [ -n "$XVFB" ]; then
    kill -TERM "$XVFB" 2>/dev/null
    wait "$XVFB" 2>/dev/null
  fi
  [ -n "$STATE" ] && rm -f "$STATE"
  [ -n "$AUTH" ] && rm -f "$AUTH"
}

# A close request: passed to the server once it runs; before, what was started of the display is
# stopped and the script ends.
SERVER=
onClose() {
  if [ -n "$SERVER" ]; then
    kill -TERM "$SERVER" 2>/dev/null
  else
    stopDisplay
    exit "$1"
  fi
}
trap 'onClose 130' INT
trap 'onClose 143' TERM
trap 'onClose 129' HUP

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$DIR/.xdg"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  for tool in Xvfb xauth openbox xprop; do
    if ! command -v "$tool" > /dev/null; then
      echo "vornserver-run: no display and no $tool (apt-get install xvfb xauth openbox x11-utils)" >&2
      exit 1
    fi
  done
  # The cookie's folder must be this account's alone.
  if [ ! -O "$XDG_RUNTIME_DIR" ] || [ -n "$(find "$XDG_RUNTIME_DIR" -maxdepth 0 -perm /077)" ]; then
    echo "vornserver-run: $XDG_RUNTIME_DIR is open to other accounts (chmod 700)" >&2
    exit 1
  fi
  AUTH=$(umask 077 && mktemp "$XDG_RUNTIME_DIR/vornserver-display.XXXXXX")
  COOKIE=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server side reads every cookie of the file whatever display it names; the entry for
  # the real display, which clients look for, follows once the number is known.
  if ! xauth -q -f "$AUTH" add ":${VORN_DISPLAY:-0}" MIT-MAGIC-COOKIE-1 "$COOKIE"; then
    echo "vornserver-run: xauth could not write the display cookie" >&2
    stopDisplay
    exit 1
  fi
  STATE=$(mktemp)
  if [ -n "${VORN_DISPLAY:-}" ]; then
    setsid Xvfb ":$VORN_DISPLAY" -screen 0 1600x1000x24 -nolisten tcp -auth "$AUTH" \
      -displayfd 3 3> "$STATE" > /dev/null 2>&1 < /dev/null &
  else
    setsid Xvfb -screen 0 1600x1000x24 -nolisten tcp -auth "$AUTH" -displayfd 3 3> "$STATE" \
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
  xauth -q -f "$AUTH" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$COOKIE"
  export XAUTHORITY="$AUTH"
  unset COOKIE
  echo "vornserver-run: virtual display $DISPLAY" >&2
  echo "vornserver-run: display cookie $AUTH" >&2
  # The window manager's own files stay in the runtime folder.
  XDG_CONFIG_HOME="$XDG_RUNTIME_DIR" XDG_CACHE_HOME="$XDG_RUNTIME_DIR" \
    setsid openbox > /dev/null 2>&1 < /dev/null &
  WM=$!
  # A window mapped while the manager is still starting may never be shown: the server starts
  # once the manager has announced itself on the root window.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$WM" 2>/dev/null || break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "vornserver-run: the window manager did not start; boxes will have no title bar" >&2
  fi
  # A display picked with VORN_DISPLAY is looked at (through a VNC server); any other is not.
  [ -z "${VORN_DISPLAY:-}" ] && export VORN_UNSEEN_DISPLAY=1
fi

setsid "$EXE" < /dev/null &
SERVER=$!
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
trap - INT TERM HUP
stopDisplay
exit "$rc"
