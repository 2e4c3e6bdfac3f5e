#!/bin/bash
# End-to-end walk of the window's menus: every menu of the toolbar and the
# edit pop-up (with an object selected, with a selection, with a crop frame
# and with nothing) is opened, every sub-menu in it is opened, and every item
# that opens a dialog is chosen and the dialog closed with Escape. Afterwards
# the editor still runs, reports its picture unchanged, and the picture on
# the screen is the same, pixel for pixel, as before the walk.
# With E2E_SHOTS=DIR it also leaves a screenshot of every menu in DIR.
# Usage: e2e_menus.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
command -v import >/dev/null || { echo "skipped: import (ImageMagick) missing"; exit 77; }

# The toolbar's menus: the control that opens each, and the menu.
MENUS=(
    "sbSaveMenu pmSave"
    "sbPaste pmPaste"
    "sbCopy pmCopy"
    "sbRotate pmRotate"
    "sbMore pmMore"
    "btnMenu pmMenu"
    "sbGradient pmGradient"
    "btnPenStyle pmPenStyle"
    "sbZoom pmZoom"
)
# Items that open a dialog: the control that opens their menu, then the
# items to choose in order (a sub-menu's item after the item that opens it).
DIALOGS=(
    "sbNew"
    "sbOpen"
    "sbSaveMenu muSaveAs"
    "sbPrint"
    "sbCanvas"
    "sbPaste muPasteImageFromFile"
    "sbRotate muRotateCustom"
    "sbMore muImageSize"
    "sbMore muImageTransform"
    "sbMore muImageSkew"
    "sbMore muColorAdjust"
    "sbMore muWatermark"
    "sbMore muBatchProcess"
    "sbMore muReplaceOriginal"
    "sbMore muExportOriginal"
    "btnMenu muSettings"
    "btnMenu muAbout"
    "imgShadow"
    "imgReflect"
    "sbGradient muGradient1"
    "cbColor cbColorMore"
)

PIC="$WORK/menus.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
MAIN=$(xdotool getwindowfocus)
picture_origin
SHOT=0
shot() {
    [ -n "${E2E_SHOTS:-}" ] || return 0
    mkdir -p "$E2E_SHOTS"
    SHOT=$((SHOT + 1))
    import -window root "$E2E_SHOTS/$(printf %02d $SHOT)-$1.png" || fail "cannot take the screenshot of $1"
}

# A rectangle, saved, so that the walk starts from an unchanged picture with
# an object on it.
choose_tool sbShape3 "tool 3"
drag 150 100 250 160
wait_line "the rectangle's top edge" 160 100 240 100
save_and_wait "$PIC"
wait_until "the picture reported unchanged after saving" map_has "changed 0"
SUM=$(md5sum <"$PIC")
PROJECT_SUM=$(md5sum <"$PIC.vtda")

# The picture as the screen shows it, raw pixels (no file header that could
# carry a time), with the pointer off the window.
screen_picture() {
    pointer_off
    read_picture || fail "no picture in the widget map"
    import -window root -crop "${PW}x${PH}+${PX}+${PY}" +repage "rgb:$1" || fail "cannot read the screen"
}

menu_items() { awk -v n="$1" '$1 == "items" && $2 == n { for (i = 3; i <= NF; ++i) print $i }' "$WORK/map.txt"; }
menu_open() { awk -v n="$1" '$1 == "items" && $2 == n { f = 1 } END { exit !f }' "$WORK/map.txt" 2>/dev/null; }
menus_closed() { ! grep -q '^items ' "$WORK/map.txt"; }

# walk_menu MENU: the open menu MENU, and every sub-menu in it, opened in
# turn by clicking the item that opens it.
walk_menu() {
    local item name
    shot "$1"
    for item in $(menu_items "$1"); do
        case "$item" in
        *">")
            # An enabled item that opens a sub-menu.
            name=${item%>}
            click_until "$name" "the sub-menu $name of $1" menu_open "$name"
            walk_menu "$name"
            ;;
        esac
    done
}

