#!/bin/bash
# End-to-end run of the editor's tray icon under Xvfb, openbox and a small
# XEmbed tray host (trayer): the icon docks in the tray; a click on it hides
# the window and another brings it back; its menu sends captures to the
# clipboard and takes a full-screen capture, compared pixel by pixel with a
# window of a known pattern; closing the window leaves the program running
# in the tray; the menu's exit item ends it.
# Usage: e2e_tray.sh VARNOTI E2E_CHECK CAPTURE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
CAPCHECK=$3
WORK=$4
command -v trayer >/dev/null || { echo "skipped: trayer missing"; exit 77; }
command -v xclip >/dev/null || { echo "skipped: xclip missing"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# The library's failure report, with this test's own logs and the tray
# menu's rows of the widget map.
E2E_LOGS="pattern trayer"
e2e_fail_details() {
    [ -f "$WORK/map.txt" ] && { echo "--- widget map"; grep -E '^(items|pmTray|muTray)' "$WORK/map.txt"; }
}

# The pattern window, at the top left, clear of the tray at the bottom.
"$CAPCHECK" pattern 300 200 "$WORK/pattern.id" >"$WORK/pattern.log" 2>&1 &
PIDS+=($!)
wait_until "the pattern window" test -s "$WORK/pattern.id"
WID=$(cat "$WORK/pattern.id")

# The tray: it owns the tray selection once it is ready to dock icons. The
# editor looks for a tray when it starts, so the tray comes first.
trayer --edge bottom --align right --widthtype request --height 32 --transparent false \
    --SetDockType true --SetPartialStrut true >"$WORK/trayer.log" 2>&1 &
PIDS+=($!)
wait_until "the tray host owning the tray selection" "$CAPCHECK" tray

"$CHECK" make "$WORK/pic.png" 300 200 || fail "cannot make the picture"
start_editor "$VARNOTI" "$WORK/pic.png"
# The editor's main window: its widest window on the screen.
EWIN=
for w in $(xdotool search --onlyvisible --pid "$EDITOR" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" | grep -E '^WIDTH=[0-9]+$')"
    [ "${WIDTH:-0}" -gt 200 ] && EWIN=$w
done
[ -n "$EWIN" ] || fail "no editor window"

# The editor's icon docked in the tray: the window the tray holds that
# belongs to the editor (sets IX IY, its centre).
icon_docked() {
    local pos
    pos=$("$CAPCHECK" tray "$EDITOR") || return 1
    read -r IX IY <<<"$pos"
    [ -n "${IY:-}" ]
}
wait_until "the editor's icon in the tray" icon_docked

viewable() { xwininfo -id "$EWIN" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable; }
click_icon() { xdotool mousemove --sync "$IX" "$IY" click 1; }

# A click on the icon hides the window, another brings it back.
click_icon
wait_until "the window hidden by a click on the icon" hidden
click_icon
wait_until "the window shown by a click on the icon" viewable
wait_until "the picture shown again" picture_shown

# tray_menu_item NAME: opens the tray menu (again every 5 s: a press on the icon
# while the window was still being shown may be lost) and clicks its item
# NAME once the widget map lists it.
open_tray_menu() { xdotool mousemove --sync "$IX" "$IY" click 3; }
tray_menu_item() {
    retry_until "the tray menu open" 50 open_tray_menu map_has "$1"
    click_control "$1"
}

# The menu lists its items in order, the capture options in sub-menus.
retry_until "the tray menu open" 50 open_tray_menu map_has pmTray
items=$(awk '$1 == "items" && $2 == "pmTray"' "$WORK/map.txt")
for item in muTrayColorPicker muTrayCaptureDefaultFormat\> muTrayCaptureOutput\> muTrayCaptureCursor \
    muTrayCaptureWindow muTrayCaptureFullScreen muTrayCaptureMenu muTrayCaptureActiveWindow \
    muTrayCaptureFixedRegion muTrayCapturePolygonRegion muTrayCaptureRegion muTrayShowMainWindow muTrayClose; do
    [[ " $items " == *" $item "* ]] || fail "the tray menu lacks $item: $items"
done
xdotool key Escape
wait_until "the tray menu closed" map_lacks pmTray

# Captures to the clipboard: the output sub-menu's item.
tray_menu_item muTrayCaptureOutput
wait_until "the output sub-menu" map_has muTrayCaptureToClipboard
click_control muTrayCaptureToClipboard
wait_until "the tray menu closed" map_lacks pmTray

# A full-screen capture from the menu: the editor leaves the screen first,
# so the capture shows the pattern window where it is.
xclip -selection clipboard -i /dev/null
tray_menu_item muTrayCaptureFullScreen
has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
wait_until "the tray's capture on the clipboard" has_png
xclip -selection clipboard -t image/png -o >"$WORK/tray.png" || fail "xclip cannot read the capture"
"$CAPCHECK" compare "$WORK/tray.png" "$WID" screen || fail "the tray's capture does not show the pattern window"
wait_until "the editor's window back after the capture" viewable

# Closing the window leaves the program in the tray; the icon brings the
# window back.
wait_until "the picture shown again" picture_shown
xdotool windowactivate --sync "$EWIN" >/dev/null 2>&1
wait_until "the keyboard focus on the editor's window" editor_focused
xdotool key alt+F4
wait_until "the window hidden by closing it" hidden
kill -0 "$EDITOR" 2>/dev/null || fail "closing the window with a tray ended the program"
icon_docked || fail "the icon left the tray when the window closed"
click_icon
wait_until "the window shown again from the tray" viewable
wait_until "the picture shown again" picture_shown

# The menu's exit item ends the program, with success.
tray_menu_item muTrayClose
ended() { ! kill -0 "$1" 2>/dev/null; }
E2E_EDITOR=$EDITOR
EDITOR=
wait_until "the program ended by the tray's exit item" ended "$E2E_EDITOR"
wait "$E2E_EDITOR"
status=$?
[ "$status" = 0 ] || fail "the tray's exit item ended the program with status $status"
echo "PASS"
exit 0
