# The scripted menu and game that the screen-reader tests play, and the
# speech the reader must receive for it: the Linux sim's texts and stops, in
# order, after the notice that there is no sound device (the readers' tests
# run without one; the sim has one). Numbers become N. Sourced after e2e.sh,
# with LINUX_SIM, DATA, GAME and WORK set; writes $WORK/menu.keys and
# $WORK/expected; KEYS are the menu's keys, which the tests press again in the
# game. Below it, what both tests do to the game and their stand-ins' logs.
KEYS=(Down Up Return Return Escape H Escape Return Return Down)
reader_script() {
    local t=3000 k
    {
        echo "100 tap Space"
        echo "300 tap Space"
        for k in "${KEYS[@]}"; do echo "$t tap $k"; t=$((t + 3000)); done
    } >"$WORK/menu.keys"
    "$LINUX_SIM" --data "$DATA" --seed 1 --keys "$WORK/menu.keys" --until $((3000 * (${#KEYS[@]} + 2))) \
        --trace "$WORK/menu.trace" >/dev/null 2>&1
    {
        echo "speak No sound device was found. The game goes on, and sounds as soon as one is there."
        sed -n 's/^[0-9]* speech_speak "\(.*\)"$/speak \1/p; s/^[0-9]* speech_stop$/stop/p' "$WORK/menu.trace" |
            sed 's/[0-9][0-9]*/N/g'
    } >"$WORK/expected"
    [ "$(grep -c . "$WORK/expected")" -gt 10 ] ||
        die "skyrend-sim's trace has too few texts: $(head -c 300 "$WORK/menu.trace")"
}

# skyrend.exe started from the data folder, its output to $1, its window
# focused (GAME_PID is its pid).
start_game() {
    (cd "$DATA" && exec wine "$GAME" --windowed) >"$1" 2>&1 &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
    focus_window Skyrend "$GAME_PID" || die "skyrend.exe's window did not take the focus: $(head -c 600 "$1")"
}

# A key held for a few of the game's frames.
press() {
    timeout 5 xdotool keydown "$1"
    sleep 0.15
    timeout 5 xdotool keyup "$1"
}

# Waits until the stand-in's log $1 has been still for 1.5 s (at most 20 s).
settled() {
    local i size last=-1 still=0
    for ((i = 0; i < 200 && still < 15; i++)); do
        size=$(wc -c <"$1" 2>/dev/null || echo 0)
        if [ "$size" = "$last" ]; then still=$((still + 1)); else still=0; fi
        last=$size
        sleep 0.1
    done
}