# close_menus: Escape until no menu is open (again every second: a menu
# that has just opened may not have the keyboard yet).
close_menus() { retry_until "the menus closed" 10 press_escape menus_closed; }
press_escape() { xdotool key Escape; }

# open_menu OPENER MENU: clicks OPENER until the map lists MENU's items.
open_menu() { click_until "$1" "the menu $2" menu_open "$2"; }

# The window with the focus is another window of the editor (a dialog).
dialog_up() {
    local f
    f=$(xdotool getwindowfocus 2>/dev/null)
    [ -n "$f" ] && [ "$f" != "$MAIN" ] && [ "$(xdotool getwindowpid "$f" 2>/dev/null)" = "$EDITOR" ]
}
main_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$MAIN" ]; }

# open_dialog OPENER [ITEM...]: clicks OPENER, then each ITEM as it shows,
# waits for the dialog, takes its picture and closes it with Escape. A click
# the window missed is repeated; once the modal dialog is up a repeated
# click cannot reach the window.
open_dialog() {
    local what="$*" controls=("$@") i next
    for ((i = 0; i < ${#controls[@]}; ++i)); do
        next=${controls[i + 1]:-}
        wait_until "the control ${controls[i]}" map_has "${controls[i]}"
        if [ -n "$next" ]; then
            click_until "${controls[i]}" "the item $next" map_has "$next"
        else
            click_until "${controls[i]}" "the dialog of $what" dialog_up
        fi
    done
    shot "dialog-${what// /-}"
    retry_until "the dialog of $what closed" 10 press_escape main_focused
    wait_until "no menu left open after $what" menus_closed
    wait_until "the picture unchanged after the dialog of $what" map_has "changed 0"
}

screen_picture "$WORK/before.rgb"

for m in "${MENUS[@]}"; do
    read -r opener menu <<<"$m"
    open_menu "$opener" "$menu"
    walk_menu "$menu"
    close_menus
done

# The edit pop-up in four states: the rectangle selected (a right click on
# its edge selects it), nothing selected, a selection, a crop frame.
edit_menu() {
    xdotool mousemove --sync $((PX + $1)) $((PY + $2)) click 3
    wait_until "the edit pop-up ($3)" menu_open pmEdit
    walk_menu pmEdit
    close_menus
}
edit_menu 200 100 "object"
wait_until "the rectangle selected" map_has "selected 1"
wait_until "the picture unchanged after the menus" map_has "changed 0"

for d in "${DIALOGS[@]}"; do
    # shellcheck disable=SC2086
    open_dialog $d
done

# As before the walk: the rectangle tool, the rectangle selected.
screen_picture "$WORK/after.rgb"
cmp -s "$WORK/before.rgb" "$WORK/after.rgb" || fail "the picture on the screen changed during the walk"
map_has "changed 0" || fail "the editor reports the picture changed"

# Then with nothing selected, with a selection and with a crop frame (each
# an edit step of its own), both taken away again: the pixels stay as they
# were.
choose_tool sbSelection0 "tool 14 0"
wait_until "the rectangle no longer selected" map_has "selected 0"
screen_picture "$WORK/plain.rgb"
edit_menu 500 300 "nothing selected"
drag 400 250 500 330
wait_until "the selection" map_has "selection 100 80"
edit_menu 450 290 "selection"
xdotool key ctrl+d
wait_until "the selection removed" map_lacks selection
choose_tool sbToolCrop "tool 1"
drag 100 50 420 330
edit_menu 419 329 "crop frame"
xdotool key Escape
choose_tool sbSelection0 "tool 14 0"
screen_picture "$WORK/last.rgb"
cmp -s "$WORK/plain.rgb" "$WORK/last.rgb" || fail "the picture on the screen changed with the selection or crop frame"
stop_editor
[ "$(md5sum <"$PIC")" = "$SUM" ] || fail "the picture file changed"
[ "$(md5sum <"$PIC.vtda")" = "$PROJECT_SUM" ] || fail "the project file changed"
echo "PASS"
exit 0
