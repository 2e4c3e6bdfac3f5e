#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: asks apt only when a package is missing. Uses sudo when not root.
set -euo pipefail

packages=(
  # toolchain and build
  build-essential cmake ninja-build pkg-config git ccache
  # Qt 6 and image codecs
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins breeze-icon-theme
  libgl-dev libxkbcommon-dev
  # engine libraries
  libcrypto++-dev zlib1g-dev libgif-dev libjpeg-dev
  # X11 integration: key grabs, screen copy, cursor image
  libxcb1-dev libxcb-keysyms1-dev libxcb-xfixes0-dev libx11-xcb-dev libxcb-randr0-dev libxcb-shm0-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts for the offscreen platform and Chinese text
  fonts-dejavu-core fonts-wqy-microhei fontconfig
  # end-to-end runs in a real window
  xvfb xauth openbox xdotool x11-utils xclip gdb
  # a small XEmbed tray host for the tray icon's end-to-end run
  trayer
  # a private session bus for the desktop-portal tests
  dbus-daemon
  # checkers of the desktop entry, the metainfo and the MIME type; the package tools
  desktop-file-utils appstream libxml2-utils dpkg-dev fakeroot
  # independent checkers and peer tools for the benchmarks
  imagemagick libvips-tools pngcheck jpeginfo giflib-tools libjpeg-turbo-progs
  # printed PDF files turned back into pictures
  poppler-utils
  # a private print scheduler for the test that prints through a real queue
  cups-daemon cups-client
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing and sudo is not available; as root run:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
