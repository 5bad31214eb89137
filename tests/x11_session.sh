# Shared by the end-to-end scripts that need a real X session: sourced, not
# run. Expects WORK (a scratch folder), PIDS (an array the caller's cleanup
# ends) and die (report and exit).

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

# Xvfb on a free display (-displayfd tells us its number) with openbox as the
# window manager; exports DISPLAY.
start_x11_session() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    PIDS+=($!)
    wait_for 10 test -s "$WORK/display" || die "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=:$(head -n1 "$WORK/display")
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    PIDS+=($!)
    wait_for 10 wmctrl -m || die "openbox did not start: $(cat "$WORK/openbox.log")"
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
