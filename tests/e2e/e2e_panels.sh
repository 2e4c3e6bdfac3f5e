#!/bin/bash
# End-to-end run of the property row on an object: a rectangle drawn, its
# outline colour chosen from the colour button's palette, a shadow switched
# on in the custom shadow dialog, the third gradient preset chosen from the
# gradient menu, and the picture saved. The project's row of the rectangle
# holds the colour, the shadow mode and the preset's gradient, and the saved
# picture shows the blue outline.
# Usage: e2e_panels.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/panels.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

choose_tool sbShape3 "tool 3"
drag 150 100 250 160
wait_line "the rectangle's top edge" 160 100 240 100
wait_until "the rectangle selected" map_has "selected 1"

# Blue (the palette's 14th colour) from the outline colour button.
click_until cbColor "the outline colour palette" map_has cbColorItem13
click_until cbColorItem13 "the palette closed" map_lacks cbColorItem13
wait_until "the picture changed" map_has "changed 1"

# The custom shadow dialog: switched on, OK.
click_until imgShadow "the custom shadow dialog" map_has frmCustomShadow
wait_dialog frmCustomShadow "the custom shadow dialog in place"
click_control chkEnable
click_until btnOK "the custom shadow dialog closed" map_lacks frmCustomShadow

# The third gradient preset (after "none" and "custom").
click_until sbGradient "the gradient menu" map_has muGradient4
click_until muGradient4 "the gradient menu closed" map_lacks muGradient4

save_and_wait "$PIC"

# Cells: outline colour, shadow mode, gradient mode, gradient colours,
# opacities and positions.
ROW=$("$ACHECK" cells "$PIC" 14 27 29 90 91 92) || fail "cannot read the project"
echo "rectangle's cells: $ROW"
[ "$ROW" = "16711680 0 3 10079487/16776960/10079487 100/50/100 0/0.5/1" ] ||
    fail "the saved row does not hold the chosen colour, shadow and gradient"
read -r A R G B <<<"$("$ACHECK" pixel "$PIC" 150 130)"
[ "$R" -lt 60 ] && [ "$G" -lt 60 ] && [ "$B" -gt 200 ] || fail "the outline is not blue in the saved picture ($A $R $G $B)"
echo "PASS"
exit 0
