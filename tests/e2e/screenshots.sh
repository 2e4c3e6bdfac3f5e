#!/bin/bash
# Screenshots of the main window in each skin under Xvfb and openbox.
# Usage: screenshots.sh VARNOTI E2E_CHECK OUTDIR
set -u
VARNOTI=$1
CHECK=$2
OUT=$3
WORK=$(mktemp -d)
mkdir -p "$OUT" "$WORK/run"
chmod 700 "$WORK/run"
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config"
export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$WORK"' EXIT
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 ${VARNOTI_SCREEN:-1366x860}x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")"
openbox >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.5
"$CHECK" make "$WORK/pic.png" 900 600
for skin in Dawn Charm Laconic Cool; do
    export VARNOTI_DATA_DIR="$WORK/data-$skin" VARNOTI_SKIN=$skin VARNOTI_WIDGET_MAP="$WORK/map-$skin.txt"
    "$VARNOTI" "$WORK/pic.png" >"$WORK/log-$skin" 2>&1 &
    pid=$!
    for _ in $(seq 100); do grep -q "^file " "$WORK/map-$skin.txt" 2>/dev/null && break; sleep 0.1; done
    sleep 1
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$wid" ] && xdotool windowsize "$wid" ${VARNOTI_WINDOW_W:-1366} ${VARNOTI_WINDOW_H:-830} windowmove "$wid" 0 0
    sleep 1
    import -window root "$OUT/window-$skin.png"
    kill "$pid"
    wait "$pid" 2>/dev/null
    echo "$OUT/window-$skin.png"
done
