#!/bin/bash
# Start-up time of the editor: from process start to the first painted
# window, with a 12-megapixel picture (4000 x 3000), next to two desktop
# peers opening the same picture in the same run: KolourPaint and ksnip
# (installed with apt when missing and allowed). Every program is timed
# from its start to its first mapped window (polled with xdotool); ours also
# reports its first paint itself (VARNOTI_QUIT_AFTER_FIRST_PAINT).
# Runs under Xvfb; without it only our first paint on Qt's offscreen
# platform is measured.
# Resident memory: each program holding the picture, read (VmRSS of the
# process and its children) 3 s after its window first shows, with one
# "ratio=" line per peer (ours / theirs).
# Usage: bench_startup.sh [VARNOTI [E2E_CHECK [RUNS]]]
#   VARNOTI_BENCH_NO_PEERS=1  skip the peers
#   VARNOTI_BENCH_NO_INSTALL=1  never install the peers
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VARNOTI=${1:-$root/build/window/src/app/varnoti}
CHECK=${2:-$root/build/window/tests/e2e/e2e_check}
RUNS=${3:-5}
source "$root/bench/bench_lib.sh"
bench_private_home


have_x=0
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    exec 3>"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb
    have_x=1
    # A window manager maps windows as a desktop does.
    if command -v openbox >/dev/null; then
        openbox >/dev/null 2>&1 &
        PIDS+=($!)
        sleep 0.5
    fi
else
    export QT_QPA_PLATFORM=offscreen
fi

"$CHECK" make "$WORK/big.png" 4000 3000 || exit 1

# Milliseconds from launching "$@" to its first visible window; the program
# is then ended. Empty when no window showed within 30 s.
time_to_window() {
    local t0 pid t1=""
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 6000); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            t1=$(date +%s%N)
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.005
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$t1" ] && awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}

# Resident kilobytes of a process and its descendants.
tree_rss_kb() {
    local total=0 p kids
    for p in "$@"; do
        total=$((total + $(awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null || echo 0)))
        kids=$(pgrep -P "$p" 2>/dev/null | tr '\n' ' ')
        [ -n "$kids" ] && total=$((total + $(tree_rss_kb $kids)))
    done
    echo "$total"
}

# Resident megabytes of "$@" 3 s after its first visible window; empty when
# no window showed within 30 s.
rss_after_window() {
    local pid kb=""
    "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 6000); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
            sleep 3
            kb=$(tree_rss_kb "$pid")
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.005
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$kb" ] && awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'
}

# Median of the numbers given.
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# ---- ours: first paint as reported by the program
export VARNOTI_QUIT_AFTER_FIRST_PAINT=1
# One run to create the data folder (first-run work is not start-up time).
"$VARNOTI" "$WORK/big.png" >/dev/null 2>&1
paints=()
for i in $(seq "$RUNS"); do
    t0=$(date +%s%N)
    line=$("$VARNOTI" "$WORK/big.png" 2>/dev/null | grep first-paint-epoch-ms)
    [ -n "$line" ] || { echo "run $i: no paint reported"; continue; }
    ms=$(awk -v t0="$t0" '{ printf "%.1f", $2 - t0 / 1e6 }' <<<"$line")
    echo "varnoti run $i: first paint after $ms ms"
    paints+=("$ms")
