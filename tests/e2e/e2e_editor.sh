#!/bin/bash
# End-to-end run of the editor under Xvfb and openbox, driven by xdotool:
# open a picture, pick the rectangle tool, drag on the picture, Ctrl+S, then
# check the saved picture and its project; a second start hands its file to
# the running window and ends.
# Usage: e2e_editor.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

rm -rf "$WORK"
mkdir -p "$WORK/home" "$WORK/run" "$WORK/data"
chmod 700 "$WORK/run"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/home/share" \
       XDG_CONFIG_HOME="$WORK/home/config" VARNOTI_DATA_DIR="$WORK/data"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/editor.log" ] && tail -20 "$WORK/editor.log"; exit 1; }

# A display of the server's choosing.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
sleep 0.5

"$CHECK" make "$WORK/pic.png" 600 400 || fail "cannot make the picture"
"$CHECK" make "$WORK/other.png" 300 200 || fail "cannot make the second picture"

export VARNOTI_WIDGET_MAP="$WORK/map.txt"
"$VARNOTI" "$WORK/pic.png" >"$WORK/editor.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)

# Waits until the widget map names FILE (the window shows it).
wait_map() {
    for _ in $(seq 150); do
        grep -q "^file $1\$" "$WORK/map.txt" 2>/dev/null && return 0
        kill -0 "$EDITOR" 2>/dev/null || fail "the editor ended"
        sleep 0.1
    done
    return 1
}
wait_map "$WORK/pic.png" || fail "the window did not show pic.png"
sleep 0.5
xdotool search --sync --onlyvisible --pid "$EDITOR" >/dev/null 2>&1 || true
center() { awk -v n="$1" '$1 == n { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$WORK/map.txt"; }

# The rectangle tool.
read -r BX BY <<<"$(center sbShape3)"
[ -n "${BX:-}" ] || fail "no sbShape3 in the widget map"
xdotool mousemove "$BX" "$BY" click 1
sleep 0.3

# Drag from picture point (100, 80) to (300, 230).
read -r PX PY ZOOM <<<"$(awk '$1 == "picture" { print $2, $3, $4 }' "$WORK/map.txt")"
[ "$ZOOM" = 100 ] || fail "the picture is shown at $ZOOM %"
x1=$((PX + 100)); y1=$((PY + 80)); x2=$((PX + 300)); y2=$((PY + 230))
xdotool mousemove "$x1" "$y1"
sleep 0.2
xdotool mousedown 1
for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10))
    sleep 0.05
done
xdotool mouseup 1
sleep 0.3
xdotool key ctrl+s
for _ in $(seq 50); do [ -f "$WORK/pic.png.vtda" ] && break; sleep 0.1; done
[ -f "$WORK/pic.png.vtda" ] || fail "Ctrl+S wrote no project file"
sleep 0.3

"$CHECK" rect "$WORK/pic.png" 100 80 300 230 || fail "the saved picture or project is wrong"

# A second start hands its file over and ends.
timeout 20 "$VARNOTI" "$WORK/other.png" >"$WORK/second.log" 2>&1
rc=$?
[ $rc = 0 ] || fail "the second start ended with $rc"
wait_map "$WORK/other.png" || fail "the running window did not open other.png"
kill -0 "$EDITOR" 2>/dev/null || fail "the first editor ended"
echo "PASS"
exit 0
