#!/bin/bash
# End-to-end run of the gallery under Xvfb and openbox, driven by xdotool:
# open the gallery from the File group (the folder dialog the first time),
# add two pictures to a category through the file dialog, drag one onto
# another category, then start the editor again, reopen the gallery and find
# the picture in the category it was dragged to.
# Usage: e2e_gallery.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

GMAP="$WORK/map.txt.gallery"
mkdir -p "$WORK/pics"
"$CHECK" make "$WORK/pic.png" 400 300 || fail "cannot make the picture"
"$CHECK" make "$WORK/pics/first.png" 320 240 || fail "cannot make the first gallery picture"
"$CHECK" make "$WORK/pics/second.png" 200 300 || fail "cannot make the second gallery picture"
map_keys "$WORK/pics/first.png$WORK/pics/second.png"
GALLERY="$HOME/Pictures/My Gallery"

# gmap_has LINE-START: the gallery's map has a line starting so.
gmap_has() { grep -q "^$1" "$GMAP" 2>/dev/null; }
gmap_empty() { [ -f "$GMAP" ] && ! [ -s "$GMAP" ]; }
gcenter() { awk -v n="$1" -v k="$2" '$1 == n && $2 == k { printf "%d %d", $3 + $5 / 2, $4 + $6 / 2 }' "$GMAP"; }
gcontrol() { awk -v n="$1" '$1 == n { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$GMAP"; }
window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
focused_named() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -q "$1"; }
# The gallery has the focus and its map is written. The window manager may
# move a window after it appears, so pointer positions are given relative to
# the gallery's window (its origin is the map's "window" line): xdotool then
# places the pointer from where the window really is.
gallery_placed() {
    focused_named "My Gallery - " && gmap_has "window "
}
# grel NAME [KEY]: centre of a control (or of "category KEY", "picture KEY")
# relative to the gallery's window.
grel() {
    local wx wy x y
    read -r wx wy <<<"$(awk '$1 == "window" { print $2, $3 }' "$GMAP")"
    if [ $# = 2 ]; then read -r x y <<<"$(gcenter "$1" "$2")"; else read -r x y <<<"$(gcontrol "$1")"; fi
    [ -n "${x:-}" ] && [ -n "${wx:-}" ] && echo "$((x - wx)) $((y - wy))"
}
gwin() { xdotool getwindowfocus; }

add_picture() { # PATH COUNT-AFTER
    local x y
    read -r x y <<<"$(grel sbAdd)"
    [ -n "${x:-}" ] || fail "no sbAdd in the gallery's map"
    xdotool mousemove --window "$(gwin)" "$x" "$y" click 1
    # The window manager may leave a new dialog without the focus: it is
    # given the focus explicitly.
    wait_until "the file dialog" window_named "^Add pictures$"
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^Add pictures$" | head -1)" 2>/dev/null
    wait_until "the file dialog with the keyboard focus" focused_named "Add pictures"
    type_text "$1"
    xdotool key Return
    wait_until "$2 pictures with thumbnails in the category shown" gmap_has "shown 1 $2 $2"
    wait_until "the keyboard focus back on the gallery" gallery_placed
}

start_editor "$VARNOTI" "$WORK/pic.png"
click_control sbGallery
# First time: the gallery folder, offered under the Pictures folder.
wait_until "the gallery folder dialog with the focus" focused_named "My Gallery"
xdotool key Return
wait_until "the gallery window showing its first category" gmap_has "shown 1 0 0"
# A new gallery imports the shipped clip art, a folder at a time, into new
# categories (the tree grows meanwhile): waited for before dragging.
wait_until "the clip art imported" gmap_has "importing 0"
# The window manager places the window and then gives it the focus; the map
# follows the window's place.
wait_until "the gallery placed, with the keyboard focus" gallery_placed
[ -f "$GALLERY/Catalog.dat" ] || fail "no Catalog.dat in $GALLERY"
[ -f "$GALLERY/Backup.db" ] || fail "the daily backup was not made"

add_picture "$WORK/pics/first.png" 1
# Its id follows those the clip art took.
first=$(awk '$1 == "picture" { print $2; exit }' "$GMAP")
[ -n "$first" ] || fail "no picture in the gallery's map"
add_picture "$WORK/pics/second.png" 2

# Drag the first picture onto the category "Other" (row 4).
read -r px py <<<"$(grel picture "$first")"
read -r cx cy <<<"$(grel category 4)"
[ -n "${px:-}" ] && [ -n "${cx:-}" ] || fail "no picture $first or category 4 in the gallery's map"
win=$(gwin)
steps=()
for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
    steps+=(mousemove --window "$win" $((px + (cx - px) * i / 12)) $((py + (cy - py) * i / 12)))
done
xdotool mousemove --window "$win" --sync "$px" "$py" mousedown 1 mousemove --window "$win" $((px + 8)) $((py + 8)) \
    "${steps[@]}" mousemove --window "$win" "$cx" $((cy + 1)) mousemove --window "$win" "$cx" "$cy" mouseup 1
wait_until "one picture left in the category shown" gmap_has "shown 1 1 1"
gmap_has "picture $first " && fail "picture $first is still shown in its old category"

# Closing the gallery, the editor, and starting again.
xdotool key Escape
wait_until "the gallery closed" gmap_empty
stop_editor
rm -f "$GMAP"
start_editor "$VARNOTI" "$WORK/pic.png"
click_control sbGallery
wait_until "the gallery window" gmap_has "shown "
wait_until "the gallery placed, with the keyboard focus" gallery_placed
# Category 4 clicked; should the click land before the window takes input,
# it is clicked again every 5 s (choosing a category twice does no harm).
click_category4() {
    read -r cx cy <<<"$(grel category 4)"
    [ -n "${cx:-}" ] || fail "no category 4 after reopening"
    xdotool mousemove --window "$(gwin)" --sync "$cx" "$cy" click 1
}
retry_until "the dragged picture in category 4" 50 click_category4 gmap_has "shown 4 1 1"
gmap_has "picture $first " || fail "picture $first is not in category 4"
echo "PASS"
exit 0
