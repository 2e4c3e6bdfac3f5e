#!/usr/bin/env bash
# Gallery thumbnails side by side with vipsthumbnail: N generated JPEG
# pictures (BENCH_N, default 60; BENCH_SIZE, default 2400x1600) turned into
# thumbnails of at most 128 pixels a side.
#   ours   - bench_gallery --thumbs: the scaled decode and the PNG written
#            into the shared thumbnail cache, on the gallery's worker count
#   theirs - vipsthumbnail -s 128 writing PNG files, same pictures
# Both run on the same cores (taskset on the CPUs this script may use); the
# cache is emptied before each of our runs. The best of RUNS runs is kept.
# A second line gives the time until the first screen of thumbnails (24)
# arrives through the gallery's workers. Peer: Debian package libvips-tools.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
bench_require vipsthumbnail libvips-tools
size="${BENCH_SIZE:-2400x1600}"
n="${BENCH_N:-60}"
bench_build bench_gallery
bench_work
cpus=$(taskset -pc $$ | sed 's/.*: //')
VARNOTI_BENCH_SIZE="$size" "$bench" --write-pictures "$work/pics" "$n"

ours_run() {
    rm -rf "$work/cache"
    XDG_CACHE_HOME="$work/cache" taskset -c "$cpus" "$bench" --thumbs "$work/pics" 128 >/dev/null
}
vips_run() {
    rm -rf "$work/vt" && mkdir -p "$work/vt"
    taskset -c "$cpus" vipsthumbnail -s 128 -o "$work/vt/%s.png" "$work"/pics/*.jpg
}
ours=$(best ours_run)
theirs=$(best vips_run)
first=$( (rm -rf "$work/cache"; XDG_CACHE_HOME="$work/cache" taskset -c "$cpus" "$bench" --first-screen "$work/pics" 24) )
python3 - "$n" "$size" "$ours" "$theirs" "$first" <<'PY'
import sys
n, size, ours, theirs, first = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
print("first screen (24 thumbnails, cold cache)  %s ms" % first)
print("thumbnails %s x %s 128px  ours %8.1f ms  vipsthumbnail %8.1f ms  ratio=%.2f" % (n, size, ours, theirs, ours / max(theirs, 1.0)))
PY
