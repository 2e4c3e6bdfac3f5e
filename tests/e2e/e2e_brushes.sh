#!/bin/bash
# End-to-end run of an effect brush: the blurring brush stroked across a
# sharp grey-to-black edge softens the edge under the stroke and nowhere
# else; Ctrl+Z ends the brush and takes the stroke back, Ctrl+Y puts it
# back, and the saved picture has the softened edge.
# Usage: e2e_brushes.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/brushes.png"
# Grey with a black band over the columns 300..399: an edge at x 299 | 300.
"$CHECK" band "$PIC" 640 420 300 400 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# The red value the screen shows at a point of the picture.
red() { "$CHECK" red "$PX" "$PY" "$1" "$2"; }
# The edge at height Y: grey exactly on the left, black exactly on the right.
edge_sharp() { [ "$(red 299 "$1")" = 128 ] && [ "$(red 300 "$1")" = 0 ]; }
# Softened: the grey side darker and the black side lighter.
edge_soft() {
    local l r
    l=$(red 299 "$1")
    r=$(red 300 "$1")
    [ "$l" -lt 128 ] && [ "$r" -gt 0 ]
}
# Far from the stroke (above it, below it, beyond its ends) nothing moved.
far_unchanged() {
    edge_sharp 100 && edge_sharp 330 || return 1
    [ "$(red 200 200)" = 128 ] && [ "$(red 320 200)" = 0 ] && [ "$(red 380 200)" = 0 ] || return 1
}
stroke_shown() { edge_soft 195 && edge_soft 200 && edge_soft 205; }
stroke_gone() { edge_sharp 195 && edge_sharp 200 && edge_sharp 205; }
brush_running() { map_has pnlDrawEffect; }
brush_ended() { map_lacks pnlDrawEffect; }

wait_until "the edge sharp before the stroke" stroke_gone

# The blurring brush (30 pixels wide by default) from (270, 200) to
# (310, 200): across the edge, ending short of the band's far side.
click_until sbToolBlurring "the effect brush panel" brush_running
drag 270 200 310 200
wait_until "the stroke softening the edge" stroke_shown
far_unchanged || fail "the stroke changed the picture far from where it went"

# Undo ends the brush first and then takes the stroke back.
xdotool key ctrl+z
wait_until "the brush put away by Ctrl+Z" brush_ended
wait_until "the stroke undone on the screen" stroke_gone
far_unchanged || fail "undoing the stroke changed the picture elsewhere"

xdotool key ctrl+y
wait_until "the stroke redone on the screen" stroke_shown
far_unchanged || fail "redoing the stroke changed the picture elsewhere"
save_and_wait "$PIC"

# The saved picture: softened at the edge under the stroke, exact elsewhere.
saved_red() { "$ACHECK" pixel "$PIC" "$1" "$2" | awk '{ print $2 }'; }
L=$(saved_red 299 200)
R=$(saved_red 300 200)
[ "$L" -lt 128 ] && [ "$R" -gt 0 ] || fail "the saved edge is not softened under the stroke ($L | $R)"
for P in "299 100:128" "300 100:0" "299 330:128" "300 330:0" "200 200:128" "380 200:0" "600 400:128"; do
    V=$(saved_red ${P%%:*})
    [ "$V" = "${P##*:}" ] || fail "the saved pixel at ${P%%:*} changed (red $V, not ${P##*:})"
done
echo "PASS"
exit 0
