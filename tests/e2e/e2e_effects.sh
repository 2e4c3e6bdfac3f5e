#!/bin/bash
# End-to-end run of a catalogue effect limited to a selection: a rectangle
# selection drawn with the pointer, the effect catalogue opened with the
# Effects button, its first thumbnail ("Increase light") clicked, the
# dialog's OK pressed and the picture saved. The saved picture is lighter
# inside the rectangle and unchanged grey outside it.
# Usage: e2e_effects.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/effects.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# The rectangle 100..299 x 100..249.
choose_tool sbSelection0 "tool 14 0"
drag 100 100 300 250

click_control sbEffects
wait_until "the effect catalogue beside the picture" map_has lstEffects
# The first thumbnail of the first tab sits in the list's first grid cell.
read -r LX LY <<<"$(awk '$1 == "lstEffects" { print $2, $3 }' "$WORK/map.txt")"
xdotool mousemove $((LX + 44)) $((LY + 48)) click 1
wait_dialog frmImageMosaic "the one-value effect dialog"
click_control btnOk
wait_until "the dialog closed" map_lacks frmImageMosaic
save_and_wait "$PIC"

red() { "$ACHECK" pixel "$PIC" "$1" "$2" | awk '{ print $2 }'; }
for P in "110 110" "200 175" "290 240"; do
    R=$(red $P)
    [ "$R" -gt 140 ] || fail "the effect did not lighten the selection at $P (red $R)"
done
for P in "20 20" "99 175" "300 175" "200 99" "200 250" "600 400"; do
    R=$(red $P)
    [ "$R" = 128 ] || fail "a pixel outside the selection changed at $P (red $R)"
done
echo "PASS"
exit 0
