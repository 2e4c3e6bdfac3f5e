#!/bin/bash
# End-to-end run of the crop frame and the rotate menu: a rectangle drawn
# on the picture, a crop frame dragged over it and given the 16:9 ratio from
# the edit pop-up, Enter crops, the rotate menu turns the picture a quarter
# to the right, and it is saved. The saved picture is 9:16, the transparent
# corner that was at the frame's top left is at its top right, and the
# project keeps the rectangle where it is on the cropped picture; reopened,
# the window shows the turned picture.
# Usage: e2e_canvas.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/canvas.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
# A transparent 40 x 40 square at the crop frame's top-left corner.
"$ACHECK" hole "$PIC" 100 50 140 90 || fail "cannot make the transparent part"
start_editor "$VARNOTI" "$PIC"
picture_origin

png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
pixel_alpha() { "$ACHECK" pixel "$PIC" "$1" "$2" | awk '{ print $1 }'; }

# A rectangle inside the part that stays.
choose_tool sbShape3 "tool 3"
drag 150 100 250 160
wait_line "the rectangle's top edge" 160 100 240 100

# The crop frame, then 16:9 from the edit pop-up (right click inside it,
# on the pixel where the drag ended).
choose_tool sbToolCrop "tool 1"
drag 100 50 420 330
xdotool mousemove --sync $((PX + 419)) $((PY + 329)) click 3
wait_until "the edit pop-up with the crop ratios" map_has muCropRestrainRatio
click_control muCropRestrainRatio
wait_until "the crop ratio menu" map_has muCropRatio8
click_control muCropRatio8
wait_until "the pop-up closed" map_lacks muCropRatio8
xdotool key Return
cropped() { read_picture && [ "$PW" -lt 640 ]; }
wait_until "the cropped picture" cropped
W0=$PW
H0=$PH
# 16:9 with the height rounded.
python3 -c "import sys; w,h=$W0,$H0; sys.exit(0 if abs(h - w*9/16) <= 1 else 1)" ||
    fail "the crop is ${W0} x ${H0}, not 16:9"

# A quarter turn to the right from the rotate menu.
click_control sbRotate
wait_until "the rotate menu" map_has muRotateRight90
click_control muRotateRight90
turned() { read_picture && [ "$PW" = "$H0" ] && [ "$PH" = "$W0" ]; }
wait_until "the turned picture" turned
save_and_wait "$PIC"

read -r SW SH <<<"$(png_size "$PIC")"
[ "$SW" = "$H0" ] && [ "$SH" = "$W0" ] || fail "the saved picture is $SW x $SH, not $H0 x $W0"
# Turned clockwise: the frame's top-left corner is now the top-right one.
A=$(pixel_alpha $((SW - 10)) 10)
[ "$A" = 0 ] || fail "the transparent corner is not at the top right (alpha $A)"
for P in "10 10" "$((SW - 10)) $((SH - 10))" "10 $((SH - 10))" "$((SW - 60)) 10"; do
    A=$(pixel_alpha $P)
    [ "$A" = 255 ] || fail "the picture is not opaque at $P (alpha $A)"
done
"$ACHECK" objects "$PIC" >"$WORK/objects.txt" || fail "cannot read the project"
cat "$WORK/objects.txt"
[ "$(wc -l <"$WORK/objects.txt")" = 1 ] || fail "the project does not hold exactly the rectangle"
grep -q '^other 50 50 ' "$WORK/objects.txt" || fail "the rectangle did not move with the crop"
"$ACHECK" painted "$PIC" 60 50 140 50 || fail "the saved picture does not show the rectangle"
stop_editor

# Reopened: the turned picture. (Not with start_editor: its check of the
# picture on the screen wants grey corners, and one corner is transparent.)
rm -f "$WORK/map.txt"
"$VARNOTI" "$PIC" >>"$WORK/editor.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)
wait_until "the window showing $PIC again" map_has "file $PIC"
wait_until "the reopened picture, $H0 x $W0" turned
echo "PASS"
exit 0
