#!/bin/bash
# End-to-end run of `varnoti --capture full --edit` under Xvfb and openbox:
# with an editor running, the capture opens there as a new picture the size
# of the screen and the command ends at once; without one, the command
# starts the editor with the capture.
# Usage: e2e_capture_edit.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
export E2E_SCREEN=1000x700
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

screen_sized_picture() { read_picture && [ "$PW" = 1000 ] && [ "$PH" = 700 ]; }

"$CHECK" make "$WORK/pic.png" 300 200 || fail "cannot make the picture"
start_editor "$VARNOTI" "$WORK/pic.png"
timeout "$E2E_TIMEOUT" "$VARNOTI" --capture full --edit >"$WORK/edit.log" 2>&1 || fail "capture to the running editor failed: $(cat "$WORK/edit.log")"
wait_until "the capture as the running editor's picture" screen_sized_picture
kill -0 "$EDITOR" 2>/dev/null || fail "the editor ended"
stop_editor

# No editor running: the command becomes the editor, showing the capture.
rm -f "$WORK/map.txt"
"$VARNOTI" --capture full --edit >>"$WORK/editor.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)
wait_until "the editor started with the capture" screen_sized_picture
echo "PASS"
exit 0
