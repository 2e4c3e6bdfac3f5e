#!/bin/bash
# End-to-end run of annotating a picture: draw an arrow and a callout with
# xdotool, type the callout's text (Latin and Chinese), save; the saved
# picture shows both, the project keeps both as objects, a headless render
# of picture and project gives the same picture; reopened in the window, the
# callout's text is edited further and the arrow moved, and the save keeps
# both changes.
# Usage: e2e_annotate.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/pic.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
# The Chinese characters get keys of their own before the editor starts.
map_keys "Hello 你好 世界!"
start_editor "$VARNOTI" "$PIC"
picture_origin

# An arrow from (60, 330) to (260, 140).
choose_tool sbShape2
drag 60 330 260 140
wait_line "the arrow" 60 330 260 140
# A callout over (330, 60)-(590, 200); its text is typed in place at once,
# in the text field that opens on it.
choose_tool sbShape13
drag 330 60 590 200
wait_until "the text field on the new callout" map_has txtText
type_text "Hello 你好"
xdotool key Escape
wait_until "the end of the text editing after Escape" map_lacks txtText
save_and_wait "$PIC"

"$ACHECK" objects "$PIC" >"$WORK/objects1.txt" || fail "cannot read the project"
cat "$WORK/objects1.txt"
[ "$(grep -c '^arrow ' "$WORK/objects1.txt")" = 1 ] || fail "the project does not hold one arrow"
grep -qx 'callout .* Hello 你好' "$WORK/objects1.txt" || fail "the project does not hold the callout with its text"
[ "$(wc -l <"$WORK/objects1.txt")" = 2 ] || fail "the project holds other objects"
"$ACHECK" painted "$PIC" 60 330 260 140 || fail "the saved picture does not show the arrow"

# Picture and project rendered without a window.
"$VARNOTI" --render "$PIC" -o "$WORK/rendered.png" >"$WORK/render.log" 2>&1 || fail "--render failed: $(cat "$WORK/render.log")"
"$ACHECK" same "$PIC" "$WORK/rendered.png" || fail "--render does not give the saved picture"
stop_editor

# Reopened in the window: both objects are still editable.
start_editor "$VARNOTI" "$PIC"
picture_origin
read -r _ AL AT AR AB <<<"$(grep '^arrow ' "$WORK/objects1.txt")"
read -r _ CL CT CR CB _ <<<"$(grep '^callout ' "$WORK/objects1.txt")"
# Double-click in the callout's box starts editing its text; Ctrl+End puts
# the cursor after it.
xdotool mousemove $((PX + (CL + CR) / 2)) $((PY + (CT + CB) / 2)) click --repeat 2 --delay 50 1
wait_until "the text field after the double-click on the callout" map_has txtText
xdotool key ctrl+End
type_text " 世界!"
xdotool key Escape
wait_until "the end of the text editing after Escape" map_lacks txtText
# Drag the arrow by the middle of its shaft 50 pixels down.
drag 160 235 160 285
wait_line "the moved arrow" 60 380 260 190
save_and_wait "$PIC"

"$ACHECK" objects "$PIC" >"$WORK/objects2.txt" || fail "cannot read the project after the second save"
cat "$WORK/objects2.txt"
grep -qx 'callout .* Hello 你好 世界!' "$WORK/objects2.txt" || fail "the edited text was not kept"
read -r _ AL2 AT2 AR2 AB2 <<<"$(grep '^arrow ' "$WORK/objects2.txt")"
[ "$AL2" = "$AL" ] && [ "$AR2" = "$AR" ] && [ $((AT2 - AT)) = 50 ] && [ $((AB2 - AB)) = 50 ] ||
    fail "the arrow did not move by the drag: $AL $AT $AR $AB -> $AL2 $AT2 $AR2 $AB2"
"$ACHECK" painted "$PIC" 60 380 260 190 || fail "the saved picture does not show the moved arrow"
echo "PASS"
exit 0
