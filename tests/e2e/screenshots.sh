#!/bin/bash
# Screenshots of the main window in each skin under Xvfb and openbox.
# Usage: screenshots.sh VARNOTI E2E_CHECK OUTDIR
set -u
VARNOTI=$1
CHECK=$2
OUT=$3
command -v import >/dev/null || { echo "import (ImageMagick) missing"; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
export E2E_SCREEN=${VARNOTI_SCREEN:-1366x860} ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT

# The window is in place and drawn: its size is the asked one, its client
# area is at the screen's top left in the widget map, and the picture shows
# where that map puts it.
window_sized() { [ "$(xdotool getwindowfocus getwindowgeometry --shell 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')" = "$1" ]; }
window_drawn() {
    awk -v w="$W" '$1 == "pnlClient" && $2 == 0 && $3 == 0 && $4 == w { f = 1 } END { exit !f }' "$WORK/map.txt" &&
        picture_shown
}

"$CHECK" make "$WORK/pic.png" 900 600 || fail "cannot make the picture"
W=${VARNOTI_WINDOW_W:-1366} H=${VARNOTI_WINDOW_H:-830}
for skin in Dawn Charm Laconic Cool; do
    export VARNOTI_DATA_DIR="$WORK/data-$skin" VARNOTI_SKIN=$skin
    start_editor "$VARNOTI" "$WORK/pic.png"
    wid=$(xdotool getwindowfocus)
    xdotool windowsize "$wid" "$W" "$H" windowmove "$wid" 0 0
    wait_until "a window of $W x $H" window_sized "WIDTH=$W HEIGHT=$H "
    wait_until "the window drawn at the top left" window_drawn
    import -window root "$OUT/window-$skin.png" || fail "cannot take the screenshot"
    stop_editor
    echo "$OUT/window-$skin.png"
done
