#!/usr/bin/env bash
# Builds the editor (Release, no tests) for /usr and makes the Debian package
# with CPack. Prints the path of the .deb. Extra arguments go to cpack.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
build="${VARNOTI_PACKAGE_BUILD_DIR:-$root/build/package}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNOTI_TESTS=OFF -DVARNOTI_SANITIZE=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" --target varnoti
cd "$build"
cpack -G DEB "$@"
ls -1 "$build"/varnoti_*.deb