done
unset VARNOTI_QUIT_AFTER_FIRST_PAINT
paint_median=""
[ ${#paints[@]} -gt 0 ] && paint_median=$(median "${paints[@]}") && echo "varnoti first paint, median: $paint_median ms"

[ "$have_x" = 1 ] || exit 0

# ---- every program to its first mapped window
declare -A medians
measure() {
    local name=$1
    shift
    local times=() t
    time_to_window "$@" >/dev/null # warm-up: first-run dialogs, caches
    for i in $(seq "$RUNS"); do
        t=$(time_to_window "$@")
        if [ -z "$t" ]; then
            echo "$name run $i: no window"
            continue
        fi
        echo "$name run $i: first window after $t ms"
        times+=("$t")
    done
    [ ${#times[@]} -gt 0 ] && medians[$name]=$(median "${times[@]}")
}

measure varnoti "$VARNOTI" "$WORK/big.png"

if [ "${VARNOTI_BENCH_NO_PEERS:-0}" != 1 ]; then
    if ! command -v kolourpaint >/dev/null || ! command -v ksnip >/dev/null || ! command -v photoflare >/dev/null; then
        if [ "${VARNOTI_BENCH_NO_INSTALL:-0}" != 1 ]; then
            peers="kolourpaint ksnip photoflare"
            sudo_cmd=""
            [ "$(id -u)" = 0 ] || sudo_cmd="sudo -n"
            $sudo_cmd apt-get install -y --no-install-recommends $peers >/dev/null 2>&1 ||
                { $sudo_cmd apt-get update >/dev/null 2>&1 &&
                    $sudo_cmd apt-get install -y --no-install-recommends $peers >/dev/null 2>&1; }
        fi
    fi
    if command -v kolourpaint >/dev/null; then
        measure kolourpaint kolourpaint "$WORK/big.png"
    else
        echo "kolourpaint: not installed"
    fi
    if command -v ksnip >/dev/null; then
        # ksnip opens a picture in its editor with --edit.
        measure ksnip ksnip --edit "$WORK/big.png"
    else
        echo "ksnip: not installed"
    fi
fi

echo "---- medians, start to first mapped window, 4000 x 3000 picture"
for n in varnoti kolourpaint ksnip; do
    [ -n "${medians[$n]:-}" ] && echo "$n: ${medians[$n]} ms"
done
# Our window maps before the picture is in it; the peers may map theirs
# with the picture. Our first painted picture against their first window:
if [ -n "$paint_median" ]; then
    echo "varnoti first paint: $paint_median ms"
    for n in kolourpaint ksnip; do
        [ -n "${medians[$n]:-}" ] &&
            awk -v a="$paint_median" -v b="${medians[$n]}" -v n="$n" \
                'BEGIN { printf "varnoti first paint / %s first window: %.2f\n", n, a / b }'
    done
fi
if [ -n "${medians[varnoti]:-}" ]; then
    for n in kolourpaint ksnip; do
        [ -n "${medians[$n]:-}" ] &&
            awk -v a="${medians[varnoti]}" -v b="${medians[$n]}" -v n="$n" \
                'BEGIN { printf "varnoti / %s: %.2f\n", n, a / b }'
    done
fi

# ---- resident memory with the picture open
declare -A rss
rss[varnoti]=$(rss_after_window "$VARNOTI" "$WORK/big.png")
if [ "${VARNOTI_BENCH_NO_PEERS:-0}" != 1 ]; then
    command -v kolourpaint >/dev/null && rss[kolourpaint]=$(rss_after_window kolourpaint "$WORK/big.png")
    command -v ksnip >/dev/null && rss[ksnip]=$(rss_after_window ksnip --edit "$WORK/big.png")
    command -v photoflare >/dev/null && rss[photoflare]=$(rss_after_window photoflare "$WORK/big.png")
fi
echo "---- resident memory 3 s after the first window, 4000 x 3000 picture"
for n in varnoti kolourpaint ksnip photoflare; do
    [ -n "${rss[$n]:-}" ] && echo "$n: ${rss[$n]} MB"
done
if [ -n "${rss[varnoti]:-}" ]; then
    for n in kolourpaint ksnip photoflare; do
        [ -n "${rss[$n]:-}" ] &&
            awk -v a="${rss[varnoti]}" -v b="${rss[$n]}" -v n="$n" \
                'BEGIN { printf "resident memory: varnoti %.1f MB vs %s %.1f MB ratio=%.2f\n", a, n, b, a / b }'
    done
fi
exit 0
