#!/usr/bin/env bash
# Canvas operations side by side: ours against libvips and, when it is
# installed, ImageMagick, on the same generated 24-megapixel picture.
# BENCH_SIZE=WxH changes the size, RUNS the repetitions (best is kept).
# PAIRED=1 is for a busy machine: each vips command runs in turn with its
# baseline and the line gives the median of the differences, and ours the
# median of its repetitions (a best-of on each side of a subtraction lets
# one lucky baseline run swallow a short operation).
#
# What is timed (wall clock):
#   ours    - the document operation in-process (bench/bench_canvas, Release
#             build): picture replaced, display bitmap rebuilt and composed;
#             best of RUNS repetitions.
#   vips    - `vips <op> pic.v out.v ...` on the picture in vips' own format
#             minus `vips crop pic.v out.v 0 0 1 1` (start-up and file
#             costs that are not the operation).
#   magick  - `convert pic.mpc <op> out.mpc` minus `convert pic.mpc -crop
#             1x1+0+0 out.mpc` (the same idea).
#
# Like with like: vips is lazy - `vips <op>` builds a pipeline and computes
# it only while writing out.v, so a vips line counts the operation plus
# writing the whole result (in its own uncompressed format, to the page
# cache) and minus nothing else; reading pic.v is a memory map of a file in
# the page cache, as for the 1 x 1 crop that is subtracted. Ours counts the
# operation plus what the editor does before the user sees the result
# (picture replaced, display rebuilt and composed) and writes no file. The
# peers hold 3 bytes a pixel (RGB from the PPM), we hold 4 (ARGB), so every
# whole-picture pass of ours moves a third more memory than theirs.
#
# Operations: resize to 50 % and 150 % (vips resize, -resize), rotation by 7
# degrees (vips rotate, -rotate 7), a quarter turn (vips rot d90, -rotate
# 90), a crop to the middle quarter (vips crop, -crop) and a canvas extended
# by 100 pixels each side (vips embed, -extent); then, against ImageMagick
# only, a band frame of 20 pixels (-border 20) and a watermark of 240 x 80
# tiled over the picture (tile: then -composite). Each line ends in
# ratio = ours / theirs (below 1: we are faster).
# The peers are Debian packages libvips-tools and imagemagick.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require vips libvips-tools
bench_build bench_canvas
bench_work
bench_picture

# The watermark both sides tile: 240 x 80, translucent.
wm="$work/wm.png"
if [ "$have_magick" = 1 ]; then convert -size 240x80 'xc:rgba(32,32,140,0.5)' "$wm"; fi
VARNOTI_BENCH_WATERMARK="$wm" VARNOTI_BENCH_SIZE="$size" "$bench" --benchmark_min_time=0.2 --benchmark_repetitions="$runs" \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null
ours() { # benchmark name: best (PAIRED=1: median) real time in ms
  python3 - "$work/ours.json" "$1" "${PAIRED:-0}" <<'PY'
import json, statistics, sys
data = json.load(open(sys.argv[1]))
runs = [b["real_time"] for b in data["benchmarks"]
        if b["name"].split("/")[0] == sys.argv[2] and b.get("run_type", "iteration") == "iteration"]
print("%.1f" % (statistics.median(runs) if sys.argv[3] == "1" else min(runs)))
PY
}

# paired_net "BASELINE COMMAND" COMMAND...: the median over $runs pairs of
# COMMAND's wall time minus the baseline's, the two run in turn (ms).
paired_net() {
  local base="$1" s e a b diffs=()
  shift
  for _ in $(seq "$runs"); do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N); a=$(( (e - s) / 1000000 ))
    s=$(date +%s%N); $base >/dev/null 2>&1; e=$(date +%s%N); b=$(( (e - s) / 1000000 ))
    diffs+=($((a - b)))
  done
  printf '%s\n' "${diffs[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

line() { # operation ours_ms peer their_ms
  python3 - "$size" "$1" "$2" "$3" "$4" <<'PY'
import sys
size, op, ours, peer, theirs = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], float(sys.argv[5])
theirs = max(theirs, 1.0)
print("%-16s %s  ours %7.1f ms  %-20s %7.1f ms  ratio=%.2f" % (op, size, ours, peer, theirs, ours / theirs))
PY
}

v_base=$(best vips crop "$work/pic.v" "$work/out.v" 0 0 1 1)
m_base=0
[ "$have_magick" = 1 ] && m_base=$(best convert "$work/pic.mpc" -crop 1x1+0+0 "$work/out.mpc")

run() { # label benchmark "vips args" "magick args"
  local o v m
  o=$(ours "$2")
  if [ "${PAIRED:-0}" = 1 ]; then
    v=$(paired_net "vips crop $work/pic.v $work/base.v 0 0 1 1" vips $3)
    line "$1" "$o" "vips ${3%% *}" "$((v > 1 ? v : 1))"
  else
    v=$(best vips $3)
    line "$1" "$o" "vips ${3%% *}" "$((v > v_base ? v - v_base : 1))"
  fi
  if [ "$have_magick" = 1 ]; then
    m=$(best convert "$work/pic.mpc" $4 "$work/out.mpc")
    line "$1" "$o" "magick ${4%% *}" "$((m > m_base ? m - m_base : 1))"
  fi
}

in="$work/pic.v"; out="$work/out.v"
run "resize 50%"     BM_Resize50     "resize $in $out 0.5"                                   "-resize 50%"
run "resize 150%"    BM_Resize150    "resize $in $out 1.5"                                   "-resize 150%"
run "rotate 7"       BM_Rotate7      "rotate $in $out 7"                                     "-rotate 7"
run "quarter turn"   BM_QuarterTurn  "rot $in $out d90"                                      "-rotate 90"
run "crop"           BM_Crop         "crop $in $out $((W / 4)) $((H / 4)) $((W / 2)) $((H / 2))" "-crop $((W / 2))x$((H / 2))+$((W / 4))+$((H / 4))"
run "canvas +100"    BM_ExtendCanvas "embed $in $out 100 100 $((W + 200)) $((H + 200)) --extend background" "-gravity center -background white -extent $((W + 200))x$((H + 200))"

# Frames and watermark: the peer is ImageMagick alone (vips has no one-step
# equivalent).
run_magick() { # label benchmark "magick args"
  [ "$have_magick" = 1 ] || return 0
  local o m
  o=$(ours "$2")
  m=$(best convert "$work/pic.mpc" $3 "$work/out.mpc")
  line "$1" "$o" "magick ${3%% *}" "$((m > m_base ? m - m_base : 1))"
}
run_magick "band frame 20"  BM_BandFrame      "-bordercolor yellow -border 20"
run_magick "tiled watermark" BM_TiledWatermark "( -size ${W}x${H} tile:$wm ) -composite"
