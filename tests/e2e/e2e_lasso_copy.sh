#!/bin/bash
# End-to-end run of a freehand lasso drawn with the pointer in one fast
# gesture: a triangle is traced with the button held, Ctrl+C copies the
# selected pixels, another program reads them from the clipboard as
# image/png (the part of the box outside the triangle flattened on white),
# and a second editor pastes them as a picture object where its pointer is.
# Usage: e2e_lasso_copy.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
command -v xclip >/dev/null || { echo "skipped: xclip missing"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/lasso.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
read -r _ GR GG GB <<<"$("$ACHECK" pixel "$PIC" 5 5)"
start_editor "$VARNOTI" "$PIC"
picture_origin

# trace X Y ...: presses at the first point, moves through the corners in
# steps of a few pixels and releases at the last, all in one xdotool call
# (so the moves queue up behind one another in the editor as a fast hand's
# do). Each move waits until the server has moved the pointer: the server
# itself merges fake motions that it has not yet handed on, so unsynced
# moves sent in one burst could reach the editor as one move or none.
trace() {
    local steps=() x0=$1 y0=$2 x1 y1 i n=20
    shift 2
    local sx=$x0 sy=$y0
    while [ $# -ge 2 ]; do
        x1=$1 y1=$2
        shift 2
        for ((i = 1; i <= n; i++)); do
            steps+=(mousemove --sync $((PX + sx + (x1 - sx) * i / n)) $((PY + sy + (y1 - sy) * i / n)))
        done
        sx=$x1 sy=$y1
    done
    xdotool mousemove --sync $((PX + x0)) $((PY + y0)) mousedown 1 "${steps[@]}" mouseup 1
}

# The freehand lasso (tool 14, style 3) around the triangle (100, 60)
# (300, 60) (100, 260). The window takes every pointer move only once the
# tool is chosen, so the trace waits for that.
click_until sbSelection3_2 "the freehand lasso chosen" map_has "tool 14 3"
trace 100 60 300 60 100 260 100 60
has_selection() { awk '$1 == "selection" { found = 1 } END { exit !found }' "$WORK/map.txt" 2>/dev/null; }
wait_until "the lasso's selection made" has_selection
xdotool key ctrl+c
targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
offers_picture() { targets | grep -qx image/png; }
wait_until "the lasso's pixels on the clipboard" offers_picture

OUT="$WORK/copied.png"
xclip -selection clipboard -t image/png -o >"$OUT" || fail "xclip cannot read image/png"
# The copy is the triangle's box: 200 x 200 pixels.
"$ACHECK" pixel "$OUT" 199 199 >/dev/null || fail "the copied picture is smaller than 200 x 200"
"$ACHECK" pixel "$OUT" 200 0 >/dev/null 2>&1 && fail "the copied picture is wider than 200"
"$ACHECK" pixel "$OUT" 0 200 >/dev/null 2>&1 && fail "the copied picture is higher than 200"
# Inside the triangle the picture's pixels; beyond its long side white.
for P in "10 10" "150 20" "20 150" "90 90"; do
    read -r A R G B <<<"$("$ACHECK" pixel "$OUT" $P)"
    [ "$A $R $G $B" = "255 $GR $GG $GB" ] || fail "the copy lacks the picture's pixel at $P inside the lasso ($A $R $G $B)"
done
for P in "190 190" "150 150" "195 60" "60 195"; do
    read -r A R G B <<<"$("$ACHECK" pixel "$OUT" $P)"
    [ "$A $R $G $B" = "255 255 255 255" ] || fail "the copy is not white at $P outside the lasso ($A $R $G $B)"
done

# A second editor with folders of its own pastes the clipboard's picture.
FIRST=$EDITOR
SECOND_PIC="$WORK/second.png"
"$CHECK" make "$SECOND_PIC" 500 400 || fail "cannot make the second picture"
mkdir -p "$WORK/data2" "$WORK/home/share2"
MAP2="$WORK/map2.txt"
map_has() { awk -v n="$1" '$1 == n || $0 == n { found = 1 } END { exit !found }' "$MAP2" 2>/dev/null; }
read_picture() {
    PX= PY= PZOOM= PW= PH=
    read -r PX PY PZOOM PW PH <<<"$(awk '$1 == "picture" { print $2, $3, $4, $5, $6 }' "$MAP2" 2>/dev/null)"
    [ -n "$PH" ]
}
VARNOTI_WIDGET_MAP="$MAP2" XDG_DATA_HOME="$WORK/home/share2" VARNOTI_DATA_DIR="$WORK/data2" "$VARNOTI" "$SECOND_PIC" >>"$WORK/editor2.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)
wait_until "the second window showing $SECOND_PIC" map_has "file $SECOND_PIC"
wait_until "the keyboard focus on the second window" editor_focused
wait_until "the second picture on the screen" picture_shown
kill -0 "$FIRST" || fail "the first editor ended"
# The paste goes where the window last saw the pointer.
picture_origin
point_at 50 60
xdotool key ctrl+v
save_and_wait "$SECOND_PIC"
"$ACHECK" objects "$SECOND_PIC" >"$WORK/second.txt" || fail "cannot read the second project"
cat "$WORK/second.txt"
grep -qx "other 50 60 249 259" "$WORK/second.txt" || fail "the lasso's pixels were not pasted at the pointer"
# The saved picture shows them: grey inside the triangle, white beyond.
read -r A R G B <<<"$("$ACHECK" pixel "$SECOND_PIC" 60 70)"
[ "$A $R $G $B" = "255 $GR $GG $GB" ] || fail "the pasted triangle is not the picture's grey ($A $R $G $B)"
read -r A R G B <<<"$("$ACHECK" pixel "$SECOND_PIC" 240 250)"
[ "$A $R $G $B" = "255 255 255 255" ] || fail "the pasted box is not white beyond the triangle ($A $R $G $B)"
echo "PASS"
exit 0
