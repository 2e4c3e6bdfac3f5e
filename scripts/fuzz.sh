#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz) and runs them.
#
#   scripts/fuzz.sh                 every target, 60 seconds each
#   scripts/fuzz.sh TARGET [SECONDS] one target (table_file, bmp, ...)
#   scripts/fuzz.sh --list          the targets
#   scripts/fuzz.sh --build-only [TARGET]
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
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNOTI_FUZZ=ON -DVARNOTI_TESTS=OFF
fi
cmake --build "$build" -j"${BUILD_JOBS:-2}" --target "${selected[@]/#/fuzz_}"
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
  grep -E "^(#[0-9]+|stat::)" "$build/logs/$t.log" | tail -3 || true
done
exit $status
