#!/bin/bash
# End-to-end run of picking a colour from the screen: a rectangle drawn and
# selected, the outline colour button's "Screen Colour Picker" chosen, the
# pointer moved over the picture's grey and clicked: the project's row of
# the rectangle holds the grey. Before that, Escape during a pick over the
# picture's black band gives the keyboard and the pointer back and leaves
# the picture unchanged.
# Usage: e2e_color_pick.sh VARNOTI E2E_CHECK ANNOTATE_CHECK CAPTURE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
CAPCHECK=$4
WORK=$5
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

GREY=8421504 # 0x808080 as a colour cell (blue, green, red from the top byte down)
held() { "$CAPCHECK" held; }
free_again() { "$CAPCHECK" grab; }

# Grey with a black band from x = 400 to 459.
PIC="$WORK/pick.png"
"$CHECK" band "$PIC" 640 420 400 460 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

choose_tool sbShape3 "tool 3"
drag 150 100 250 160
wait_line "the rectangle's top edge" 160 100 240 100
wait_until "the rectangle selected" map_has "selected 1"
save_and_wait "$PIC"
BEFORE=$("$ACHECK" cells "$PIC" 14) || fail "cannot read the project"
[ -n "$BEFORE" ] && [ "$BEFORE" != "$GREY" ] || fail "the rectangle's outline is grey already ($BEFORE)"
wait_until "the saved picture unchanged" map_has "changed 0"

# pick_start: the colour button's screen picker, until its menu has gone
# (an open menu holds the pointer too) and the pick holds the keyboard and
# the pointer.
pick_start() {
    click_until cbColor "the outline colour menu with the screen picker" map_has cbColorPickScreen
    retry_until "the colour pick holding the keyboard and the pointer" 50 pick_click picking
}
# The item is clicked again only while the menu still lists it.
pick_click() {
    if map_has cbColorPickScreen; then click_control cbColorPickScreen; fi
    return 0
}
picking() { map_lacks cbColorPickScreen && held; }

# Escape over the black band: nothing taken, every grab given back.
pick_start
xdotool mousemove --sync $((PX + 430)) $((PY + 380))
xdotool key Escape
wait_until "the keyboard and the pointer free after Escape" free_again
# The window has handled the Escape once it reports the pointer's next place.
point_at 600 20
map_has "changed 0" || fail "Escape changed the picture"
map_has "selected 1" || fail "Escape reached the window and cleared the selection"

# The grey at the bottom left, far from where the menu was.
pick_start
xdotool mousemove --sync $((PX + 60)) $((PY + 380)) click 1
wait_until "the keyboard and the pointer free after the pick" free_again
wait_until "the picked colour applied" map_has "changed 1"
save_and_wait "$PIC"
AFTER=$("$ACHECK" cells "$PIC" 14) || fail "cannot read the project"
echo "outline colour: $BEFORE before, $AFTER after the pick"
[ "$AFTER" = "$GREY" ] || fail "the rectangle's outline is $AFTER, not the picked grey $GREY"
echo "PASS"
exit 0
