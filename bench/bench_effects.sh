#!/usr/bin/env bash
# Dialog effects side by side with the closest command of ImageMagick or
# libvips, on the same generated 24-megapixel picture (smooth gradients with
# fine texture). BENCH_SIZE=WxH changes the size, RUNS the repetitions (the
# best is kept).
#
# What is timed (wall clock):
#   ours   - the effect applied in-process to the picture (bench/bench_effects,
#            Release build): best of RUNS repetitions.
#   peer   - the command on the picture in its own fast format (.mpc for
#            ImageMagick, .v for vips) minus the same command without the
#            operation (a plain copy), so reading and writing cancel out.
# Pairs (ours : theirs):
#   vignette          Glow 80/70            : convert -vignette 0x80
#   old photo         OldPhoto 60/40        : convert -sepia-tone 80%
#   add noise         AddNoise 30           : convert +noise Uniform
#   blur              Blur 3                : convert -blur 0x3
#   sharpen           Sharpen 1             : convert -sharpen 0x1
#   hue/saturation    ImageAdjust hue 36, saturation 50 : convert -modulate 100,150,120
#   brightness/contr. ImageAdjust 20, 64    : vips linear 1.25 -12 (8-bit result, like ours)
#   soften            Soften 3 (9 x 9 mean) : vips conv with a 9 x 9 mean matrix
#   tone layer        overlay colour layer  : vips composite2 ... overlay (a flat
#                                             colour picture at alpha 128)
# Each line ends in ratio = ours / theirs (below 1: we are faster). The
# effects differ in detail from their peers; the figures compare the work of
# one pass each. Peers: Debian packages imagemagick and libvips-tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require convert imagemagick
bench_build bench_effects
bench_work
bench_picture

VARNOTI_BENCH_SIZE="$size" "$bench" --benchmark_filter='BM_(Vignette|OldPhoto|AddNoise|Blur|Sharpen|HueSaturation|BrightnessContrast|Soften|ToneLayer)$' \
  --benchmark_repetitions="$runs" --benchmark_format=json >"$work/ours.json" 2>/dev/null
ours() { # benchmark name -> best ms
  python3 - "$work/ours.json" "$1" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
runs = [b for b in data["benchmarks"] if b["run_name"] == sys.argv[2] and b.get("run_type", "iteration") == "iteration"]
print("%.1f" % min(b["real_time"] for b in runs))
PY
}

m_base=0
[ "$have_magick" = 1 ] && m_base=$(best convert "$work/pic.mpc" "$work/out.mpc")
line() { # label ours_ms peer theirs_ms
  python3 - "$size" "$@" <<'PY'
import sys
size, label, ours, peer, theirs = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], float(sys.argv[5])
theirs = max(theirs, 1.0)
print("%-20s %s  ours %8.1f ms  %-26s %8.1f ms  ratio=%.2f" % (label, size, ours, peer, theirs, ours / theirs))
PY
}
magick() { # label bench-name peer-label convert-args...
  local label=$1 name=$2 peer=$3
  shift 3
  local t
  if [ "$have_magick" != 1 ]; then echo "$label: no ImageMagick line"; return; fi
  t=$(best convert "$work/pic.mpc" "$@" "$work/out.mpc")
  line "$label" "$(ours "$name")" "$peer" "$((t - m_base))"
}

magick "vignette" BM_Vignette "convert -vignette" -vignette 0x80
magick "old photo" BM_OldPhoto "convert -sepia-tone" -sepia-tone 80%
magick "add noise" BM_AddNoise "convert +noise" +noise Uniform
magick "blur" BM_Blur "convert -blur" -blur 0x3
magick "sharpen" BM_Sharpen "convert -sharpen" -sharpen 0x1
magick "hue/saturation" BM_HueSaturation "convert -modulate" -modulate 100,150,120
if [ "$have_vips" = 1 ]; then
  v_base=$(best vips copy "$work/pic.v" "$work/out.v")
  # (after "--": the negative offset is an argument, not an option)
  v=$(best vips linear --uchar -- "$work/pic.v" "$work/out.v" 1.25 -12)
  line "brightness/contrast" "$(ours BM_BrightnessContrast)" "vips linear" "$((v - v_base))"
  python3 - "$work/mean.mat" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("9 9 81 0\n")
    for _ in range(9):
        f.write(" ".join(["1"] * 9) + "\n")
PY
  v=$(best vips conv "$work/pic.v" "$work/out.v" "$work/mean.mat" --precision integer)
  line "soften" "$(ours BM_Soften)" "vips conv 9x9 mean" "$((v - v_base))"
  vips black "$work/flat.v" "$W" "$H" --bands 4
  vips linear "$work/flat.v" "$work/tone0.v" "0 0 0 0" "48 120 200 128" --uchar
  vips copy "$work/tone0.v" "$work/tone.v" --interpretation srgb # composite2 needs a colour space
  vips bandjoin_const "$work/pic.v" "$work/pic4.v" 255
  v4_base=$(best vips copy "$work/pic4.v" "$work/out.v")
  v=$(best vips composite2 "$work/pic4.v" "$work/tone.v" "$work/out.v" overlay)
  line "tone layer" "$(ours BM_ToneLayer)" "vips composite2 overlay" "$((v - v4_base))"
else
  echo "libvips not installed: no brightness/contrast line"
fi
