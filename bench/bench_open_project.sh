#!/bin/bash
# Opening a 24-megapixel JPEG with its project file (20 objects) in the
# editor, next to djpeg decoding the same picture, alternated run by run:
#   first paint  the picture on screen, from the moment the program starts
#                reading the file (the window is built meanwhile)
#   editable     the document with its objects in place (input is taken)
# both against djpeg's wall time of the picture. Runs under Xvfb with a
# window manager; the program reports its own times
# (VARNOTI_QUIT_AFTER_FIRST_PAINT). Prints one line per measure ending in
# "ratio=X.XX" (ours / djpeg, medians).
# Usage: bench_open_project.sh [BUILD_DIR [RUNS]]
#   BUILD_DIR: a Release build with benchmarks (default build/bench; made
#   when missing).
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
RUNS=${2:-7}
VARNOTI="$build/src/app/varnoti"
PREP="$build/bench/bench_project_files"
if [ ! -x "$VARNOTI" ] || [ ! -x "$PREP" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_BENCH=ON >/dev/null
    cmake --build "$build" --target varnoti bench_project_files -j2 >/dev/null || exit 1
fi
for tool in djpeg Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool not found (bash scripts/setup.sh)"; exit 1; }
done
source "$root/bench/bench_lib.sh"
bench_private_home

exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$WORK/display")" QT_QPA_PLATFORM=xcb
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    PIDS+=($!)
    sleep 0.5
fi

export VARNOTI_BENCH_DIR="$WORK/doc"
"$PREP" --prepare || exit 1
DOC="$VARNOTI_BENCH_DIR/doc.jpg"
[ -f "$DOC.vtda" ] || { echo "no project file was made"; exit 1; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

export VARNOTI_QUIT_AFTER_FIRST_PAINT=1
# One run to create the data folder (first-run work is not opening).
"$VARNOTI" "$DOC" >/dev/null 2>&1
paints=() editables=() decodes=()
for i in $(seq "$RUNS"); do
    t0=$(date +%s%N)
    djpeg -outfile "$WORK/peer.ppm" "$DOC" || exit 1
    t1=$(date +%s%N)
    d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
    launch=$(date +%s%N)
    out=$("$VARNOTI" "$DOC" 2>/dev/null)
    start=$(awk '/^open-start-epoch-ms/ { print $2 }' <<<"$out")
    paint=$(awk '/^first-paint-epoch-ms/ { print $2 }' <<<"$out")
    editable=$(awk '/^editable-epoch-ms/ { print $2 }' <<<"$out")
    if [ -z "$paint" ]; then
        echo "run $i: the editor reported no paint"
        continue
    fi
    # An editor that does not say when opening starts is timed from its
    # launch; one that does not report editing shows its document complete
    # at its first paint.
    [ -n "$start" ] || start=$(awk -v t="$launch" 'BEGIN { printf "%.3f", t / 1e6 }')
    [ -n "$editable" ] || editable=$paint
    p=$(awk -v a="$start" -v b="$paint" 'BEGIN { printf "%.1f", b - a }')
    e=$(awk -v a="$start" -v b="$editable" 'BEGIN { printf "%.1f", b - a }')
    echo "run $i: djpeg $d ms, varnoti first paint $p ms, editable $e ms"
    decodes+=("$d") paints+=("$p") editables+=("$e")
done
[ ${#paints[@]} -gt 0 ] || exit 1
dm=$(median "${decodes[@]}")
pm=$(median "${paints[@]}")
em=$(median "${editables[@]}")
echo "---- medians of ${#paints[@]} runs, 6000 x 4000 JPEG with its project file"
awk -v a="$pm" -v b="$dm" 'BEGIN { printf "first paint: varnoti %.1f ms vs djpeg %.1f ms ratio=%.2f (goal <= 1.20)\n", a, b, a / b }'
awk -v a="$em" -v b="$dm" 'BEGIN { printf "editable: varnoti %.1f ms vs djpeg %.1f ms ratio=%.2f (goal: editable <= 1000 ms)\n", a, b, a / b }'
