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
