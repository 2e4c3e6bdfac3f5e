#!/usr/bin/env bash
# Full-screen capture to a PNG file, whole process from start to exit, side
# by side with other screenshot programs, on an Xvfb screen of BENCH_SCREEN
# (default 1920x1080) showing a busy picture, so that the PNG has work.
#
# What is timed (wall clock, median of RUNS runs, default 15):
#   ours      - `varnoti --capture full -o FILE.png` (Release build)
#   import    - `import -window root FILE.png` (ImageMagick)
#   flameshot - `flameshot full -p DIR` (only when installed, or when
#               BENCH_INSTALL=1 lets this script install the Debian package)
#   ksnip     - `ksnip -f -s -p FILE.png` (only when installed, likewise)
# One line per peer, ending in ratio = ours / theirs (below 1: we are faster).
#
# Then the time from asking for the rectangle picker to its overlay mapped
# and painted on the screen (median of RUNS runs, measured by
# bench/overlay_time.c, which polls the screen's row under the pointer until
# the overlay has drawn over it, then sends Escape and waits for the screen
# as it was):
#   ours hot key  - `xdotool key ctrl+shift+s` to a running editor, through
#                   the real key grab (its window shown, so the editor first
#                   hides it and lets the screen repaint)
#   ours command  - `varnoti --capture rect -o FILE`, the process a desktop
#                   key binding starts
#   flameshot gui - its running daemon's overlay (the command a desktop key
#                   binding runs for it), when installed
# Lines `overlay NAME ... ratio=` compare each of ours with flameshot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
screen="${BENCH_SCREEN:-1920x1080}"
runs="${RUNS:-15}"
# BENCH_PARTS: "full", "overlay" or both (the default).
parts="${BENCH_PARTS:-full overlay}"
build="$root/build/bench-capture"

for tool in Xvfb import xdotool cc pkg-config; do
    command -v "$tool" >/dev/null || { echo "$tool not found (bash scripts/setup.sh installs it)"; exit 1; }
done
if [ "${BENCH_INSTALL:-0}" = 1 ]; then
    for p in flameshot ksnip; do
        command -v "$p" >/dev/null || apt-get install -y -qq --no-install-recommends "$p" >/dev/null || true
    done
fi

# VARNOTI_BIN names an already built program instead.
if [ -n "${VARNOTI_BIN:-}" ]; then
    ours="$VARNOTI_BIN"
else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF >/dev/null
    cmake --build "$build" --target varnoti -j2 >/dev/null
    ours="$build/src/app/varnoti"
fi

work="$(mktemp -d)"
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
export DISPLAY=":$(head -1 "$work/display")"

# A busy screen: a photo-like picture in a window covering the screen.
convert -size "$screen" plasma:fractal -blur 0x1 "$work/bg.png"
display -geometry +0+0 "$work/bg.png" >/dev/null 2>&1 &
VIEWER=$!
PIDS+=($VIEWER)
for _ in $(seq 300); do
    xdotool search --onlyvisible --class display >/dev/null 2>&1 && break
    sleep 0.1
done

# median_ms CMD...: median wall time of RUNS runs of CMD, in milliseconds.
median_ms() {
    local i t0 t1 times=()
    for i in $(seq "$runs"); do
        rm -rf "$work/out" && mkdir -p "$work/out"
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] / 1000 }'
}

if [[ " $parts " == *" full "* ]]; then
    o=$(median_ms "$ours" --capture full -o "$work/out/ours.png")
    echo "ours:   ${o} ms per full-screen capture ($screen) to PNG"
    report() {
        local name=$1 t=$2
        awk -v n="$name" -v o="$o" -v t="$t" 'BEGIN { printf "%-10s %8.1f ms  ours %8.1f ms  ratio=%.2f\n", n, t, o, o / t }'
    }
    t=$(median_ms import -window root "$work/out/import.png")
    report import "$t"
    if command -v flameshot >/dev/null; then
        t=$(median_ms flameshot full -p "$work/out") && report flameshot "$t" || echo "flameshot: could not run here"
    fi
    if command -v ksnip >/dev/null; then
        t=$(median_ms ksnip -f -s -p "$work/out/ksnip.png") && report ksnip "$t" || echo "ksnip: could not run here"
    fi
fi

