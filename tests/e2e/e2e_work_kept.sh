#!/bin/bash
# End-to-end run of what a new user met first: a picture with transparent
# parts keeps them when saved; the property row's width and opacity act on
# the arrow just drawn; opening another picture with unsaved changes asks
# first, and Cancel keeps the drawing.
# Usage: e2e_work_kept.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/alpha.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
# A transparent window in the grey picture, away from its corners.
"$ACHECK" hole "$PIC" 400 40 600 140 || fail "cannot make the transparent part"
start_editor "$VARNOTI" "$PIC"
picture_origin

# An arrow, then the widest button of the first width page and the opacity
# slider dragged to about half, while the arrow is selected.
choose_tool sbShape2 "tool 2"
drag 60 330 260 140
wait_line "the arrow" 60 330 260 140
click_control sbWidthPx5
read -r SX SY SW SH <<<"$(awk '$1 == "sliderOpacity" { print $2, $3, $4, $5 }' "$WORK/map.txt")"
[ -n "${SH:-}" ] || fail "no opacity slider in the widget map"
# Each move waits until the server has moved the pointer: fake motions it
# has not yet handed on are merged, and a burst could reach the slider as
# no move at all.
xdotool mousemove --sync $((SX + SW - 4)) $((SY + SH / 2)) mousedown 1 \
    mousemove --sync $((SX + SW * 3 / 4)) $((SY + SH / 2)) mousemove --sync $((SX + SW / 2)) $((SY + SH / 2)) mouseup 1
save_and_wait "$PIC"

"$ACHECK" look "$PIC" >"$WORK/look.txt" || fail "cannot read the project"
cat "$WORK/look.txt"
read -r _ WIDTH OPACITY <<<"$(grep '^arrow ' "$WORK/look.txt")"
[ "${WIDTH:-0}" -ge 5 ] || fail "the width button did not widen the arrow (width ${WIDTH:-none})"
[ "${OPACITY:-255}" -gt 40 ] && [ "${OPACITY:-255}" -lt 215 ] ||
    fail "the opacity slider did not make the arrow translucent (opacity ${OPACITY:-none})"
# The transparent part stays transparent in the saved PNG; the grey stays opaque.
read -r A _ <<<"$("$ACHECK" pixel "$PIC" 500 90)"
[ "$A" = 0 ] || fail "the saved picture lost its transparency (alpha $A)"
read -r A _ <<<"$("$ACHECK" pixel "$PIC" 20 20)"
[ "$A" = 255 ] || fail "the opaque part of the saved picture is not opaque (alpha $A)"
# The shaft's middle, and two pixels beside it (a width of 5 reaches
# there), are a mix of the arrow's red and the grey below it.
read -r _ R0 G0 B0 <<<"$("$ACHECK" pixel "$PIC" 20 20)"
for P in "160 235" "161 236"; do
    read -r A R G B <<<"$("$ACHECK" pixel "$PIC" $P)"
    echo "pixel $P: $A $R $G $B (grey $R0 $G0 $B0)"
    [ "$A" = 255 ] && [ "$R" -gt "$R0" ] && [ "$G" -lt "$G0" ] && [ "$B" -lt "$B0" ] && [ "$G" -gt 0 ] ||
        fail "the saved arrow at $P is not a translucent red over the grey"
done

# A second arrow, not saved; Open asks, Escape answers Cancel, the drawing stays.
choose_tool sbShape2 "tool 2"
drag 360 330 560 200
wait_line "the second arrow" 360 330 560 200
MAIN=$(xdotool getactivewindow)
click_control sbOpen
other_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" != "$MAIN" ]; }
wait_until "the question about the unsaved changes" other_window_active
xdotool key Escape
main_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN" ]; }
wait_until "the editor's window again after Cancel" main_window_active
map_has "file $PIC" || fail "another picture was opened after Cancel"
wait_line "the second arrow after Cancel" 360 330 560 200
echo "PASS"
exit 0
