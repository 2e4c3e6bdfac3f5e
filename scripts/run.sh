#!/usr/bin/env bash
# Installs what is missing, builds the editor (Release) and starts it.
# Arguments are passed to the editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF
cmake --build "$build" --target varnoti
exec "$build/src/app/varnoti" "$@"
