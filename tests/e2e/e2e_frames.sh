#!/bin/bash
# End-to-end run of a band frame and a watermark after a 16:9 crop and a
# quarter turn: a rectangle drawn on the picture, the crop and the turn as
# in the canvas run, then the frame catalogue opened with the Frames button,
# its Band tab chosen and the first band ("Rounded", 5 pixels, yellow)
# applied with the dialog's OK, then the watermark dialog from the "More"
# menu switched on with a red picture, and the picture saved. The saved
# picture is 10 pixels larger each way, the white canvas at the outer edge
# and yellow in the band, shows the watermark at the bottom right, and its
# project keeps the rectangle moved by the frame's margin; reopened, the
# window shows the framed picture.
# Usage: e2e_frames.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

PIC="$WORK/frames.png"
WM="$WORK/mark.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
# The watermark: 60 x 40 opaque red.
python3 - "$WM" <<'PY' || fail "cannot make the watermark"
import struct, sys, zlib
w, h = 60, 40
raw = b"".join(b"\0" + b"\xff\x00\x00\xff" * w for _ in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
map_keys "$WM"
start_editor "$VARNOTI" "$PIC"
picture_origin

png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
pixel() { "$ACHECK" pixel "$PIC" "$1" "$2"; }

choose_tool sbShape3 "tool 3"
drag 150 100 250 160
wait_line "the rectangle's top edge" 160 100 240 100

choose_tool sbToolCrop "tool 1"
drag 100 50 420 330
xdotool mousemove --sync $((PX + 419)) $((PY + 329)) click 3
wait_until "the edit pop-up with the crop ratios" map_has muCropRestrainRatio
click_control muCropRestrainRatio
wait_until "the crop ratio menu" map_has muCropRatio8
click_control muCropRatio8
wait_until "the pop-up closed" map_lacks muCropRatio8
xdotool key Return
cropped() { read_picture && [ "$PW" -lt 640 ]; }
wait_until "the cropped picture" cropped
W0=$PW
H0=$PH
click_control sbRotate
wait_until "the rotate menu" map_has muRotateRight90
click_control muRotateRight90
turned() { read_picture && [ "$PW" = "$H0" ] && [ "$PH" = "$W0" ]; }
wait_until "the turned picture" turned

# The band frame: Frames button, Band tab, the first thumbnail, OK.
click_control sbFrames
wait_until "the frame catalogue beside the picture" map_has lstFrames
click_control tabFrame1
read -r LX LY <<<"$(awk '$1 == "lstFrames" { print $2, $3 }' "$WORK/map.txt")"
# The list is rebuilt for the tab; its first cell holds band 1 from then on.
xdotool mousemove $((LX + 43)) $((LY + 45)) click 1
wait_dialog frmImageFrames "the frames dialog"
click_control btnOk
wait_until "the dialog closed" map_lacks frmImageFrames
framed() { read_picture && [ "$PW" = $((H0 + 10)) ] && [ "$PH" = $((W0 + 10)) ]; }
wait_until "the framed picture" framed

# The watermark from the "More" menu.
click_control sbMore
wait_until "the More menu" map_has muWatermark
click_control muWatermark
wait_dialog frmImageWatermark "the watermark dialog"
# The check box is wider than its text: click its box, at the left.
read -r CX CY CH <<<"$(awk '$1 == "chkEnabled" { print $2, $3, $5 }' "$WORK/map.txt")"
xdotool mousemove $((CX + 8)) $((CY + CH / 2)) click 1
click_control editFile
xdotool key ctrl+a
type_text "$WM"
click_control btnOk
wait_until "the watermark dialog closed" map_lacks frmImageWatermark
save_and_wait "$PIC"

read -r SW SH <<<"$(png_size "$PIC")"
[ "$SW" = $((H0 + 10)) ] && [ "$SH" = $((W0 + 10)) ] || fail "the saved picture is $SW x $SH, not $((H0 + 10)) x $((W0 + 10))"
# The outer half of the margin is transparent, saved on the white canvas.
read -r A R G B <<<"$(pixel $((SW / 2)) 0)"
[ "$R" = 255 ] && [ "$G" = 255 ] && [ "$B" = 255 ] || fail "the outer edge of the margin is not the canvas ($A $R $G $B)"
read -r A R G B <<<"$(pixel $((SW / 2)) 4)"
[ "$A" = 255 ] && [ "$R" = 255 ] && [ "$G" = 255 ] && [ "$B" = 0 ] || fail "the band is not yellow ($A $R $G $B)"
read -r A R G B <<<"$(pixel 30 $((SH / 2)))"
[ "$A" = 255 ] && [ "$R" = 128 ] || fail "the middle of the picture changed ($A $R $G $B)"
# Bottom right, margins of 10 %, opacity 127 of red over the grey picture.
WX=$((SW - 60 - (SW + 5) / 10 + 30))
WY=$((SH - 40 - (SH + 5) / 10 + 20))
read -r A R G B <<<"$(pixel $WX $WY)"
[ "$R" -gt 170 ] && [ "$G" -lt 100 ] || fail "no watermark at $WX $WY ($A $R $G $B)"
"$ACHECK" objects "$PIC" >"$WORK/objects.txt" || fail "cannot read the project"
cat "$WORK/objects.txt"
[ "$(wc -l <"$WORK/objects.txt")" = 1 ] || fail "the project does not hold exactly the rectangle"
grep -q '^other 55 55 ' "$WORK/objects.txt" || fail "the rectangle did not move with the frame"
stop_editor

rm -f "$WORK/map.txt"
"$VARNOTI" "$PIC" >>"$WORK/editor.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)
wait_until "the window showing $PIC again" map_has "file $PIC"
reopened() { read_picture && [ "$PW" = "$SW" ] && [ "$PH" = "$SH" ]; }
wait_until "the reopened picture, $SW x $SH" reopened
echo "PASS"
exit 0
