#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, or those named.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_BENCH=ON >/dev/null
cmake --build "$build"
if [ $# -gt 0 ]; then
  for b in "$@"; do "$build/bench/$b"; done
else
  for b in "$build"/bench/bench_*; do [ -x "$b" ] && "$b"; done
fi
