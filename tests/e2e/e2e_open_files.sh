#!/bin/bash
# End-to-end run of the open-files strip: three pictures opened (the first
# on the command line, the others handed over by later starts), the middle
# one chosen in the strip and given a rectangle, another one chosen, the
# window closed. The next start finds all three in the strip and the
# rectangle on its picture, unsaved.
# Usage: e2e_open_files.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

for N in a b c; do
    "$CHECK" make "$WORK/$N.png" 640 420 || fail "cannot make $N.png"
done
A="$WORK/a.png" B="$WORK/b.png" C="$WORK/c.png"

# strip_is COUNT CURRENT: the widget map's strip line.
strip_is() { map_has "strip $1 $2"; }
# map_has_strip_of COUNT: the strip holds COUNT entries.
map_has_strip_of() { awk -v n="$1" '$1 == "strip" && $2 == n { found = 1 } END { exit !found }' "$WORK/map.txt" 2>/dev/null; }
# Clicks entry I of the strip (one row of 92-pixel entries from x 6, y 4).
click_entry() {
    local x y
    read -r x y <<<"$(awk '$1 == "pnlOpenFile" { print $2, $3 }' "$WORK/map.txt")"
    [ -n "${y:-}" ] || fail "no open-files strip in the widget map"
    xdotool mousemove --sync $((x + $1 * 92 + 6 + 43)) $((y + 4 + 33)) click 1
    # Off the strip again: a pointer resting on an entry brings up its
    # preview, which can cover the picture.
    pointer_off
}
# line_gone X1 Y1 X2 Y2: the picture on the screen shows no such line.
line_gone() { read_picture && ! "$CHECK" line "$PX" "$PY" "$1" "$2" "$3" "$4"; }
# Hands FILE to the running editor, as a second start does.
hand_over() {
    "$VARNOTI" "$1" >>"$WORK/editor.log" 2>&1 || fail "the second start with $1 failed"
    wait_until "the window showing $1" map_has "file $1"
}

start_editor "$VARNOTI" "$A"
hand_over "$B"
hand_over "$C"
# New entries go first: c, b, a.
wait_until "three entries, the first shown" strip_is 3 0

click_entry 1
wait_until "b.png chosen in the strip" map_has "file $B"
wait_until "b.png shown" picture_shown
picture_origin
choose_tool sbShape3 "tool 3"
drag 100 80 300 230
wait_line "the rectangle's top side" 100 80 300 80

# Another picture shown: b.png waits in the strip with its rectangle.
click_entry 0
wait_until "c.png chosen in the strip" map_has "file $C"
wait_until "c.png shown" picture_shown
# The pictures look alike: c.png is told from b.png by the rectangle going
# (the map may name c.png before the view was painted again).
wait_until "c.png without the rectangle drawn on b.png" line_gone 100 80 300 80

# Closing the window ends the program (c.png has no changes: nothing asked).
# The window manager's key goes to the window with the focus: it is sent when
# the editor's window has it, and again when the window still has it a few
# seconds later (the key was lost; a window that took it is hidden at once).
OLD=$EDITOR
EDITOR=
wait_until "the keyboard focus on the editor's window before closing it" \
    bash -c "[ \"\$(xdotool getwindowfocus getwindowpid 2>/dev/null)\" = $OLD ]"
closed_or_close_again() {
    kill -0 "$OLD" 2>/dev/null || return 0
    if [ $((SECONDS - SENT)) -ge 5 ] && [ "$(xdotool getwindowfocus getwindowpid 2>/dev/null)" = "$OLD" ]; then
        xdotool key --clearmodifiers alt+F4
        SENT=$SECONDS
    fi
    return 1
}
SENT=-10
wait_until "the editor to end after its window closed" closed_or_close_again
[ -s "$WORK/data/OpenFile.db" ] || fail "no OpenFile.db in the data folder"
ls "$WORK/data/OpenFile/"*.park >/dev/null 2>&1 || fail "the unsaved rectangle was not kept"
[ -f "$B.vtda" ] && fail "b.png was saved although nobody saved it"

# The next start: the rectangle is back on b.png, the others are there.
start_editor "$VARNOTI" "$B"
picture_origin
wait_line "the rectangle kept on b.png" 100 80 300 80
wait_until "three entries after the restart" map_has_strip_of 3
hand_over "$A"
wait_until "a.png shown" picture_shown
wait_until "a.png without the rectangle drawn on b.png" line_gone 100 80 300 80
hand_over "$C"
wait_until "c.png shown" picture_shown
wait_until "still three entries" map_has_strip_of 3
echo "PASS"
exit 0