# ---------------------------------------------------------------- overlay
if [[ " $parts " != *" overlay "* ]]; then exit 0; fi
cc -O2 -o "$work/overlay_time" "$root/bench/overlay_time.c" $(pkg-config --cflags --libs xcb)
# overlay_ms NAME OPEN: median paint time of RUNS runs of OPEN (after one run
# not counted), printed as "map paint" in milliseconds.
overlay_ms() {
    local name=$1 open=$2 i line maps=() paints=()
    "$work/overlay_time" "$open" "xdotool key Escape" 20000 >/dev/null || { echo "$name: no overlay" >&2; return 1; }
    for i in $(seq "$runs"); do
        line=$("$work/overlay_time" "$open" "xdotool key Escape" 10000) || { echo "$name: no overlay" >&2; return 1; }
        maps+=("$(sed -E 's/map_ms=([-0-9.]+).*/\1/' <<<"$line")")
        paints+=("$(sed -E 's/.*paint_ms=([0-9.]+)/\1/' <<<"$line")")
    done
    med() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { printf "%.1f", a[int((NR + 1) / 2)] }'; }
    echo "$(med "${maps[@]}") $(med "${paints[@]}")"
}
# The busy picture as the screen's background instead of in a window that
# would take the keys; the row watched is below the editor's window, so that
# the editor hiding itself does not count as the overlay.
kill "$VIEWER" 2>/dev/null || true
display -window root "$work/bg.png" >/dev/null 2>&1 || true
sw=${screen%x*} sh=${screen#*x}
xdotool mousemove $((sw / 2)) $((sh - 150))
# The editor on a picture, its window on the screen (400 pixels high at the
# top), its hot keys held.
export VARNOTI_DATA_DIR="$work/data"
mkdir -p "$VARNOTI_DATA_DIR"
convert -size 400x300 gradient:navy-orange "$work/pic.png"
"$ours" "$work/pic.png" >"$work/editor.log" 2>&1 &
EDITOR_PID=$!
PIDS+=($EDITOR_PID)
for _ in $(seq 300); do
    win=$(xdotool search --onlyvisible --pid "$EDITOR_PID" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
done
[ -n "${win:-}" ] && xdotool windowsize "$win" 600 400 windowmove "$win" 0 0
if hk=$(overlay_ms "ours hot key" "xdotool key ctrl+shift+s"); then
    echo "overlay ours hot key: mapped ${hk% *} ms, painted ${hk#* } ms"
else
    hk=
fi
kill "$EDITOR_PID" 2>/dev/null || true
wait "$EDITOR_PID" 2>/dev/null || true
if cm=$(overlay_ms "ours command" "'$ours' --capture rect -o '$work/out/rect.png'"); then
    echo "overlay ours command: mapped ${cm% *} ms, painted ${cm#* } ms"
else
    cm=
fi

fs=
if command -v flameshot >/dev/null && command -v dbus-daemon >/dev/null; then
    # Flameshot's daemon on a private session bus, without its tray icon,
    # welcome texts and notices.
    mkdir -p "$XDG_CONFIG_HOME/flameshot"
    printf '[General]\nshowStartupLaunchMessage=false\nshowHelp=false\nshowSidePanelButton=false\ndisabledTrayIcon=true\nshowDesktopNotification=false\ncheckForUpdates=false\n' \
        >"$XDG_CONFIG_HOME/flameshot/flameshot.ini"
    dbus-daemon --session --nofork --print-address=5 5>"$work/bus" >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
    export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$work/bus")"
    flameshot >"$work/flameshot.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 300); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.flameshot.Flameshot 2>/dev/null | grep -q true && break
        sleep 0.1
    done
    if fs=$(overlay_ms "flameshot gui" "flameshot gui"); then
        echo "overlay flameshot gui: mapped ${fs% *} ms, painted ${fs#* } ms"
    else
        fs=
        echo "flameshot gui: no overlay here (see its log)"
    fi
else
    echo "flameshot: not installed (BENCH_INSTALL=1 installs it); no overlay comparison"
fi
if [ -n "$fs" ]; then
    for pair in "hot-key:$hk" "command:$cm"; do
        n=${pair%%:*} v=${pair#*:}
        [ -n "$v" ] || continue
        awk -v n="$n" -v o="${v#* }" -v t="${fs#* }" \
            'BEGIN { printf "overlay ours %-8s %8.1f ms  flameshot gui %8.1f ms  ratio=%.2f\n", n, o, t, o / t }'
    done
fi
