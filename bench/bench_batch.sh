#!/usr/bin/env bash
# Batch processing side by side with ImageMagick's mogrify on a folder of
# generated 12-megapixel JPEGs (4000x3000, noisy gradients). BENCH_FILES sets
# the number of pictures (default 20), RUNS the repetitions (best kept).
#
# The work (the closest chains we found):
#   ours   - varnoti --batch with a 2000x1500 recipe picture, a 240 x 80
#            translucent watermark tiled with gaps of 50 pixels (--watermark)
#            and two recorded actions (--actions): a colour adjustment
#            (brightness 20, contrast 10, saturation 30) and a yellow band
#            frame of 20 pixels. Per file:
#            stretch to 1980x1480 (the recipe less the frame's margin),
#            adjust, frame (2020x1520), stretch to 2000x1500, watermark,
#            written as JPEG quality 90; --jobs 1 and --jobs 2.
#   peer   - mogrify doing the same steps: -resize 1980x1480!
#            -brightness-contrast 20x10 -modulate 100,130 -border 20
#            -resize 2000x1500!, the watermark tile (with its gaps) drawn
#            over the whole picture, -quality 90, into another folder
#            (ImageMagick runs its OpenMP threads, i.e. both cores, in one
#            process).
# One line per operation and peer, ending in ratio = ours / theirs (below 1:
# we are faster), then the cores kept busy and the peak memory (maximum
# resident set size from /usr/bin/time -v) of each run, and per job for ours.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require mogrify imagemagick
bench_require /usr/bin/time time
files="${BENCH_FILES:-20}"

# A Release build of the program itself (VARNOTI_BIN names one built
# already).
if [ -n "${VARNOTI_BIN:-}" ]; then
  varnoti="$VARNOTI_BIN"
else
  build="$root/build/bench-batch"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF >/dev/null
  cmake --build "$build" --target varnoti -j2 >/dev/null
  varnoti="$build/src/app/varnoti"
fi

bench_work
mkdir -p "$work/in"
convert -size 4000x3000 gradient:'#203060-#e0b070' -attenuate 0.4 +noise Uniform -quality 92 "$work/in/p0.jpg"
for i in $(seq 1 $((files - 1))); do cp "$work/in/p0.jpg" "$work/in/p$i.jpg"; done
convert -size 240x80 'xc:rgba(32,32,140,0.5)' "$work/wm.png"
convert "$work/wm.png" -background none -extent 290x130 "$work/wmtile.png"
convert -size 2000x1500 xc:white "$work/recipe.png"
printf '%s\n' ",4,11,20,10,0,30,0,0,0,0,0,,,1" ",2,1,20,65535,0,,,,,,,,,2" >"$work/adjust.txt"
wm=(--watermark "$work/wm.png" --watermark-at tiled --watermark-opacity 255)
chain=(-resize '1980x1480!' -brightness-contrast 20x10 -modulate 100,130 -bordercolor yellow -border 20
       -resize '2000x1500!' -tile "$work/wmtile.png" -draw "rectangle 0,0 1999,1499" -quality 90)

ours() { # jobs
  rm -rf "$work/o$1"
  "$varnoti" --batch "$work/recipe.png" --actions "$work/adjust.txt" "${wm[@]}" --in "$work/in" --out "$work/o$1" \
    --format jpg --quality 9 --jobs "$1"
}
theirs() {
  rm -rf "$work/m"
  mkdir -p "$work/m"
  mogrify -path "$work/m" "${chain[@]}" "$work/in"/*.jpg
}
peak() { # command... -> peak resident set in MB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {printf "%.0f", $2 / 1024}'
}

t1=$(best ours 1)
t2=$(best ours 2)
tm=$(best theirs)
line() { # label ours_ms peer theirs_ms
  python3 - "$files" "$@" <<'PY'
import sys
n, label, ours, peer, theirs = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4], max(float(sys.argv[5]), 1.0)
print("%-34s %s x 12 MP  ours %8.0f ms  %-22s %8.0f ms  ratio=%.2f" % (label, n, ours, peer, theirs, ours / theirs))
PY
}
line "size+colour+frame+wm, --jobs 1" "$t1" "mogrify" "$tm"
line "size+colour+frame+wm, --jobs 2" "$t2" "mogrify" "$tm"
line "size+colour+frame+wm, --jobs 2" "$t2" "ours --jobs 1" "$t1"
# Cores busy on average, (user + system) / wall: --jobs N should keep N.
cores() { # jobs
  /usr/bin/time -f "%e %U %S" "$varnoti" --batch "$work/recipe.png" --actions "$work/adjust.txt" "${wm[@]}" --in "$work/in" \
    --out "$work/c$1" --format jpg --quality 9 --jobs "$1" 2>&1 >/dev/null | tail -1 |
    awk '{ printf "%.2f", ($2 + $3) / ($1 > 0 ? $1 : 1) }'
}
echo "cores busy: ours --jobs 1 $(cores 1), --jobs 2 $(cores 2)"
m1=$(peak "$varnoti" --batch "$work/recipe.png" --actions "$work/adjust.txt" "${wm[@]}" --in "$work/in" --out "$work/p1" --jobs 1)
m2=$(peak "$varnoti" --batch "$work/recipe.png" --actions "$work/adjust.txt" "${wm[@]}" --in "$work/in" --out "$work/p2" --jobs 2)
mm=$(peak mogrify -path "$work/m" "${chain[@]}" "$work/in"/p0.jpg)
echo "peak memory: ours --jobs 1 ${m1} MB, --jobs 2 ${m2} MB (about $(( (m2 - m1) )) MB per extra job); mogrify ${mm} MB"
