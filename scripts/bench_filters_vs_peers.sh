#!/usr/bin/env bash
# Side-by-side timings: our filters against libvips and ImageMagick on the same
# generated picture (24 megapixels by default; BENCH_SIZE=WxH to change).
#
# What is timed:
#   ours    - the filter alone, in-process (bench/bench_filters, Release build);
#             the picture is decoded and restored outside the timed region.
# Two figures per tool: wall time, and CPU time of all threads (user + system).
# On a machine shared with other work the wall times swing widely; the CPU
# times compare the work done.
#   vips    - `vips <op> in.v out.v` wall time minus `vips copy in.v out.v`
#             (load + save of the native format), best of RUNS.
#   magick  - `convert in.mpc <op> out.mpc` wall time minus `convert in.mpc out.mpc`,
#             best of RUNS (operations over 5 s run once).
# Every tool may use every core. ratio = ours / theirs (below 1: we are faster),
# for wall and for CPU time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size="${BENCH_SIZE:-6000x4000}"
runs="${RUNS:-2}"
build="$root/build/bench-filters"

command -v vips >/dev/null || { echo "vips not found (libvips-tools)"; exit 1; }
command -v convert >/dev/null || { echo "convert not found (imagemagick)"; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_BENCH=ON >/dev/null
cmake --build "$build" --target bench_filters -j2 >/dev/null
bench="$build/bench/bench_filters"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
VARNOTI_BENCH_SIZE="$size" "$bench" --write-picture "$work/pic.ppm"
vips copy "$work/pic.ppm" "$work/pic.v"
convert "$work/pic.ppm" "$work/pic.mpc"
printf '3 3 16 0\n-1 -2 -1\n-2 28 -2\n-1 -2 -1\n' >"$work/sharpen.mat"
{ echo "5 5 25 0"; for _ in 1 2 3 4 5; do echo "1 1 1 1 1"; done; } >"$work/box5.mat"

# Best wall and best CPU time in ms ("wall cpu") of a command over $runs runs;
# a run longer than 5 s is not repeated (it would only stretch the total run).
best() {
  local bw="" bc="" out wall cpu
  local TIMEFORMAT='%R %U %S'
  for _ in $(seq "$runs"); do
    out=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    read -r wall cpu <<<"$(awk '{ printf "%d %d", $1 * 1000, ($2 + $3) * 1000 }' <<<"$out")"
    if [ -z "$bw" ] || [ "$wall" -lt "$bw" ]; then bw=$wall; fi
    if [ -z "$bc" ] || [ "$cpu" -lt "$bc" ]; then bc=$cpu; fi
    [ "$wall" -gt 5000 ] && break
  done
  echo "$bw $bc"
}
# best minus a baseline ("wall cpu" each), both figures.
minus() { awk -v a="$1" -v b="$2" -v c="$3" -v d="$4" 'BEGIN { printf "%d %d", a - c, b - d }'; }

echo "picture ${size}, best of ${runs}; peers: file-to-file minus their copy time"
read -r vcw vcc <<<"$(best vips copy "$work/pic.v" "$work/out.v")"
read -r mcw mcc <<<"$(best convert "$work/pic.mpc" "$work/out.mpc")"
echo "subtracted load+save: vips copy ${vcw} ms wall / ${vcc} ms cpu; convert copy ${mcw} ms wall / ${mcc} ms cpu"

# Our figures, real time per call.
VARNOTI_BENCH_IMAGE="$work/pic.ppm" "$bench" \
  --benchmark_filter='BM_(ExpBlur/(3|30)|Soften/2|Sharpen|HueSaturation)/' \
  --benchmark_min_time=0.5 --benchmark_format=json >"$work/ours.json" 2>/dev/null
ours() { # "wall cpu" in ms
  python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b["name"].startswith(sys.argv[2] + "/"):
        print(round(b["real_time"]), round(b["cpu_ms"]))  # milliseconds
        break
PY
}
vips_op() { minus $(best vips "$@") "$vcw" "$vcc"; }
magick_op() { minus $(best convert "$work/pic.mpc" "$@" "$work/out.mpc") "$mcw" "$mcc"; }

line() { # name "ours wall cpu" "vips wall cpu" "magick wall cpu" ("-" when none)
  python3 - "$@" <<'PY'
import sys
name, ours, v, m = sys.argv[1], sys.argv[2].split(), sys.argv[3], sys.argv[4]
ow, oc = float(ours[0]), float(ours[1])
def cell(t):
    if t == "-":
        return "%26s" % "-"
    w, c = (max(float(x), 1.0) for x in t.split())
    return "%6.0f/%6.0f ms %4.2f/%4.2f" % (w, c, ow / w, oc / c)
print("%-30s %5.0f/%5.0f ms | %s | %s" % (name, ow, oc, cell(v), cell(m)))
PY
}

echo
printf '%-30s %14s | %26s | %26s\n' "operation" "ours wall/cpu" "vips wall/cpu  ratio w/c" "magick wall/cpu ratio w/c"
for r in 3 30; do
  # Sigma of an exponential pass run both ways: about 0.615 * (radius + 1).
  sigma=$(python3 -c "print(round(0.615 * ($r + 1), 2))")
  line "ExpBlur r=$r (gauss s=$sigma)" "$(ours "BM_ExpBlur/$r")" \
    "$(vips_op gaussblur "$work/pic.v" "$work/out.v" "$sigma")" "$(magick_op -blur "0x$sigma")"
done
line "Soften r=2 (5x5 box mean)" "$(ours BM_Soften/2)" \
  "$(vips_op conv "$work/pic.v" "$work/out.v" "$work/box5.mat" --precision integer)" \
  "$(magick_op -statistic Mean 5x5)"
line "Sharpen (3x3 convolution)" "$(ours BM_Sharpen)" \
  "$(vips_op conv "$work/pic.v" "$work/out.v" "$work/sharpen.mat" --precision integer)" \
  "$(magick_op -convolve "-1,-2,-1,-2,28,-2,-1,-2,-1")"
line "Hue/saturation (-modulate)" "$(ours BM_HueSaturation)" "-" "$(magick_op -modulate 100,130,120)"
