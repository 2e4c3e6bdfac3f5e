#!/bin/bash
# End-to-end run of painting on the pixels: a pencil stroke dragged with the
# pointer, a rectangle selection filled with the fill tool, the fill undone
# and redone, and the picture saved. The saved picture differs from the
# opened one exactly where the stroke and the fill went.
# Usage: e2e_paint.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/paint.png"
ORIG="$WORK/orig.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
cp "$PIC" "$ORIG" || fail "cannot keep the opened picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# The pencil (5 pixels, opaque red by default) from (50, 300) to (250, 300):
# its squares hang right and down from the pointer.
choose_tool sbToolPencil "tool 17"
drag 50 300 250 300
wait_line "the pencil stroke" 50 302 250 302

# The selection 400..499 x 50..149, filled (opaque red by default) with a
# click inside it.
choose_tool sbSelection0 "tool 14 0"
drag 400 50 500 150
choose_tool sbToolFill "tool 11"
xdotool mousemove $((PX + 450)) $((PY + 100)) click 1
wait_line "the filled selection" 410 100 490 100

fill_gone() { ! "$CHECK" line "$PX" "$PY" 410 100 490 100; }
click_control sbUndo
wait_until "the fill undone on the screen" fill_gone
"$CHECK" line "$PX" "$PY" 50 302 250 302 >/dev/null || fail "undoing the fill took the pencil stroke too"
click_control sbRedo
wait_line "the fill redone" 410 100 490 100
save_and_wait "$PIC"

# The stroke's squares exactly, the fill at least inside its frame and at
# most two pixels beyond it; nothing else.
read -r _ OUT <<<"$("$ACHECK" changes "$ORIG" "$PIC" 50 300 255 305 398 48 502 152 | awk '$1 == "outside"')"
[ "${OUT:-x}" = 0 ] || fail "the saved picture changed outside the stroke and the fill ($OUT pixels)"
while read -r _ I N AREA; do
    [ "$N" = "$AREA" ] || fail "box $I of the saved picture changed at $N of $AREA pixels"
done < <("$ACHECK" changes "$ORIG" "$PIC" 50 300 255 305 402 52 498 148 | awk '$1 == "box"')
for P in "100 302" "450 100"; do
    C=$("$ACHECK" pixel "$PIC" $P)
    [ "$C" = "255 255 0 0" ] || fail "the saved pixel at $P is $C, not opaque red"
done
echo "PASS"
exit 0
