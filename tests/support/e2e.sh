# Sourced by every end-to-end script: a scratch folder WORK, the processes
# started (PIDS) ended and WORK removed on exit, fail/die, same_trace,
# wait_for, the simulator's and data's paths, an X session on demand, and the
# closing tally.
set -uo pipefail

WORK=$(mktemp -d)
PIDS=()
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }
# Two traces that must be the same: when they are not, the failure shows the
# first lines that differ, not only that they do.
same_trace() {
    cmp -s "$1" "$2" && return 0
    echo "--- the first differences, $1 < > $2:"
    diff "$1" "$2" | head -n 20
    return 1
}

# Ends what the script started, newest first: politely, then for good.
e2e_cleanup() {
    local i
    if [ ${#PIDS[@]} -gt 0 ]; then
        for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill -TERM "${PIDS[i]}" 2>/dev/null; done
        sleep 0.3
        for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill -KILL "${PIDS[i]}" 2>/dev/null; done
    fi
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

# SIM and DATA from the environment, both there (and $1 below DATA, if given).
need_sim() {
    SIM=${SKYREND_SIM:?SKYREND_SIM is not set}
    DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
    [ -x "$SIM" ] || die "no skyrend-sim at $SIM"
    [ $# -eq 0 ] || [ -e "$DATA/$1" ] || die "no $1 in $DATA"
}

need_tools() {
    local tool
    for tool in "$@"; do command -v "$tool" >/dev/null || die "$tool is not installed"; done
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 10; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# True once the process $1 has ended.
gone() { ! kill -0 "$1" 2>/dev/null; }

# Xvfb on a free display (-displayfd tells us its number) with openbox as the
# window manager; exports DISPLAY. Up to three tries, each on a new server:
# in a loaded check openbox once failed to open a display its Xvfb had just
# announced (wine_window, "Failed to open the display").
start_x11_session() {
    local try
    for try in 1 2 3; do
        if x11_session_try; then
            [ -z "${WINEPREFIX:-}" ] || wine_desktop_here
            return 0
        fi
        echo "X session, try $try: $(tail -n 3 "$WORK/xvfb.log" "$WORK/openbox.log" 2>/dev/null)" >&2
    done
    die "no X session in 3 tries: $(cat "$WORK/xvfb.log" "$WORK/openbox.log" 2>/dev/null)"
}

# One Xvfb and its openbox; both ended again when either fails.
x11_session_try() {
    local xvfb wm
    rm -f "$WORK/display" "$WORK/openbox.log"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    xvfb=$!
    PIDS+=("$xvfb")
    if wait_for 10 test -s "$WORK/display"; then
        export DISPLAY=:$(head -n1 "$WORK/display")
        openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
        wm=$!
        PIDS+=("$wm")
        wait_for 10 wmctrl -m && return 0
        kill -KILL "$wm" 2>/dev/null
    fi
    kill -KILL "$xvfb" 2>/dev/null
    return 1
}

# Under Wine every window of a prefix goes through its desktop process, which
# stays on the X server it was started with: the wine_prefix fixture's has
# none (a program then finds no display, every time), an earlier test's is
# gone. The prefix's server and system programs are started again for this
# one, kept up and with no output, as the fixture starts them.
wine_desktop_here() {
    wineserver -k 2>/dev/null
    wineserver -w
    { wineserver -p && wineboot; } </dev/null >/dev/null 2>&1
}

# Under Wine the game keeps its settings in the prefix's %APPDATA%\skyrend,
# which XDG_CONFIG_HOME does not move: a test that changes a setting (the
# rate keys) would hand it to the next test in the prefix, or to itself run
# again. A test that expects the defaults starts without the file.
wine_default_settings() {
    rm -f "${WINEPREFIX:?WINEPREFIX is not set}"/drive_c/users/*/AppData/Roaming/skyrend/settings.conf
}

# Waits up to 60 s for a window titled exactly $1 and prints its id (decimal).
# The window manager's list is asked: xdotool's own search can miss a window
# while the tree changes under it.
window_of() {
    local i id
    for ((i = 0; i < 600; i++)); do
        id=$(timeout 5 wmctrl -l 2>/dev/null | awk -v t="$1" '{
            s = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", s); if (s == t) { print $1; exit } }')
        [ -n "$id" ] && { echo $((id)); return 0; }
        sleep 0.1
    done
    return 1
}

# Waits (up to 30 s) for the window titled $1 of the program with pid $2 and
# gives it the keyboard focus; exports WID. Keys reach a program only once
# its window has the focus, which a busy window manager may take a while to give.
focus_window() {
    local title=$1 pid=$2 i
    WID=
    for ((i = 0; i < 300; i++)); do
        WID=$(timeout 5 wmctrl -l 2>/dev/null | awk -v t="$title" '{ s = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ /, "", s);
            if (s == t) { print $1; exit } }')
        [ -n "$WID" ] && break
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    [ -n "$WID" ] || return 1
    WID=$((WID))
    for ((i = 0; i < 60; i++)); do
        [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$WID" ] && return 0
        timeout 5 xdotool windowactivate "$WID" 2>/dev/null
        sleep 0.5
    done
    return 1
}

# Starts the real program $1 from / (no game data there), as an installed
# game is started, under an Xvfb of its own with SDL's disk audio driver; ends
# it with SIGTERM after 4 s and prints the peak level it played (0 for none).
# Its stderr is left in $WORK/played.err.
peak_played_from_root() {
    local bin=$1 xvfb
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$WORK/played.display" >/dev/null 2>&1 &
    xvfb=$!
    PIDS+=("$xvfb")
    wait_for 10 test -s "$WORK/played.display" || { echo 0; return; }
    (cd / && DISPLAY=:$(head -n1 "$WORK/played.display") SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$WORK/played.raw" SPEECHD_ADDRESS=unix_socket:$WORK/no-speech-dispatcher \
        exec timeout -s TERM 4 "$bin" >/dev/null 2>"$WORK/played.err")
    kill "$xvfb" 2>/dev/null
    python3 -c '
import array, sys
a = array.array("f")
data = open(sys.argv[1], "rb").read()
a.frombytes(data[: len(data) // 4 * 4])
print(max((abs(x) for x in a), default=0.0))' "$WORK/played.raw" 2>/dev/null || echo 0
}

# True when the level $1 (as printed above) is clearly heard.
audible() { python3 -c "import sys; sys.exit(0 if float('$1') > 0.01 else 1)"; }

# A PulseAudio server of our own with one null sink, skyrend_null, the
# default: $1 Hz (48000), sample format $2 (s16le), $3 channels (2). Exports
# PULSE_SERVER and PULSE_PID; each start has a folder of its own.
PULSE_STARTS=0
start_null_sink() {
    local dir=$WORK/pulse$((PULSE_STARTS += 1))
    mkdir -p "$dir"
    cat >"$dir/default.pa" <<PA
load-module module-null-sink sink_name=skyrend_null rate=${1:-48000} format=${2:-s16le} channels=${3:-2}
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-default-sink skyrend_null
PA
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent PULSE_RUNTIME_PATH=$dir HOME=$dir \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=no --disallow-exit \
        -F "$dir/default.pa" >"$dir.log" 2>&1 &
    PULSE_PID=$!
    PIDS+=("$PULSE_PID")
    export PULSE_SERVER=unix:$dir/native
    wait_for 15 pactl info || die "PulseAudio did not start: $(tail -n 5 "$dir.log")"
}

# What a script shows when a check failed; scripts redefine it.
on_failure() { :; }

# The tally: exit 1 naming the count if any check failed, else say $1.
finish() {
    if [ "$failures" -ne 0 ]; then
        on_failure
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "$1"
}
