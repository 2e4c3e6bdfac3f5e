# Shared steps of the end-to-end scripts: a private home and data folder, an
# Xvfb display of the server's choosing with openbox, the editor started
# with a widget map, and helpers to drive it and to wait for what it shows.
# Source it after setting WORK and CHECK (e2e_check), and E2E_SCREEN
# (WxH) for a screen size other than 1280x900; it sets DISPLAY, PIDS and
# the fail handler.
#
# Nothing here sleeps for a fixed time: every step that needs the editor,
# the server or a file to be in some state waits for that state with
# wait_until, which gives up after E2E_TIMEOUT seconds with a message that
# names what it waited for. Input from xdotool reaches the editor in the
# order it was sent, so a step only waits where the next one needs a state
# (a window, a field, a file) rather than the end of an earlier input.

for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done

E2E_TIMEOUT=${E2E_TIMEOUT:-60}

rm -rf "$WORK"
mkdir -p "$WORK/home" "$WORK/run" "$WORK/data"
chmod 700 "$WORK/run"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/home/share" \
       XDG_CONFIG_HOME="$WORK/home/config" VARNOTI_DATA_DIR="$WORK/data"
export QT_QPA_PLATFORM=xcb
# No session bus here, and none to be launched: without an address libdbus
# would fork a launcher from the editor (for Qt's accessibility bridge,
# while the window is built). A child forked while another thread holds the
# sanitizer's allocator lock waits for it forever, and so does the window
# for the child's answer. An address where nothing listens fails at once.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/run/no-bus"
# xdotool reads the text to type through the locale; keys go to the window
# without an input method in between.
export LC_ALL=C.UTF-8
unset QT_IM_MODULE XMODIFIERS

