#!/bin/bash
# End-to-end run of guides and the ruler: a horizontal guide from the edit
# pop-up where the right click was, the ruler tool chosen from the hand's
# pop-up and dragged; both are saved with the picture, stored in its
# project (the ruler flagged "-1") and shown again when it is reopened.
# Usage: e2e_guides.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/guides.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# Right click at (100, 150): the pop-up's guides menu, its first item adds a
# horizontal guide at the click's row.
xdotool mousemove --sync $((PX + 100)) $((PY + 150)) click 3
wait_until "the edit pop-up with its guides item" map_has muGuides
click_until muGuides "the guides menu" map_has muHorzGuides
click_until muHorzGuides "the pop-up closed" map_lacks muGuides
wait_line "the horizontal guide" 10 150 630 150

# Holding the hand tool's button opens its pop-up; the second item is the ruler.
read -r HX HY <<<"$(center sbToolHand)"
[ -n "${HX:-}" ] || fail "no sbToolHand in the widget map"
xdotool mousemove --sync "$HX" "$HY" mousedown 1
wait_until "the hand tool's pop-up" map_has pmToolHand
xdotool key Down Down Return mouseup 1
wait_until "the ruler tool's button" map_has sbToolRuler
# The ruler's panel may change the layout: the picture's place is read anew.
picture_origin
drag 200 300 500 200
wait_line "the ruler" 200 300 500 200
save_and_wait "$PIC"
stop_editor

"$ACHECK" guides "$PIC" >"$WORK/guides.txt" || fail "cannot read the project"
cat "$WORK/guides.txt"
grep -qx 'horz 150' "$WORK/guides.txt" || fail "the project lacks the guide at 150"
grep -qx 'ruler 200 300 500 200' "$WORK/guides.txt" || fail "the project lacks the ruler"
grep -qx 'cell -1.200.300.500.200' "$WORK/guides.txt" || fail "the ruler is not stored with the flag -1"

# Reopened, the picture shows both again.
start_editor "$VARNOTI" "$PIC"
picture_origin
wait_line "the guide after reopening" 10 150 630 150
wait_line "the ruler after reopening" 200 300 500 200
# For a look by eye: E2E_SHOT names a PNG to take of the screen.
if [ -n "${E2E_SHOT:-}" ]; then import -window root "$E2E_SHOT" || fail "cannot take the screenshot"; fi
echo "PASS"
exit 0
