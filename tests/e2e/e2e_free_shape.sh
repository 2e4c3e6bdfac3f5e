#!/bin/bash
# End-to-end run of the pen tool: a closed path of three nodes placed by
# clicks is saved with the picture; reopened, its corner node is dragged to
# a new place and saved again. The stored nodes and the saved pixels follow.
# Usage: e2e_free_shape.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
FCHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/pen.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# click_at X Y: a click at a picture point, the pointer there first.
# The picture's place is read anew first: the panels above it follow the
# tool's state and can move it.
click_at() {
    wait_until "the picture in place" picture_shown
    picture_origin
    xdotool mousemove --sync $((PX + $1)) $((PY + $2)) click 1
}

# Three nodes, then a click on the first one closes the path.
choose_tool sbShape16
click_at 100 100
click_at 300 100
click_at 300 300
click_at 100 100
wait_line "the path's first edge" 100 100 300 100
save_and_wait "$PIC"

"$FCHECK" nodes "$PIC" >"$WORK/nodes1.txt" || fail "cannot read the project"
cat "$WORK/nodes1.txt"
[ "$(head -1 "$WORK/nodes1.txt")" = "path 1 3" ] || fail "not one closed path of three segments"
[ "$(grep -c '^node ' "$WORK/nodes1.txt")" = 4 ] || fail "not four node lines"
grep -q '^node 300 300$' "$WORK/nodes1.txt" || fail "no node at 300, 300"
grep -q '^node 100 100$' "$WORK/nodes1.txt" || fail "no node at 100, 100"

# red_at X Y: the saved picture is red at the point (the outline's colour).
red_at() {
    local a r g b
    read -r a r g b <<<"$("$FCHECK" pixel "$PIC" "$1" "$2")"
    [ "${a:-0}" = 255 ] && [ "${r:-0}" -gt 200 ] && [ "${g:-255}" -lt 80 ] && [ "${b:-255}" -lt 80 ]
}
red_at 200 100 || fail "the first edge is not painted in the saved picture"
red_at 300 200 || fail "the second edge is not painted in the saved picture"
red_at 200 200 || fail "the closing edge is not painted in the saved picture"
red_at 250 150 && fail "the open inside of the path is painted"

# Reopen, select the path on its edge, drag the corner node.
stop_editor
start_editor "$VARNOTI" "$PIC"
picture_origin
click_at 200 100
wait_until "the picture in place" picture_shown
picture_origin
drag 300 300 360 340
wait_line "the moved edge" 300 100 360 340
save_and_wait "$PIC"

"$FCHECK" nodes "$PIC" >"$WORK/nodes2.txt" || fail "cannot read the project again"
cat "$WORK/nodes2.txt"
[ "$(head -1 "$WORK/nodes2.txt")" = "path 1 3" ] || fail "the path changed its shape"
grep -q '^node 360 340$' "$WORK/nodes2.txt" || fail "the dragged node is not at 360, 340"
grep -q '^node 300 300$' "$WORK/nodes2.txt" && fail "the node stayed at 300, 300"
red_at 330 220 || fail "the moved edge is not painted in the saved picture"
red_at 300 200 && fail "the old edge is still painted in the saved picture"
echo "PASS"
exit 0
