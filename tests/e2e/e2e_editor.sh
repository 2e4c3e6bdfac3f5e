#!/bin/bash
# End-to-end run of the editor under Xvfb and openbox, driven by xdotool:
# open a picture, pick the rectangle tool, drag on the picture, Ctrl+S, then
# check the saved picture and its project; a second start hands its file to
# the running window and ends.
# Usage: e2e_editor.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

"$CHECK" make "$WORK/pic.png" 600 400 || fail "cannot make the picture"
"$CHECK" make "$WORK/other.png" 300 200 || fail "cannot make the second picture"
start_editor "$VARNOTI" "$WORK/pic.png"

# The rectangle tool; a drag from picture point (100, 80) to (300, 230).
choose_tool sbShape3 "tool 3"
picture_origin
drag 100 80 300 230
wait_line "the rectangle's top side" 100 80 300 80
save_and_wait "$WORK/pic.png"

"$CHECK" rect "$WORK/pic.png" 100 80 300 230 || fail "the saved picture or project is wrong"

# A second start hands its file over and ends.
timeout "$E2E_TIMEOUT" "$VARNOTI" "$WORK/other.png" >"$WORK/second.log" 2>&1
rc=$?
[ $rc = 0 ] || fail "the second start ended with $rc"
wait_until "other.png in the running window" map_has "file $WORK/other.png"
kill -0 "$EDITOR" 2>/dev/null || fail "the first editor ended"
echo "PASS"
exit 0
