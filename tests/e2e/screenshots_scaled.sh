#!/bin/bash
# Screenshots of the main window on a 1920 x 1080 screen at Qt scale factors
# 1 and 2 (or those named in VARNOTI_SCALES), under Xvfb and openbox, with
# the window as the program sizes it itself.
# Usage: screenshots_scaled.sh VARNOTI OUTDIR
set -u
VARNOTI=$1
OUT=$2
CHECK=true
command -v import >/dev/null || { echo "import (ImageMagick) missing"; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
export E2E_SCREEN=1920x1080 ASAN_OPTIONS=detect_leaks=0
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
trap 'e2e_cleanup; rm -rf "$WORK"' EXIT

editor_window() { xdotool search --onlyvisible --pid "$EDITOR" 2>/dev/null | head -1; }
# The window is mapped and has painted the picture's file name into its map.
window_up() { [ -n "$(editor_window)" ] && map_has "file $WORK/pic.png"; }
# Two screenshots in a row that are the same: nothing is still being drawn.
settled() {
    import -window root "$WORK/a.png" 2>/dev/null && import -window root "$WORK/b.png" 2>/dev/null &&
        cmp -s <(convert "$WORK/a.png" rgba:-) <(convert "$WORK/b.png" rgba:-)
}

# A picture with fine detail: one-pixel stripes show blurring at once.
convert -size 300x200 pattern:verticalsaw -fill '#3070c0' -draw 'rectangle 100,50 200,150' \
        -fill none -stroke '#c03020' -draw 'line 0,199 299,0' "$WORK/pic.png" || fail "cannot make the picture"
for scale in ${VARNOTI_SCALES:-1 2}; do
    export VARNOTI_DATA_DIR="$WORK/data-$scale" QT_SCALE_FACTOR=$scale
    rm -f "$WORK/map.txt"
    "$VARNOTI" "$WORK/pic.png" >>"$WORK/editor.log" 2>&1 &
    EDITOR=$!
    PIDS+=($EDITOR)
    wait_until "the editor's window at scale $scale" window_up
    wait_until "the screen settled at scale $scale" settled
    cp "$WORK/b.png" "$OUT/window-scale$scale.png"
    xdotool search --onlyvisible --pid "$EDITOR" getwindowgeometry 2>/dev/null | sed "s/^/scale $scale: /"
    stop_editor
    echo "$OUT/window-scale$scale.png"
done
