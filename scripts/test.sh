#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own directory, and runs every test.
# Extra arguments go to ctest (for example -R tables).
# With --tsan as first argument it runs scripts/tsan.sh instead (the
# threaded tests under ThreadSanitizer, build/tsan; not part of CI).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ "${1:-}" = "--tsan" ]; then
  shift
  exec bash "$root/scripts/tsan.sh" "$@"
fi
bash "$root/scripts/setup.sh"
build="${VARNOTI_TEST_BUILD_DIR:-$root/build/test}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOTI_SANITIZE=ON
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
