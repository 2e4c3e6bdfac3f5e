#!/bin/bash
# Starts the editor again and again on a picture that has its project file,
# each time from the same saved state (picture, project, data folder), and
# counts the starts whose window never shows the picture. A start that does
# not show it within TIMEOUT seconds gets a debugger attached, and the
# threads' stacks are kept as hang-N.txt in the work folder.
# Usage: start_loop.sh VARNOTI E2E_CHECK WORKDIR [RUNS] [TIMEOUT]
# The first run makes the state: a picture with a saved project (Ctrl+S
# after a rectangle is drawn), left by an editor ended with SIGTERM.
set -u
VARNOTI=$1
CHECK=$2
WORK=$3
RUNS=${4:-100}
LIMIT=${5:-40}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e" && pwd)
source "$HERE/e2e_lib.sh"

PIC="$WORK/loop.png"
"$CHECK" make "$PIC" 640 420 || fail "cannot make the picture"
start_editor "$VARNOTI" "$PIC"
picture_origin
choose_tool sbShape2
drag 100 100 300 250
save_and_wait "$PIC"
stop_editor
[ -f "$PIC.vtda" ] || fail "no project file was saved"
mkdir -p "$WORK/saved"
cp -a "$WORK/data" "$WORK/home" "$PIC" "$PIC.vtda" "$WORK/saved/"

shown() { map_has "file $PIC"; }
hangs=0
slowest=0
for ((i = 1; i <= RUNS; i++)); do
    rm -rf "$WORK/data" "$WORK/home" "$WORK/map.txt"
    cp -a "$WORK/saved/data" "$WORK/saved/home" "$WORK/"
    cp -a "$WORK/saved/loop.png" "$WORK/saved/loop.png.vtda" "$WORK/"
    start=$(date +%s%N)
    "$VARNOTI" "$PIC" >>"$WORK/editor.log" 2>&1 &
    EDITOR=$!
    ok=0
    while kill -0 "$EDITOR" 2>/dev/null; do
        if shown; then ok=1; break; fi
        if [ $(( ($(date +%s%N) - start) / 1000000000 )) -ge "$LIMIT" ]; then break; fi
        sleep 0.05
    done
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ "$ok" = 1 ]; then
        [ "$took" -gt "$slowest" ] && slowest=$took
    else
        hangs=$((hangs + 1))
        echo "run $i: no window after ${took} ms"
        timeout 60 gdb -p "$EDITOR" -batch -ex "thread apply all bt 40" >"$WORK/hang-$i.txt" 2>&1
    fi
    kill "$EDITOR" 2>/dev/null
    wait "$EDITOR" 2>/dev/null
    EDITOR=
    [ $((i % 25)) = 0 ] && echo "$i starts, $hangs without a window"
done
echo "starts=$RUNS hangs=$hangs slowest-shown-ms=$slowest"
