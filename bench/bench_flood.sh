#!/usr/bin/env bash
# Flood fill side by side: ours against libvips `draw_flood` and, when it is
# installed, ImageMagick `-floodfill`, on the same generated 24-megapixel
# drawing (white ground, black shapes; the fill from (0, 0) reaches most of
# it). BENCH_SIZE=WxH changes the size, RUNS the repetitions (best is kept).
#
# What is timed (wall clock):
#   ours    - FloodRegion + PaintMask in-process (bench/bench_flood, Release
#             build, BM_FloodFill/0): the region found and painted; best of
#             RUNS repetitions.
#   vips    - `vips draw_flood pic.v INK 0 0 --equal` (paints the file in
#             place) minus the same command started at (20, 20), where the
#             region is one pixel: what is left is the fill itself.
#   magick  - `convert pic.mpc -fill INK -fuzz 0 -floodfill +0+0 white out.mpc`
#             minus the same at +20+20 (a one-pixel region).
# Tolerance 0 everywhere: exact colour matches. Each line ends in
# ratio = ours / theirs (below 1: we are faster).
# The peers are Debian packages libvips-tools and imagemagick
# (scripts/setup.sh installs them).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require vips libvips-tools
bench_build bench_flood
bench_work
bench_picture

# vips paints pic.v in place; the ink alternates so that every run fills a
# region of the same shape (white -> red -> white ...).
vips_ink=0
vips_fill() { # x y
  local ink="255 0 0"
  [ $((vips_ink % 2)) = 1 ] && ink="255 255 255"
  vips_ink=$((vips_ink + 1))
  vips draw_flood "$work/pic.v" "$ink" "$1" "$2" --equal
}
vips_best() { # x y: best of twice $runs, alternating inks, ending on white
  runs=$((runs * 2)) best vips_fill "$@"
}

# Best of $runs repetitions, as for the peers.
VARNOTI_BENCH_SIZE="$size" "$bench" --benchmark_filter='BM_FloodFill/0/' --benchmark_min_time=0.5 \
  --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json" 2>/dev/null
ours=$(python3 - "$work/ours.json" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
runs = [b for b in data["benchmarks"]
        if b["name"].startswith("BM_FloodFill/0") and b.get("run_type", "iteration") == "iteration"]
best = min(runs, key=lambda b: b["real_time"])
print("%.1f %.3f" % (best["real_time"], best["reached_share"]))
PY
)
read -r ours_ms share <<<"$ours"

line() { # peer their_ms
  python3 - "$size" "$share" "$ours_ms" "$1" "$2" <<'PY'
import sys
size, share, ours, peer, theirs = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], float(sys.argv[5])
theirs = max(theirs, 1.0)
print("flood fill %s (%.0f%% reached, tolerance 0)  ours %7.1f ms  %-22s %7.1f ms  ratio=%.2f"
      % (size, share * 100, ours, peer, theirs, ours / theirs))
PY
}

v_full=$(vips_best 0 0)
v_base=$(vips_best 20 20)
line "vips draw_flood" "$((v_full - v_base))"

if [ "$have_magick" = 1 ]; then
  m_full=$(best convert "$work/pic.mpc" -fill red -fuzz 0 -floodfill +0+0 white "$work/out.mpc")
  m_base=$(best convert "$work/pic.mpc" -fill red -fuzz 0 -floodfill +20+20 white "$work/out.mpc")
  line "magick -floodfill" "$((m_full - m_base))"
else
  echo "ImageMagick not installed: no -floodfill line"
fi
