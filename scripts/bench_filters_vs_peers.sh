#!/usr/bin/env bash
# Side-by-side timings: our filters against libvips and ImageMagick on the same
# generated picture (24 megapixels by default; BENCH_SIZE=WxH to change).
#
# What is timed:
#   ours    - the filter alone, in-process (bench/bench_filters, Release build);
#             the picture is decoded and restored outside the timed region.
#   vips    - `vips <op> in.v out.v` wall time minus `vips copy in.v out.v`
#             (load + save of the native format), best of RUNS.
#   magick  - `convert in.mpc <op> out.mpc` wall time minus `convert in.mpc out.mpc`,
#             best of RUNS (operations over 5 s run once).
# Every tool may use every core. ratio = ours / theirs (below 1: we are faster).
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

# Best wall time in ms of a command over $runs runs; a run longer than 5 s is
# not repeated (it would only stretch the total run).
best() {
  local b="" t0 t1 ms
  for _ in $(seq "$runs"); do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    ms=$(( (t1 - t0) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
    [ "$ms" -gt 5000 ] && break
  done
  echo "$b"
}

echo "picture ${size}, best of ${runs}; peers: file-to-file minus their copy time"
vcopy=$(best vips copy "$work/pic.v" "$work/out.v")
mcopy=$(best convert "$work/pic.mpc" "$work/out.mpc")
echo "vips copy (load+save) ${vcopy} ms; convert copy (load+save) ${mcopy} ms"

# Our figures, real time per call.
VARNOTI_BENCH_IMAGE="$work/pic.ppm" "$bench" \
  --benchmark_filter='BM_(ExpBlur/(3|30)|Soften/2|Sharpen|HueSaturation)/' \
  --benchmark_min_time=0.5 --benchmark_format=json >"$work/ours.json" 2>/dev/null
ours() {
  python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
for b in data["benchmarks"]:
    if b["name"].startswith(sys.argv[2] + "/"):
        print(round(b["real_time"]))  # milliseconds
        break
PY
}

line() { # name ours vips-op-ms magick-op-ms
  python3 - "$@" <<'PY'
import sys
name, ours, v, m = sys.argv[1], float(sys.argv[2]), sys.argv[3], sys.argv[4]
def cell(t):
    if t == "-":
        return "%10s %8s" % ("-", "-")
    t = max(float(t), 1.0)
    return "%8.0f ms %7.2f" % (t, ours / t)
print("%-28s %8.0f ms | vips %s | magick %s" % (name, ours, cell(v), cell(m)))
PY
}

echo
printf '%-28s %11s | %-24s | %-24s\n' "operation" "ours" "vips  time   ratio" "magick  time   ratio"
for r in 3 30; do
  # Sigma of an exponential pass run both ways: about 0.615 * (radius + 1).
  sigma=$(python3 -c "print(round(0.615 * ($r + 1), 2))")
  o=$(ours "BM_ExpBlur/$r")
  v=$(( $(best vips gaussblur "$work/pic.v" "$work/out.v" "$sigma") - vcopy ))
  m=$(( $(best convert "$work/pic.mpc" -blur "0x$sigma" "$work/out.mpc") - mcopy ))
  line "ExpBlur r=$r (gauss s=$sigma)" "$o" "$v" "$m"
done
o=$(ours "BM_Soften/2")
v=$(( $(best vips conv "$work/pic.v" "$work/out.v" "$work/box5.mat" --precision integer) - vcopy ))
m=$(( $(best convert "$work/pic.mpc" -statistic Mean 5x5 "$work/out.mpc") - mcopy ))
line "Soften r=2 (5x5 box mean)" "$o" "$v" "$m"
o=$(ours "BM_Sharpen")
v=$(( $(best vips conv "$work/pic.v" "$work/out.v" "$work/sharpen.mat" --precision integer) - vcopy ))
m=$(( $(best convert "$work/pic.mpc" -convolve "-1,-2,-1,-2,28,-2,-1,-2,-1" "$work/out.mpc") - mcopy ))
line "Sharpen (3x3 convolution)" "$o" "$v" "$m"
o=$(ours "BM_HueSaturation")
m=$(( $(best convert "$work/pic.mpc" -modulate 100,130,120 "$work/out.mpc") - mcopy ))
line "Hue/saturation (-modulate)" "$o" "-" "$m"
