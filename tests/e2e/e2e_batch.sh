#!/bin/bash
# End-to-end run of batch processing through the window: the editor shows a
# 320 x 200 picture; "More > Batch processing" opens the dialog, both
# folders are chosen in the folder dialog by typing their paths, PNG is
# chosen and Start pressed. The three pictures of the source folder (two of
# another size, one damaged file beside them) come out as PNG files of the
# editor's picture size, and the summary appears.
# Usage: e2e_batch.sh VARNOTI E2E_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
# Qt's own folder dialog, whose line edit the script types into.
unset QT_QPA_PLATFORMTHEME

SRC="$WORK/source pictures"
DST="$WORK/out"
mkdir -p "$SRC" "$DST"
"$CHECK" make "$SRC/one.png" 640 420 || fail "cannot make the pictures"
"$CHECK" make "$SRC/two.png" 200 300 || fail "cannot make the pictures"
"$CHECK" make "$SRC/three.png" 100 100 || fail "cannot make the pictures"
printf 'not a picture' >"$SRC/broken.jpg"
PIC="$WORK/recipe.png"
"$CHECK" make "$PIC" 320 200 || fail "cannot make the picture"
map_keys "$SRC$DST"
start_editor "$VARNOTI" "$PIC"

click_until sbMore "the More menu" map_has muBatchProcess
click_control muBatchProcess
wait_dialog frmBatchProcess "the batch dialog"

# The folder dialog's window (titled "Choose the ... folder") has the
# keyboard focus; no such window is on the screen any more.
folder_dialog_focused() { xdotool getwindowfocus getwindowname | grep -qE 'folder|文件夹'; }
no_folder_dialog() { ! xdotool search --onlyvisible --name 'Choose the (source|output) folder|文件夹' >/dev/null; }

# choose_folder BUTTON PATH: the folder dialog from BUTTON, PATH typed in
# its name field (which has the focus when the dialog opens).
choose_folder() {
    click_until "$1" "the folder dialog" map_has fileNameEdit
    wait_until "the keyboard focus on the folder dialog" folder_dialog_focused
    xdotool key ctrl+a
    type_text "$2"
    xdotool key Return
    wait_until "the folder dialog closed" map_lacks dlgChooseFolder
    wait_until "the folder dialog gone from the screen" no_folder_dialog
}
choose_folder btnSelectSourcePath "$SRC"
choose_folder sbSelectOutputPath "$DST"
click_control rbFormatPNG
# The quality box shows only with JPG.
wait_until "PNG chosen" map_lacks cbQuality
click_control btnStartProcess
wait_until "the summary of the run" map_has msgBatchSummary

outputs() { ls "$DST" | sort | tr '\n' ' '; }
[ "$(outputs)" = "broken.png one.png three.png two.png " ] && fail "the damaged file gave an output"
[ "$(outputs)" = "one.png three.png two.png " ] || fail "outputs are: $(outputs)"
for f in one two three; do
    size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$DST/$f.png")
    [ "$size" = "320x200" ] || fail "$f.png is $size, not the editor's 320x200"
done
echo "PASS"
exit 0
