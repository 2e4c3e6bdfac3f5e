#!/bin/bash
# End-to-end run of the polygon tool: a five-pointed star chosen in the
# shape pop-up and drawn with one drag, saved; the picture reopened, the
# star's outer vertex dragged outward, saved again. The project's rows keep
# the star (ten vertices, the same centre, the inner radius) and the saved
# picture shows the longer point.
# Usage: e2e_polygon.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
PCHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/star.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# The polygon tool, its shape pop-up, the five-pointed star.
choose_tool sbShape10 "tool 10"
wait_until "the polygon tool's shape button" map_has sbPolygonStyle
click_control sbPolygonStyle
wait_until "the shape pop-up" map_has sbPolygonStyle4
click_control sbPolygonStyle4
wait_until "the shape pop-up closed" map_lacks sbPolygonStyle4

# A 200 x 200 drag: outer radius 100, inner 40, centre (300, 200); vertex 0
# (outer) at -18 degrees is (395, 169), vertex 1 (inner) at 18 degrees (338, 212).
drag 200 100 399 299
wait_line "the star's first edge" 395 169 338 212
save_and_wait "$PIC"
"$PCHECK" polygons "$PIC" >"$WORK/rows1.txt" || fail "cannot read the project"
cat "$WORK/rows1.txt"
grep -qx "polygon 4 10 300 200 100 40" "$WORK/rows1.txt" || fail "the saved star is not the one drawn"
grep -qx "vertex 0 395 169" "$WORK/rows1.txt" || fail "vertex 0 of the saved star is not at (395, 169)"
stop_editor

# Reopened: the star comes back from the project; its outer vertex 0 is
# dragged half as far again outward, to (443, 154).
start_editor "$VARNOTI" "$PIC"
picture_origin
wait_line "the reopened star's first edge" 395 169 338 212
# A click on the star's outline selects it (and shows its vertex handles).
click_at() { xdotool mousemove --sync $((PX + $1)) $((PY + $2)) click 1; }
# The map counts the selected objects; a click that lands before the window
# takes input is repeated every 5 s.
click_star() { click_at 366 191; }
retry_until "the star selected by a click on its outline" 50 click_star map_has "selected 1"
drag 395 169 443 154
wait_line "the longer point" 443 154 338 212
save_and_wait "$PIC"
"$PCHECK" polygons "$PIC" >"$WORK/rows2.txt" || fail "cannot read the project"
cat "$WORK/rows2.txt"
read -r _ STYLE N CX CY R0 R1 <<<"$(grep '^polygon ' "$WORK/rows2.txt")"
[ "$STYLE $N $CX $CY" = "4 10 300 200" ] || fail "the star changed its kind or centre: $STYLE $N $CX $CY"
[ "$R0" -ge 150 ] && [ "$R0" -le 151 ] || fail "the dragged outer radius is $R0, not 150"
[ "$R1" -ge 39 ] && [ "$R1" -le 41 ] || fail "the inner radius changed to $R1"
grep -qx "vertex 0 443 154" "$WORK/rows2.txt" || fail "vertex 0 did not follow the pointer to (443, 154)"

# The saved picture: red outline at the new tip's edge, grey where nothing is.
# The edge from the new tip (443, 154) to vertex 1 (338, 212) passes (420, 167).
red=0
for Y in 166 167 168; do
    read -r A R G B <<<"$("$PCHECK" pixel "$PIC" 420 $Y)"
    echo "edge pixel 420,$Y: $A $R $G $B"
    [ "$A" = 255 ] && [ "$R" -gt 200 ] && [ "$G" -lt 60 ] && red=1
done
[ "$red" = 1 ] || fail "the longer point's edge is not painted red"
read -r A R G B <<<"$("$PCHECK" pixel "$PIC" 600 380)"
[ "$R $G $B" = "128 128 128" ] || fail "the picture away from the star is not grey ($R $G $B)"
echo "PASS"
exit 0
