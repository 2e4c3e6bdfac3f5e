#!/bin/bash
# End-to-end run of the clipboard between programs: a picture another
# program copied (xclip) is pasted with Ctrl+V where the pointer is; the
# picture object copied with Ctrl+C is read back by another program as
# image/png with its size and pixels (its transparent part on white); a
# second editor (its own data folders, so it does not hand over to the
# first) pastes the copied object from the editor's own clipboard type.
# Usage: e2e_clipboard.sh VARNOTI E2E_CHECK ANNOTATE_CHECK WORKDIR
set -u
VARNOTI=$1
CHECK=$2
ACHECK=$3
WORK=$4
command -v xclip >/dev/null || { echo "skipped: xclip missing"; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# What another program copies: a grey 120 x 80 picture with a transparent
# window.
SRC="$WORK/copied.png"
"$CHECK" make "$SRC" 120 80 || fail "cannot make the copied picture"
"$ACHECK" hole "$SRC" 10 10 40 30 || fail "cannot make the transparent part"
read -r _ GR GG GB <<<"$("$ACHECK" pixel "$SRC" 60 60)"

PIC="$WORK/first.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the first picture"
start_editor "$VARNOTI" "$PIC"
picture_origin

# xclip keeps serving the clipboard in the background until the editor
# takes it over.
xclip -selection clipboard -t image/png -i "$SRC" >/dev/null 2>&1 || fail "xclip cannot offer the picture"
targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
wait_until "the picture offered by xclip" sh -c "xclip -selection clipboard -t TARGETS -o | grep -qx image/png"
# A paste goes where the window last saw the pointer.
point_at 30 40
xdotool key ctrl+v
# The pasted picture object is selected: Ctrl+C copies it.
xdotool key ctrl+c
owns_objects() { targets | grep -qx application/x-varnoti-objects; }
wait_until "the editor's objects on the clipboard" owns_objects

OUT="$WORK/pasted_elsewhere.png"
xclip -selection clipboard -t image/png -o >"$OUT" || fail "xclip cannot read image/png"
"$ACHECK" pixel "$OUT" 119 79 >/dev/null || fail "the clipboard picture is smaller than 120 x 80"
"$ACHECK" pixel "$OUT" 120 79 >/dev/null 2>&1 && fail "the clipboard picture is wider than 120"
"$ACHECK" pixel "$OUT" 119 80 >/dev/null 2>&1 && fail "the clipboard picture is higher than 80"
read -r A R G B <<<"$("$ACHECK" pixel "$OUT" 20 20)"
[ "$A $R $G $B" = "255 255 255 255" ] || fail "the transparent part is not white on the clipboard ($A $R $G $B)"
read -r A R G B <<<"$("$ACHECK" pixel "$OUT" 60 60)"
[ "$A $R $G $B" = "255 $GR $GG $GB" ] || fail "the grey part changed on the clipboard ($A $R $G $B)"

# The first editor pasted at the pointer.
save_and_wait "$PIC"
"$ACHECK" objects "$PIC" >"$WORK/first.txt" || fail "cannot read the first project"
cat "$WORK/first.txt"
grep -qx "other 30 40 149 119" "$WORK/first.txt" || fail "the picture was not pasted at the pointer"

# A second editor with folders of its own, so that it starts a window of
# its own rather than handing the file to the first.
FIRST=$EDITOR
SECOND_PIC="$WORK/second.png"
"$CHECK" make "$SECOND_PIC" 500 400 || fail "cannot make the second picture"
mkdir -p "$WORK/data2" "$WORK/home/share2"
# The second window writes its own widget map; the helpers read that one.
MAP2="$WORK/map2.txt"
map_has() { awk -v n="$1" '$1 == n || $0 == n { found = 1 } END { exit !found }' "$MAP2" 2>/dev/null; }
read_picture() {
    PX= PY= PZOOM= PW= PH=
    read -r PX PY PZOOM PW PH <<<"$(awk '$1 == "picture" { print $2, $3, $4, $5, $6 }' "$MAP2" 2>/dev/null)"
    [ -n "$PH" ]
}
VARNOTI_WIDGET_MAP="$MAP2" XDG_DATA_HOME="$WORK/home/share2" VARNOTI_DATA_DIR="$WORK/data2" "$VARNOTI" "$SECOND_PIC" >>"$WORK/editor2.log" 2>&1 &
EDITOR=$!
PIDS+=($EDITOR)
wait_until "the second window showing $SECOND_PIC" map_has "file $SECOND_PIC"
wait_until "the keyboard focus on the second window" editor_focused
wait_until "the second picture on the screen" picture_shown
kill -0 "$FIRST" || fail "the first editor ended"
picture_origin
point_at 50 60
xdotool key ctrl+v
save_and_wait "$SECOND_PIC"
"$ACHECK" objects "$SECOND_PIC" >"$WORK/second.txt" || fail "cannot read the second project"
cat "$WORK/second.txt"
grep -qx "other 50 60 169 139" "$WORK/second.txt" || fail "the copied object did not arrive in the second window"
echo "PASS"
exit 0
