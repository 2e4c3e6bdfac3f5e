#!/bin/bash
# End-to-end run of the selection tools: a rectangle selection drawn with
# the pointer, its pixels lifted and moved with the move style, dropped with
# Escape and saved. The saved picture has the moved pixels at their new
# place (over a transparent part, which they cover) and a transparent hole
# where they were.
# Usage: e2e_selection.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/sel.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
"$ACHECK" hole "$PIC" 400 40 600 140 || fail "cannot make the transparent part"
start_editor "$VARNOTI" "$PIC"
picture_origin

# The rectangle 60..159 x 200..279, then the move style drags it by
# (+400, -150) onto the transparent part.
choose_tool sbSelection0 "tool 14 0"
drag 60 200 160 280
choose_tool sbSelection7 "tool 14 7"
drag 100 240 500 90
xdotool key Escape
save_and_wait "$PIC"

pixel_alpha() { "$ACHECK" pixel "$PIC" "$1" "$2" | awk '{ print $1 }'; }
for P in "460 50" "500 90" "559 129"; do
    A=$(pixel_alpha $P)
    [ "$A" = 255 ] || fail "the moved pixels are not at $P of the saved picture (alpha $A)"
done
for P in "60 200" "100 240" "159 279"; do
    A=$(pixel_alpha $P)
    [ "$A" = 0 ] || fail "the place the pixels left is not transparent at $P (alpha $A)"
done
A=$(pixel_alpha 420 60)
[ "$A" = 0 ] || fail "the transparent part outside the moved pixels changed (alpha $A)"
A=$(pixel_alpha 20 20)
[ "$A" = 255 ] || fail "the untouched picture is not opaque (alpha $A)"
A=$(pixel_alpha 160 240)
[ "$A" = 255 ] || fail "a pixel beside the selection was cut (alpha $A)"
echo "PASS"
exit 0
