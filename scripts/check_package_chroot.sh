#!/usr/bin/env bash
# Installs a Varnoti .deb into a clean Debian 12 tree (debootstrap, minbase)
# with apt resolving its dependencies from the archive, checks what the
# package registered, then starts the editor from its desktop entry (and the
# full-screen capture action) as a fresh user under Xvfb, and takes a
# screenshot. Needs root and the Debian archive; leaves the tree for reuse.
# Usage: check_package_chroot.sh DEB [TREE [SHOT.png]]
set -euo pipefail
deb="$(readlink -f "$1")"
tree="${2:-/var/tmp/varnoti-bookworm}"
shot="${3:-$PWD/varnoti-chroot.png}"
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap, chroot, mount)" >&2; exit 1; }
for t in debootstrap Xvfb xdotool import; do
  command -v "$t" >/dev/null || { echo "$t missing (apt-get install debootstrap xvfb xdotool imagemagick)" >&2; exit 1; }
done
if [ ! -x "$tree/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$tree" http://deb.debian.org/debian
fi
cp /etc/resolv.conf "$tree/etc/resolv.conf"
mountpoint -q "$tree/proc" || mount -t proc proc "$tree/proc"
mkdir -p "$tree/tmp/.X11-unix"
mountpoint -q "$tree/tmp/.X11-unix" || mount --bind /tmp/.X11-unix "$tree/tmp/.X11-unix"
cleanup() {
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  umount "$tree/tmp/.X11-unix" 2>/dev/null || true
  umount "$tree/proc" 2>/dev/null || true
}
trap cleanup EXIT
in_tree() { chroot "$tree" "$@"; }
export DEBIAN_FRONTEND=noninteractive
in_tree apt-get update -qq
# The launcher the check uses (not a dependency of the package).
in_tree apt-get install -y -qq --no-install-recommends libglib2.0-bin >/dev/null
cp "$deb" "$tree/tmp/"
in_tree apt-get install -y "/tmp/$(basename "$deb")"
echo "--- installed: $(in_tree dpkg-query -W -f='${Package} ${Version} ${Status}' varnoti)"
in_tree dpkg -L varnoti | grep -E 'bin/|applications/|metainfo/|icons/|mime/packages/' 

# A fresh user with a picture and a project file beside it.
in_tree id tester >/dev/null 2>&1 || in_tree useradd -m tester
in_tree su tester -c 'varnoti --version'
echo "--- project file type: $(in_tree su tester -c 'echo project >~/p.png.vtda && gio info -a standard::content-type ~/p.png.vtda' | awk '/content-type/ {print $2}')"
echo "--- its default application: $(in_tree su tester -c 'gio mime application/x-varnoti-project' | head -1)"

# Xvfb on the host; its socket is bound into the tree.
for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || { dpy=$n; break; }; done
Xvfb ":$dpy" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$dpy" ] && break; sleep 0.1; done
cp "$(dirname "$deb")/"*.png "$tree/home/tester/" 2>/dev/null || true
in_tree su tester -c "cd ~ && DISPLAY=:$dpy QT_QPA_PLATFORM=xcb gio launch /usr/share/applications/com.quorval.varnoti.desktop" &
for _ in $(seq 300); do
  DISPLAY=":$dpy" xdotool search --onlyvisible --name 'Quorval Varnoti' >/dev/null 2>&1 && break
  sleep 0.2
done
win="$(DISPLAY=":$dpy" xdotool search --onlyvisible --name 'Quorval Varnoti' | head -1)"
[ -n "$win" ] || { echo "no editor window appeared" >&2; exit 1; }
echo "--- window from the desktop entry: $(DISPLAY=":$dpy" xdotool getwindowname "$win")"
sleep 2 # let it paint for the screenshot only; the checks above waited on state
DISPLAY=":$dpy" import -window root "$shot"
echo "--- screenshot: $shot"
# The full-screen capture action hands its picture to the running editor.
action="$(sed -n '/^\[Desktop Action capture-full\]/,/^\[/ s/^Exec=//p' "$tree/usr/share/applications/com.quorval.varnoti.desktop")"
echo "--- action: $action"
in_tree su tester -c "cd ~ && DISPLAY=:$dpy QT_QPA_PLATFORM=xcb $action" && echo "--- capture action: exit 0"
pid="$(DISPLAY=":$dpy" xdotool getwindowpid "$win" 2>/dev/null || true)"
[ -n "$pid" ] && kill "$pid" 2>/dev/null || true
