#!/bin/bash
# End-to-end run of screen capture under Xvfb and openbox: a window with a
# known pattern is captured in full, as the active window, by a rectangle
# chosen with the pointer and as the window under the pointer, each compared
# pixel by pixel; Escape on the picker gives the keyboard and the pointer
# back; the editor's hot key opens the picker; a capture to a file works
# with and without a running editor.
# Usage: e2e_capture.sh VARNOTI E2E_CHECK CAPTURE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
CAPCHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# The library's failure report, with this test's own logs first.
E2E_LOGS="pattern full active rect window esc full2"

# The pattern window, managed (framed) by openbox.
"$CAPCHECK" pattern 300 200 "$WORK/pattern.id" >"$WORK/pattern.log" 2>&1 &
PIDS+=($!)
wait_until "the pattern window" test -s "$WORK/pattern.id"
WID=$(cat "$WORK/pattern.id")
xdotool windowactivate --sync "$WID" >/dev/null 2>&1 || true
pattern_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ]; }
wait_until "the pattern window to be active" pattern_active

# capture NAME ARGS...: runs a capture in the background (sets CAP).
capture() {
    local name=$1
    shift
    "$VARNOTI" --capture "$@" >"$WORK/$name.log" 2>&1 &
    CAP=$!
    PIDS+=($CAP)
}
# finished PID: the process has ended.
finished() { ! kill -0 "$1" 2>/dev/null; }
held() { ! "$CAPCHECK" grab; }
free_again() { "$CAPCHECK" grab; }

# Full screen, no editor running.
"$VARNOTI" --capture full -o "$WORK/full.png" >"$WORK/full.log" 2>&1 || fail "full-screen capture failed: $(cat "$WORK/full.log")"
"$CAPCHECK" compare "$WORK/full.png" "$WID" screen || fail "the full-screen capture does not show the window"

# The active window, with its frame.
"$VARNOTI" --capture active -o "$WORK/active.png" >"$WORK/active.log" 2>&1 || fail "active-window capture failed: $(cat "$WORK/active.log")"
"$CAPCHECK" compare "$WORK/active.png" "$WID" frame || fail "the active-window capture is not the window"

# A rectangle chosen with two clicks; both corners are included.
read -r WX WY <<<"$(xwininfo -id "$WID" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')"
X1=$((WX + 40)) Y1=$((WY + 30)) X2=$((WX + 139)) Y2=$((WY + 109))
capture rect rect -o "$WORK/rect.png"
wait_until "the picker holding the keyboard and the pointer" held
xdotool mousemove --sync "$X2" "$Y2" click 1 mousemove --sync "$X1" "$Y1" click 1
wait_until "the rectangle capture to end" finished "$CAP"
wait "$CAP" || fail "rectangle capture failed: $(cat "$WORK/rect.log")"
"$CAPCHECK" compare "$WORK/rect.png" "$WID" rect "$X1" "$Y1" 100 80 || fail "the rectangle capture is wrong"

# The window under the pointer: the first click starts, the second takes it.
capture window window -o "$WORK/window.png"
wait_until "the picker holding the keyboard and the pointer" held
xdotool mousemove --sync $((WX + 150)) $((WY + 100)) click 1 click 1
wait_until "the window capture to end" finished "$CAP"
wait "$CAP" || fail "window capture failed: $(cat "$WORK/window.log")"
"$CAPCHECK" compare "$WORK/window.png" "$WID" frame || fail "the window capture is not the window"

# Escape cancels and gives every grab back.
capture esc rect -o "$WORK/esc.png"
wait_until "the picker holding the keyboard and the pointer" held
xdotool key Escape
wait_until "the cancelled capture to end" finished "$CAP"
wait "$CAP"
[ $? = 1 ] || fail "a cancelled capture must end with status 1"
[ ! -e "$WORK/esc.png" ] || fail "a cancelled capture wrote a file"
wait_until "the keyboard and pointer free again" free_again

# The editor: its hot key Ctrl+Shift+S opens the picker, Escape closes it
# and the editor keeps running without holding the keyboard.
"$CHECK" make "$WORK/pic.png" 300 200 || fail "cannot make the picture"
start_editor "$VARNOTI" "$WORK/pic.png"
xdotool key ctrl+shift+s
wait_until "the picker opened by the hot key" held
xdotool key Escape
wait_until "the keyboard and pointer free after Escape" free_again
kill -0 "$EDITOR" 2>/dev/null || fail "the editor ended"
editor_visible() { xdotool search --onlyvisible --pid "$EDITOR" >/dev/null 2>&1; }
wait_until "the editor's window back on the screen" editor_visible

# The full-screen hot key with the editor on the screen: the capture (read
# back through the clipboard) shows what is under the editor, not the
# editor: its area differs from a capture taken with the editor shown, and
# a corner where no window is equals the capture taken before any editor.
if command -v xclip >/dev/null; then
    EWIN=$(xdotool search --onlyvisible --pid "$EDITOR" 2>/dev/null | head -1)
    [ -n "$EWIN" ] || fail "no editor window"
    eval "$(xdotool getwindowgeometry --shell "$EWIN" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
    read -r SW SH <<<"$(xdotool getdisplaygeometry)"
    # The part of the editor's window on the screen.
    EX=$((X < 0 ? 0 : X)) EY=$((Y < 0 ? 0 : Y))
    EWIDTH=$(((X + WIDTH > SW ? SW : X + WIDTH) - EX)) EHEIGHT=$(((Y + HEIGHT > SH ? SH : Y + HEIGHT) - EY))
    "$VARNOTI" --capture full -o "$WORK/shown.png" >"$WORK/full2.log" 2>&1 || fail "capture beside the editor failed"
    screen_sized_picture() { read_picture && [ "$PW" = "$SW" ] && [ "$PH" = "$SH" ]; }
    xdotool key ctrl+shift+f
    wait_until "the hot key's capture in the editor" screen_sized_picture
    wait_until "the editor's window back on the screen" editor_visible
    click_until sbCopy "the copy menu" map_has muCopyImageToClipboard
    click_until muCopyImageToClipboard "the copy menu closed" map_lacks muCopyImageToClipboard
    has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
    wait_until "the capture on the clipboard" has_png
    xclip -selection clipboard -t image/png -o >"$WORK/hotkey.png" || fail "xclip cannot read the capture"
    "$CAPCHECK" differ "$WORK/hotkey.png" "$WORK/shown.png" "$EX" "$EY" "$EWIDTH" "$EHEIGHT" 90 ||
        fail "the hot key's capture shows the editor's window"
    "$CAPCHECK" same "$WORK/hotkey.png" "$WORK/full.png" $((SW - 60)) $((SH - 60)) 50 50 ||
        fail "the hot key's capture is not the screen"
fi

# A capture to a file while the editor runs does not involve it.
"$VARNOTI" --capture full -o "$WORK/full2.png" >"$WORK/full2.log" 2>&1 || fail "capture beside the editor failed: $(cat "$WORK/full2.log")"
[ -s "$WORK/full2.png" ] || fail "no file from the capture beside the editor"
kill -0 "$EDITOR" 2>/dev/null || fail "the editor ended"

# Wrong command lines: status 2 and one line.
"$VARNOTI" --capture sideways -o "$WORK/x.png" 2>"$WORK/bad.log"
[ $? = 2 ] || fail "a wrong mode must end with status 2"
[ "$(wc -l <"$WORK/bad.log")" = 1 ] || fail "a wrong command line must say one line"
echo "PASS"
exit 0
