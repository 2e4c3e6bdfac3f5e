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
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
screen="${BENCH_SCREEN:-1920x1080}"
runs="${RUNS:-15}"
build="$root/build/bench-capture"

for tool in Xvfb import xdotool; do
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
PIDS+=($!)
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
