# Shared steps of the side-by-side scripts that time one of our Google
# Benchmark programs against libvips and ImageMagick commands. Source it
# from a script in bench/; it sets root, size (BENCH_SIZE, default
# 6000x4000), W, H, runs (RUNS, default 3), have_vips and have_magick.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
size="${BENCH_SIZE:-6000x4000}"
runs="${RUNS:-3}"
W="${size%x*}"
H="${size#*x}"
have_vips=0
command -v vips >/dev/null && have_vips=1
have_magick=0
# BENCH_SKIP_MAGICK=1 leaves ImageMagick's lines out (some take minutes).
[ "${BENCH_SKIP_MAGICK:-0}" = 1 ] || { command -v convert >/dev/null && have_magick=1; }

# bench_require TOOL PACKAGE: ends the script when TOOL is missing.
bench_require() {
  command -v "$1" >/dev/null || { echo "$1 not found (install $2: bash scripts/setup.sh)"; exit 1; }
}

# bench_build TARGET: a Release build of the benchmark program TARGET in
# build/bench-NAME (or in BENCH_BUILD_DIR, one build for every script);
# sets bench to its path.
bench_build() {
  local build="${BENCH_BUILD_DIR:-$root/build/bench-${1#bench_}}"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_BENCH=ON >/dev/null
  cmake --build "$build" --target "$1" -j2 >/dev/null
  bench="$build/bench/$1"
}

# bench_work: a scratch folder, work, removed when the script ends.
bench_work() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
}

# bench_picture: the benchmark program's picture of the chosen size as
# work/pic.ppm, and in each installed peer's own format (pic.v, pic.mpc).
bench_picture() {
  VARNOTI_BENCH_SIZE="$size" "$bench" --write-picture "$work/pic.ppm"
  if [ "$have_vips" = 1 ]; then vips copy "$work/pic.ppm" "$work/pic.v"; fi
  if [ "$have_magick" = 1 ]; then convert "$work/pic.ppm" "$work/pic.mpc"; fi
}

# best COMMAND...: the best wall time in ms of COMMAND (a program or a
# shell function) over $runs runs.
best() {
  local b="" s e ms
  for _ in $(seq "$runs"); do
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    ms=$(( (e - s) / 1000000 ))
    if [ -z "$b" ] || [ "$ms" -lt "$b" ]; then b=$ms; fi
  done
  echo "$b"
}

# bench_private_home: a scratch folder WORK as the programs' home, settings,
# data and runtime folders (so nothing of the user's is read or changed).
# Processes listed in PIDS are ended and WORK is removed when the script ends.
bench_private_home() {
  WORK="$(mktemp -d)"
  mkdir -p "$WORK/run"
  chmod 700 "$WORK/run"
  export HOME="$WORK" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/share" XDG_CONFIG_HOME="$WORK/config"
  export XDG_CACHE_HOME="$WORK/cache" VARNOTI_DATA_DIR="$WORK/data" ASAN_OPTIONS=detect_leaks=0
  PIDS=()
  trap bench_private_cleanup EXIT
}
bench_private_cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
