#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs them.
#
#   scripts/fuzz.sh                 every target, 60 seconds each
#   scripts/fuzz.sh TARGET [SECONDS] one target (table_file, bmp, ...)
#   scripts/fuzz.sh --list          the targets
#   scripts/fuzz.sh --build-only [TARGET]
#   scripts/fuzz.sh --report        executions, coverage and faults of the last runs
#
# Corpora live in build/fuzz/corpus/<target> and start from the seeds the
# target writes with the editor's own code plus the shared test pictures.
# Crashes land in build/fuzz/crashes/<target>; a fixed one is kept as a
# regression file under tests/fuzz-regressions/<target>/, which the normal
# test build replays (fuzz_regressions_tests). The log of a run is
# build/fuzz/logs/<target>.log. FUZZ_JOBS (default 1) is passed to -jobs and
# -workers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNOTI_FUZZ_BUILD_DIR:-$root/build/fuzz}"
testdata="$root/../shared/testdata"
jobs="${FUZZ_JOBS:-1}"

targets=(table_file stream_envelope string_envelope bmp image_decoders media_catalog
         region_string object_rows project_file clipboard_objects)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "${1:-}" = "--report" ]; then
  # One line per run in logs/<target>.runs: seconds, executions, cov, ft, faults.
  printf '%-18s %8s %12s %8s %8s %7s\n' target seconds executions cov ft faults
  for t in "${targets[@]}"; do
    runs="$build/logs/$t.runs"
    [ -f "$runs" ] || continue
    awk -v t="$t" '{s+=$1; e+=$2; if ($3>c) c=$3; if ($4>f) f=$4; x+=$5}
         END {printf "%-18s %8d %12d %8d %8d %7d\n", t, s, e, c, f, x}' "$runs"
  done
  exit 0
fi
build_only=0
if [ "${1:-}" = "--build-only" ]; then
  build_only=1
  shift
fi

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is needed for fuzzing: run scripts/setup.sh" >&2
  exit 1
fi

selected=("${targets[@]}")
seconds=60
if [ $# -ge 1 ]; then
  selected=("$1")
  seconds="${2:-60}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  # -O1 with line tables only: what fuzzing needs, and compiled several
  # times faster than an optimised build with full debug information.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DVARNOTI_FUZZ=ON -DVARNOTI_TESTS=OFF
fi
# VARNOTI_FUZZ_NO_BUILD=1 runs what is built (while another build of the
# same folder is busy with the other targets).
if [ "${VARNOTI_FUZZ_NO_BUILD:-0}" != 1 ]; then
  cmake --build "$build" -j"${BUILD_JOBS:-2}" --target "${selected[@]/#/fuzz_}"
fi
[ $build_only -eq 1 ] && exit 0

# Inputs from the shared test pictures that fit a target.
shared_seeds() {
  case "$1" in
    bmp) find "$testdata/bmpsuite" -name '*.bmp' 2>/dev/null ;;
    image_decoders) find "$testdata/pngsuite" -name '*.png' 2>/dev/null
                    find "$testdata/bmpsuite/good" -name '*.bmp' 2>/dev/null | head -20 ;;
  esac
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=2048}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${selected[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  mkdir -p "$corpus" "$crashes" "$build/logs"
  VARNOTI_FUZZ_SEEDS="$corpus" "$exe" >/dev/null 2>&1 || true
  while IFS= read -r f; do
    [ -n "$f" ] && cp -n "$f" "$corpus/shared_$(basename "$(dirname "$f")")_$(basename "$f")"
  done < <(shared_seeds "$t")
  # Earlier finds are part of the corpus, so a run starts where they were.
  if [ -d "$root/tests/fuzz-regressions/$t" ]; then
    cp -n "$root/tests/fuzz-regressions/$t"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $t: $seconds s"
  # With -jobs the fuzzing runs in a child whose output goes to fuzz-<n>.log
  # in the working folder.
  work="$build/logs/$t"
  rm -rf "$work"
  mkdir -p "$work"
  if ! (cd "$work" && "$exe" "$corpus" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
          -max_len=65536 -jobs="$jobs" -workers="$jobs" -artifact_prefix="$crashes/" -print_final_stats=1 \
          > "$work/main.log" 2>&1); then
    status=1
  fi
  cat "$work"/fuzz-*.log > "$build/logs/$t.log" 2>/dev/null || cp "$work/main.log" "$build/logs/$t.log"
  if grep -qE "^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written" "$build/logs/$t.log"; then
    status=1
    echo "   $t found a fault: see $build/logs/$t.log and $crashes" >&2
  fi
  last=$(grep -E "^#[0-9]+" "$build/logs/$t.log" | tail -1 || true)
  execs=$(grep -E "^stat::number_of_executed_units" "$build/logs/$t.log" | awk '{s+=$2} END {print s+0}')
  cov=$(echo "$last" | grep -oE "cov: [0-9]+" | awk '{print $2}')
  ft=$(echo "$last" | grep -oE "ft: [0-9]+" | awk '{print $2}')
  faults=$(grep -c "Test unit written to" "$build/logs/$t.log" || true)
  echo "$seconds ${execs:-0} ${cov:-0} ${ft:-0} ${faults:-0}" >> "$build/logs/$t.runs"
  echo "   executions ${execs:-0}, cov ${cov:-0}, ft ${ft:-0}, faults ${faults:-0}"
done
exit $status
