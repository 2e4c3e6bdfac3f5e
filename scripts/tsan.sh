#!/usr/bin/env bash
# Builds the tests that run work on several threads with ThreadSanitizer (in
# build/tsan) and runs them: the parallel filters and deflate, saving
# (picture encoded beside the project), project reading (picture decoded
# beside the blocks), the PNG writer, shared bitmaps, batch jobs (text
# objects drawn on two jobs), decoding ahead, the open-files strip's
# thumbnail worker, the gallery's thumbnail workers and the capture engine,
# the window's long work (saving and effects on a worker, with progress),
# previews of effects, frames and transforms on a worker, the effect
# catalogue's thumbnails.
# Each test executable runs as one process (TSan's start-up is too slow for
# one process per test case).
#   scripts/tsan.sh             build and run everything listed below
#   scripts/tsan.sh MODULE...   only these modules (gfx effects document app capture gallery)
# Suppressions (scripts/tsan.supp) cover only Qt and glib internals. Tests
# that run other programs (QProcess: fork, then exec) are let through.
# Not part of CI: on a shared 2-core machine gfx_tests take about 3 minutes
# and effects_tests about 5 under TSan, after a full build of their modules.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VARNOTI_TSAN_BUILD_DIR:-$root/build/tsan}"
modules=(gfx effects document app capture gallery)
[ $# -gt 0 ] && modules=("$@")

# What runs per module: a gtest filter (the thread users of that module).
filter_for() {
  case "$1" in
    gfx) echo '*' ;;
    effects) echo '*' ;;
    document) echo '*Project*:*ImageDraw*:*DocumentFiles*:*Save*:*Parked*:*CanvasOps*:*Deflate*:*Batch*' ;;
    app) echo '*DecodeAhead*:*PreviewWorker*:*EffectCatalogue*:*FirstLook*:*WorkKept*:*CaptureCommand*:*OpenFile*:*BatchDialog*:*GalleryWindow*:*SaveOptions*:*WindowLongSave*:*WindowWorkerOperations*:*PostBox*' ;;
    capture) echo '*' ;;
    gallery) echo '*' ;;
  esac
}

# -O1 with line tables: readable reports, and a much shorter build than an
# optimised one with full debug information.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DVARNOTI_TSAN=ON >/dev/null
# The build runs generators built with TSan too (the Media catalogues).
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp halt_on_error=0 second_deadlock_stack=1 report_signal_unsafe=0 die_after_fork=0 ${TSAN_OPTIONS:-}"
cmake --build "$build" -j"${BUILD_JOBS:-2}" --target "${modules[@]/%/_tests}"

export QT_QPA_PLATFORM=offscreen
status=0
for m in "${modules[@]}"; do
  exe="$build/tests/$m/${m}_tests"
  log="$build/${m}.tsan.log"
  start=$(date +%s)
  if ! (cd "$build/tests/$m" && "$exe" --gtest_filter="$(filter_for "$m")" >"$log" 2>&1); then
    status=1
  fi
  races=$(grep -c "WARNING: ThreadSanitizer" "$log" || true)
  passed=$(grep -E "^\[  PASSED  \]" "$log" | head -1 || true)
  failed=$(grep -E "^\[  FAILED  \] [0-9]+ test" "$log" | head -1 || true)
  echo "$m: ${races} race report(s), $((  $(date +%s) - start )) s; ${passed} ${failed}"
  [ "$races" -gt 0 ] && status=1
done
exit $status