PIDS=()
EDITOR=
e2e_cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap e2e_cleanup EXIT
# Ends the test with MESSAGE and the last lines of the programs' logs: a
# test's own logs in WORK are named in E2E_LOGS (before the editor's), and
# a function e2e_fail_details, when the test defines one, adds its own.
fail() {
    local log
    echo "FAIL: $*"
    # With E2E_FAIL_SHOT=FILE, what the screen showed.
    if [ -n "${E2E_FAIL_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$E2E_FAIL_SHOT"; fi
    # What the editor's threads were doing, for a window that never came or a
    # state never reached.
    if [ -n "$EDITOR" ] && kill -0 "$EDITOR" 2>/dev/null && command -v gdb >/dev/null; then
        timeout 60 gdb -p "$EDITOR" -batch -ex "thread apply all bt 25" >"$WORK/editor-threads.txt" 2>&1
        echo "--- the editor's threads"
        grep -E '^Thread|^#' "$WORK/editor-threads.txt" | head -120
    fi
    if declare -F e2e_fail_details >/dev/null; then e2e_fail_details; fi
    for log in ${E2E_LOGS:-} editor xvfb openbox; do
        [ -s "$WORK/$log.log" ] && { echo "--- end of $log.log"; tail -20 "$WORK/$log.log"; }
    done
    exit 1
}

# wait_until WHAT COMMAND...: runs COMMAND every tenth of a second until it
# succeeds. Fails naming WHAT after E2E_TIMEOUT seconds (showing COMMAND's
# last output), or at once when the editor has ended.
wait_until() {
    local what=$1 end=$((SECONDS + E2E_TIMEOUT))
    shift
    until "$@" >"$WORK/wait.out" 2>&1; do
        if [ -n "$EDITOR" ] && ! kill -0 "$EDITOR" 2>/dev/null; then
            fail "the editor ended while waiting for $what"
        fi
        if [ "$SECONDS" -ge "$end" ]; then
            cat "$WORK/wait.out"
            fail "waited ${E2E_TIMEOUT} s in vain for: $what"
        fi
        sleep 0.1
    done
}

# -noreset: by default the server resets whenever its last client leaves,
# and a reset drops the connections being opened meanwhile; the polls for
# the window manager below are such clients, and openbox could be dropped
# while it connects.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x900}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
wait_until "the display number from Xvfb" test -s "$WORK/display"
export DISPLAY=":$(head -1 "$WORK/display")"
exec 3>&-
openbox >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
# Openbox marks the screen once it manages it (and so places and focuses
# the windows that map from then on).
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_until "the window manager on the display" wm_ready

export VARNOTI_WIDGET_MAP="$WORK/map.txt"

# map_keys TEXT: puts the characters of TEXT that are on no key on spare key
# codes, before the editor starts. xdotool then types them with those keys;
# otherwise it would change the map for each such character just before
# its key press, and the editor could read the key before the new map.
map_keys() {
    "$CHECK" keys "$1" || fail "cannot put the characters of \"$1\" on keys"
}

# type_text TEXT: types TEXT into the window with the keyboard focus; every
# character must be on a key already (map_keys).
type_text() {
    local added
    added=$("$CHECK" keys "$1") || fail "cannot read the keyboard map"
    [ -z "$added" ] || fail "\"$1\" needs keys that were not mapped before the editor started: $added"
    xdotool type --delay 60 "$1"
}

# map_has NAME: the widget map lists the control NAME (shown), or has the
# line NAME ("file PATH"); map_lacks NAME: the map is there without it.
map_has() { awk -v n="$1" '$1 == n || $0 == n { found = 1 } END { exit !found }' "$WORK/map.txt" 2>/dev/null; }
map_lacks() { [ -f "$WORK/map.txt" ] && ! map_has "$1"; }

# Reads the picture's screen origin, zoom and size from the widget map.
read_picture() {
    PX= PY= PZOOM= PW= PH=
    read -r PX PY PZOOM PW PH <<<"$(awk '$1 == "picture" { print $2, $3, $4, $5, $6 }' "$WORK/map.txt" 2>/dev/null)"
    [ -n "$PH" ]
}

# The picture is on the screen where the map says, at 100 %; checks its
# corners, so it only holds for pictures from `e2e_check make` whose
# corners are still grey.
picture_shown() { read_picture && [ "$PZOOM" = 100 ] && "$CHECK" shown "$PX" "$PY" "$PW" "$PH"; }

# The window with the keyboard focus belongs to the editor.
editor_focused() { [ "$(xdotool getwindowfocus getwindowpid 2>/dev/null)" = "$EDITOR" ]; }

# start_editor VARNOTI FILE: starts the editor on FILE (sets EDITOR) and
# waits until its window shows the file, has the keyboard focus and shows
# the picture where its widget map says.
start_editor() {
    rm -f "$WORK/map.txt"
    "$1" "$2" >>"$WORK/editor.log" 2>&1 &
    EDITOR=$!
    PIDS+=($EDITOR)
    wait_until "the window showing $2" map_has "file $2"
    wait_until "the keyboard focus on the editor's window" editor_focused
    wait_until "the picture on the screen where the widget map puts it" picture_shown
    # The window takes pointer input where the map says.
    point_at 1 1
    # Then off the window, so that no tool shows anything under it until the
    # script points somewhere.
    pointer_off
    wait_until "the window seeing the pointer leave" map_lacks pointer
}
# pointer_off: the pointer to the screen's far corner, off the window.
pointer_off() {
    local w h
    read -r w h <<<"$(xdotool getdisplaygeometry)"
    xdotool mousemove --sync $((w - 1)) $((h - 1))
}

# wait_dialog NAME WHAT: waits until the map lists the dialog NAME and the
# window with the keyboard focus covers its centre: the window manager has
# placed and focused it, so clicks reach its controls where the map says.
wait_dialog() { wait_until "$2" dialog_ready "$1"; }
dialog_ready() {
    local cx cy X Y WIDTH HEIGHT
    read -r cx cy <<<"$(center "$1")"
    [ -n "${cy:-}" ] || return 1
    eval "$(xdotool getwindowfocus getwindowgeometry --shell 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
    [ -n "${HEIGHT:-}" ] && [ "$cx" -ge "$X" ] && [ "$cy" -ge "$Y" ] && [ "$cx" -lt $((X + WIDTH)) ] && [ "$cy" -lt $((Y + HEIGHT)) ]
}

# Screen centre of a named control.
center() { awk -v n="$1" '$1 == n { printf "%d %d", $2 + $4 / 2, $3 + $5 / 2 }' "$WORK/map.txt"; }

# Clicks a control. The click reaches the window before any later input, so
# the next step needs no wait; what the control does shows in what follows.
click_control() {
    local x y
    read -r x y <<<"$(center "$1")"
    [ -n "${x:-}" ] || fail "no $1 in the widget map"
    xdotool mousemove --sync "$x" "$y" click 1
}

# Screen origin of the picture (PX, PY); fails unless it is shown at 100 %.
picture_origin() {
    read_picture || fail "no picture in the widget map"
    [ "$PZOOM" = 100 ] || fail "the picture is shown at $PZOOM %"
}

# retry_until WHAT EVERY ACTION COMMAND...: runs ACTION (a command without
# arguments), then waits until COMMAND succeeds, running ACTION again after
# every EVERY checks without success (a check takes a tenth of a second or
# more). For input the window can miss: a click that lands while it still
# lays itself out, a pointer move before it takes input.
retry_until() {
    RETRY_EVERY=$2 RETRY_ACTION=$3 RETRY_TRIES=0
    local what=$1
    shift 3
    RETRY_COND=("$@")
    "$RETRY_ACTION"
    wait_until "$what" retry_took
}
retry_took() {
    "${RETRY_COND[@]}" && return 0
    RETRY_TRIES=$((RETRY_TRIES + 1))
    if [ $((RETRY_TRIES % RETRY_EVERY)) -eq 0 ]; then "$RETRY_ACTION"; fi
    return 1
}

# click_until NAME WHAT COMMAND...: clicks the control NAME, again every 5 s
# where the map puts it now, until COMMAND succeeds.
click_until() {
    CLICK_NAME=$1
    local what=$2
    shift 2
    retry_until "$what" 50 click_named "$@"
}
click_named() { click_control "$CLICK_NAME"; }

# point_at X Y: moves the pointer over the picture's point (X, Y), again
# every second, until the window's map reports it there (where a paste goes).
# Uses map_has and read_picture as the script defines them when called.
point_at() {
    POINT_X=$1 POINT_Y=$2
    retry_until "the window seeing the pointer at ($1, $2)" 10 point_to map_has "pointer $1 $2"
}
point_to() {
    read_picture || return 1
    xdotool mousemove --sync $((PX + POINT_X + 1)) $((PY + POINT_Y + 1)) mousemove --sync $((PX + POINT_X)) $((PY + POINT_Y))
}

# choose_tool NAME [TOOL]: clicks the tool button NAME until the map's tool
# line starts with TOOL ("tool 14 0": tool and style; "tool 3": any style)
# or, without TOOL, differs from what it was; then waits until the window
# shows the picture where its map says: a tool's property panel can change
# the height of the panels above the picture and so move it.
choose_tool() {
    TOOL_BEFORE=$(awk '$1 == "tool"' "$WORK/map.txt" 2>/dev/null)
    TOOL_WANTED=${2:-}
    click_until "$1" "the tool of $1 chosen" tool_chosen
    wait_until "the picture in place after choosing $1" picture_shown
    picture_origin
}
tool_chosen() {
    local t
    t=$(awk '$1 == "tool"' "$WORK/map.txt" 2>/dev/null)
    if [ -n "$TOOL_WANTED" ]; then [[ "$t " == "$TOOL_WANTED "* ]]; else [ "$t" != "$TOOL_BEFORE" ]; fi
}

# drag X1 Y1 X2 Y2 in picture coordinates: press, ten steps, release. Each
# move waits until the server has moved the pointer (--sync): the server
# merges fake motions it has not yet handed on, so a burst could reach the
# window as a press and release in one place.
drag() {
    local x1=$((PX + $1)) y1=$((PY + $2)) x2=$((PX + $3)) y2=$((PY + $4)) i steps=()
    for i in 1 2 3 4 5 6 7 8 9 10; do
        steps+=(mousemove --sync $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10)))
    done
    xdotool mousemove --sync "$x1" "$y1" mousedown 1 "${steps[@]}" mouseup 1
}

# wait_line WHAT X1 Y1 X2 Y2: waits until the screen shows a line painted
# along (X1, Y1)-(X2, Y2) of the picture.
# line_shown X1 Y1 X2 Y2: the line is on the screen where the map now puts
# the picture (the panels above it may have moved it since it was read).
line_shown() { read_picture && "$CHECK" line "$PX" "$PY" "$1" "$2" "$3" "$4"; }
wait_line() {
    wait_until "$1 on the screen" line_shown "$2" "$3" "$4" "$5"
}

# Ctrl+S and wait until FILE's project file changes. The editor writes the
# picture first and then the project, each whole under a temporary name
# that it renames, so a changed project means both files are complete.
save_and_wait() {
    local before=none
    [ -f "$1.vtda" ] && before=$(md5sum <"$1.vtda")
    xdotool key ctrl+s
    wait_until "a new project file $1.vtda after Ctrl+S" project_changed "$1.vtda" "$before"
}
project_changed() { [ -f "$1" ] && [ "$(md5sum <"$1")" != "$2" ]; }

stop_editor() {
    kill "$EDITOR" 2>/dev/null
    wait "$EDITOR" 2>/dev/null
    EDITOR=
}
