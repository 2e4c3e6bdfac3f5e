#!/usr/bin/env bash
# Gradient fill side by side: ours against libvips and ImageMagick, a
# linear and a radial red-to-blue gradient over a 24-megapixel picture.
# BENCH_SIZE=WxH changes the size, RUNS the repetitions (best is kept).
#
# What is timed (wall clock):
#   ours    - PaintGradient in-process (bench/bench_gradient, Release build,
#             BM_GradientFill/<shape>/0): every pixel of the picture gets its
#             colour; best of RUNS repetitions.
#   vips    - linear: `vips grey` (the ramp) + `vips linear --uchar` (ramp to
#             red..blue); radial: `vips xyz` + `vips linear` (offsets from the
#             centre) + `vips multiply` + `vips bandmean` + `vips math2_const
#             pow 0.5` (the distance) + `vips linear --uchar` (to red..blue).
#             Each command writes a .v file; from the sum, the time of
#             `vips black` writing a picture of the same size and bands is
#             taken off (start-up and output, not the gradient).
#   magick  - `convert -size WxH gradient:red-blue null:` and
#             `radial-gradient:red-blue`, minus `convert -size WxH xc:red null:`
#             (start-up and a plain picture of that size).
# The radial gradients run from the centre to half the longer side, the
# linear ones across the whole picture. Each line ends in
# ratio = ours / theirs (below 1: we are faster).
# The peers are Debian packages libvips-tools and imagemagick
# (scripts/setup.sh installs them).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require vips libvips-tools
bench_build bench_gradient
bench_work

# ---- ours
VARNOTI_BENCH_SIZE="$size" "$bench" --benchmark_filter='BM_GradientFill/[01]/0/' --benchmark_min_time=0.5 \
  --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json" 2>/dev/null
read -r ours_linear ours_radial < <(python3 - "$work/ours.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
best = {}
for b in data["benchmarks"]:
    if b.get("run_type", "iteration") != "iteration":
        continue
    shape = b["name"].split("/")[1]
    best[shape] = min(best.get(shape, float("inf")), b["real_time"])
print("%.1f %.1f" % (best["0"], best["1"]))
PY
)

# ---- vips
k=$(python3 -c "import math; print('%.9f' % (255 * math.sqrt(2) / (max($W, $H) / 2)))")
vips_linear() {
  vips grey "$work/g.v" "$W" "$H"
  vips linear --uchar "$work/g.v" "$work/lin.v" " -255 0 255" "255 0 0"
}
vips_radial() {
  vips xyz "$work/xy.v" "$W" "$H"
  vips linear "$work/xy.v" "$work/c.v" "1 1" " -$((W / 2)) -$((H / 2))"
  vips multiply "$work/c.v" "$work/c.v" "$work/sq.v"
  vips bandmean "$work/sq.v" "$work/m.v"
  vips math2_const "$work/m.v" "$work/r.v" pow 0.5
  vips linear --uchar "$work/r.v" "$work/rad.v" " -$k 0 $k" "255 0 0"
}
vips_plain() { vips black "$work/b.v" "$W" "$H" --bands 3; }

line() { # operation peer ours_ms their_ms base_ms
  python3 - "$size" "$@" <<'PY'
import sys
size, op, peer, ours, theirs, base = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
net = max(theirs - base, 1.0)
print("%-7s gradient %s  ours %7.1f ms  %-26s %7.1f ms (%.0f - %.0f)  ratio=%.2f"
      % (op, size, ours, peer, net, theirs, base, ours / net))
PY
}

v_base=$(best vips_plain)
v_lin=$(best vips_linear)
v_rad=$(best vips_radial)
line linear "vips grey+linear" "$ours_linear" "$v_lin" "$v_base"
line radial "vips xyz+..+pow+linear" "$ours_radial" "$v_rad" "$v_base"

# ---- ImageMagick
if [ "$have_magick" = 1 ]; then
  m_base=$(best convert -size "$size" xc:red null:)
  m_lin=$(best convert -size "$size" gradient:red-blue null:)
  m_rad=$(best convert -size "$size" radial-gradient:red-blue null:)
  line linear "magick gradient:" "$ours_linear" "$m_lin" "$m_base"
  line radial "magick radial-gradient:" "$ours_radial" "$m_rad" "$m_base"
else
  echo "ImageMagick not installed: no gradient: lines"
fi
