#!/usr/bin/env bash
# The gallery window as a user meets it (offscreen platform):
#   1. a gallery of BENCH_N (default 2000) generated pictures of mixed sizes
#      (every 100th of 24 megapixels), cold thumbnail cache: time until the
#      first screen of thumbnails is shown (goal under 1 s);
#   2. a category of BENCH_CACHED (default 20000) pictures whose thumbnails
#      are cached: time until the window is scrollable over all of them and
#      its first screen shown (goal under 1 s);
#   3. the same category scrolled a page every 5 ms from its first screen to
#      the end and back, the released thumbnails coming back meanwhile;
#   and for each the longest time the event loop did not run, building the
#   window included (goal at most 50 ms). Each line prints the figures of
#   the best of RUNS runs (by first screen).
# BENCH_BIN: a bench_gallery_window already built (else a Release build).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/bench_lib.sh"
n="${BENCH_N:-2000}"
cached="${BENCH_CACHED:-20000}"
if [ -n "${BENCH_BIN:-}" ]; then bench="$BENCH_BIN"; else bench_build bench_gallery_window; fi
bench_work
export QT_QPA_PLATFORM=offscreen
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/share"
mkdir -p "$HOME"

# one_run DIR [--scroll]: the figures of one opening, on one line.
one_run() { "$bench" --open "$@" | awk '{ printf "%s=%s ", $1, $2 } END { print "" }'; }
# best_run DIR COLD [--scroll]: the run with the earliest first screen of
# RUNS runs; COLD empties the thumbnail cache before each.
best_run() {
    local best="" line first bfirst=""
    for _ in $(seq "$runs"); do
        [ "$2" = cold ] && rm -rf "$XDG_CACHE_HOME"
        line=$(one_run "$1" ${3:-})
        first=$(sed -n 's/.*first-screen-ms=\([-0-9]*\).*/\1/p' <<<"$line")
        if [ -z "$bfirst" ] || [ "$first" -lt "$bfirst" ]; then bfirst=$first; best=$line; fi
    done
    echo "$best"
}

export XDG_CACHE_HOME="$work/cache-mixed"
"$bench" --make "$work/mixed" "$n" mixed
echo "gallery of $n mixed pictures, cold cache: $(best_run "$work/mixed" cold)"

export XDG_CACHE_HOME="$work/cache-small"
"$bench" --make "$work/small" "$cached" small
echo "category of $cached cached pictures: $(best_run "$work/small" warm)"
echo "category of $cached cached pictures, scrolled: $(best_run "$work/small" warm --scroll)"
