# Shared steps of the end-to-end scripts: a private home and data folder, an
# Xvfb display of the server's choosing with openbox, the editor started
# with a widget map, and helpers to find controls and wait for files.
# Source it after setting WORK; it sets DISPLAY, PIDS and the fail handler.

for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

rm -rf "$WORK"
mkdir -p "$WORK/home" "$WORK/run" "$WORK/data"
chmod 700 "$WORK/run"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/home/share" \
       XDG_CONFIG_HOME="$WORK/home/config" VARNOTI_DATA_DIR="$WORK/data"
export QT_QPA_PLATFORM=xcb

PIDS=()
e2e_cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap e2e_cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$WORK/editor.log" ] && tail -20 "$WORK/editor.log"; exit 1; }

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
[ -s "$WORK/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$WORK/display")"
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
sleep 0.5

export VARNOTI_WIDGET_MAP="$WORK/map.txt"

# start_editor VARNOTI FILE: starts the editor on FILE (sets EDITOR) and
# waits until its window shows the file.
start_editor() {
    rm -f "$WORK/map.txt"
    "$1" "$2" >>"$WORK/editor.log" 2>&1 &
    EDITOR=$!
    PIDS+=($EDITOR)
    wait_map "$2" || fail "the window did not show $2"
    sleep 0.5
    xdotool search --sync --onlyvisible --pid "$EDITOR" >/dev/null 2>&1 || true
}

# Waits until the widget map names FILE (the window shows it).
wait_map() {
    for _ in $(seq 150); do
        grep -q "^file $1\$" "$WORK/map.txt" 2>/dev/null && return 0
        kill -0 "$EDITOR" 2>/dev/null || fail "the editor ended"
        sleep 0.1
    done
    return 1
}

# Screen centre of a named control.
center() { awk -v n="$1" '$1 == n { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$WORK/map.txt"; }

click_control() {
    local x y
    read -r x y <<<"$(center "$1")"
    [ -n "${x:-}" ] || fail "no $1 in the widget map"
    xdotool mousemove "$x" "$y" click 1
    sleep 0.3
}

# Screen origin of the picture; fails unless it is shown at 100 %.
picture_origin() {
    local zoom
    read -r PX PY zoom <<<"$(awk '$1 == "picture" { print $2, $3, $4 }' "$WORK/map.txt")"
    [ "$zoom" = 100 ] || fail "the picture is shown at $zoom %"
}

# drag X1 Y1 X2 Y2 in picture coordinates, in ten steps.
drag() {
    local x1=$((PX + $1)) y1=$((PY + $2)) x2=$((PX + $3)) y2=$((PY + $4)) i
    xdotool mousemove "$x1" "$y1"
    sleep 0.2
    xdotool mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.3
}

# Ctrl+S and wait until FILE's project file changes.
save_and_wait() {
    local before=none
    [ -f "$1.vtda" ] && before=$(md5sum <"$1.vtda")
    xdotool key ctrl+s
    for _ in $(seq 50); do
        if [ -f "$1.vtda" ] && [ "$(md5sum <"$1.vtda")" != "$before" ]; then
            sleep 0.3
            return 0
        fi
        sleep 0.1
    done
    fail "Ctrl+S wrote no project file"
}

stop_editor() {
    kill "$EDITOR" 2>/dev/null
    wait "$EDITOR" 2>/dev/null
}
