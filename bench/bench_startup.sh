#!/bin/bash
# Start-up time of the editor: from process start to the first painted
# window, with a 12-megapixel picture (4000 x 3000). The program prints the
# wall-clock time of its first paint and quits when VARNOTI_QUIT_AFTER_FIRST_PAINT
# is set. Runs under Xvfb when available, else on Qt's offscreen platform.
# Usage: bench_startup.sh [VARNOTI [E2E_CHECK [RUNS]]]
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VARNOTI=${1:-$root/build/window/src/app/varnoti}
CHECK=${2:-$root/build/window/tests/e2e/e2e_check}
RUNS=${3:-5}
WORK=$(mktemp -d)
mkdir -p "$WORK/run"
chmod 700 "$WORK/run"
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config"
export VARNOTI_DATA_DIR="$WORK/data" VARNOTI_QUIT_AFTER_FIRST_PAINT=1 ASAN_OPTIONS=detect_leaks=0
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$WORK"' EXIT
if command -v Xvfb >/dev/null; then
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb
else
    export QT_QPA_PLATFORM=offscreen
fi
"$CHECK" make "$WORK/big.png" 4000 3000 || exit 1
# One run to create the data folder (first-run work is not start-up time).
"$VARNOTI" "$WORK/big.png" >/dev/null 2>&1
for i in $(seq "$RUNS"); do
    t0=$(date +%s%N)
    line=$("$VARNOTI" "$WORK/big.png" 2>/dev/null | grep first-paint-epoch-ms)
    [ -n "$line" ] || { echo "run $i: no paint reported"; continue; }
    awk -v t0="$t0" -v i="$i" '{ printf "run %d: first paint after %.1f ms\n", i, $2 - t0 / 1e6 }' <<<"$line"
done
