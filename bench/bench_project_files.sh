#!/usr/bin/env bash
# Project files on a 24-megapixel JPEG with 20 objects, each operation as a
# ratio to the closest outside tool on the same files in the same run:
#   open (probe + project)       / djpeg of the picture
#   open, picture decoded first  / djpeg (the caller decodes before the document)
#   picture as PNG               / ImageMagick convert to PNG
#   picture as JPEG              / vips copy to JPEG (Q 90)
#   project file                 / gzip -9 of the background's BMP bytes
#   Save (PNG + project), every layer compressed / convert to PNG (goal <= 1)
#   Save with the background unchanged since it was opened or saved (its
#   compressed block remembered)  / convert
# Ratios below 1 mean we are faster. Usage: bench_project_files.sh [build dir]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/bench}"
if [ ! -x "$build/bench/bench_project_files" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_BENCH=ON >/dev/null
  cmake --build "$build" --target bench_project_files -j2
fi
export VARNOTI_BENCH_DIR="${VARNOTI_BENCH_DIR:-/tmp/varnoti_bench_project}"
dir="$VARNOTI_BENCH_DIR"
json="$dir/ours.json"
mkdir -p "$dir"
"$build/bench/bench_project_files" --benchmark_format=json >"$json"

# Wall time of a command in milliseconds, best of two.
ms() {
  local best=""
  for _ in 1 2; do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    t1=$(date +%s%N)
    local d=$(( (t1 - t0) / 1000000 ))
    if [ -z "$best" ] || [ "$d" -lt "$best" ]; then best=$d; fi
  done
  echo "$best"
}
have() { command -v "$1" >/dev/null 2>&1; }

peer_open=$(have djpeg && ms djpeg -outfile "$dir/peer.ppm" "$dir/doc.jpg" || echo "")
peer_png=$(have convert && ms convert "$dir/doc.jpg" "$dir/peer.png" || echo "")
peer_jpg=$(have vips && ms vips copy "$dir/doc.jpg" "$dir/peer.jpg[Q=90]" || echo "")
peer_gz=$(have gzip && ms sh -c "gzip -9 -c '$dir/layer.bmp' > '$dir/peer.gz'" || echo "")

python3 - "$json" "$peer_open" "$peer_png" "$peer_jpg" "$peer_gz" <<'PY'
import json, re, sys
data = json.load(open(sys.argv[1]))
peers = {"open": sys.argv[2], "png": sys.argv[3], "jpg": sys.argv[4], "gz": sys.argv[5]}
rows = [
    ("open picture + project", "BM_OpenWithProject", "djpeg", "open"),
    ("open, decoding first", "BM_OpenDecodingFirst", "djpeg", "open"),
    ("picture as PNG", "BM_WritePicture/png", "convert to PNG", "png"),
    ("picture as JPEG", "BM_WritePicture/jpeg", "vips copy JPEG", "jpg"),
    ("project file", "BM_WriteProject", "gzip -9 of the BMP", "gz"),
    ("Save: PNG + project", "BM_SavePngAndProject", "convert to PNG", "png"),
    ("Save, bg as opened", "BM_SaveAgainPngAndProject", "convert to PNG", "png"),
]
ours = {re.sub(r"/iterations:.*$", "", b["name"]): b["real_time"] for b in data["benchmarks"]}
print(f"{'operation':26} {'ours ms':>9} {'peer':20} {'peer ms':>9} {'ratio':>7}")
for label, key, peer, pk in rows:
    o = ours.get(key)
    p = peers[pk]
    if o is None:
        continue
    if not p:
        print(f"{label:26} {o:9.0f} {peer:20} {'missing':>9}")
        continue
    print(f"{label:26} {o:9.0f} {peer:20} {float(p):9.0f} {o / max(float(p), 1):7.2f}")
PY
