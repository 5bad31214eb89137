#!/usr/bin/env bash
# The real window on a real X server (Xvfb, openbox as window manager): keys
# sent by xdotool reach the program with the right codes (right Control and
# the keypad apart), a close request from the window manager is ignored, and
# SIGTERM ends the program. Runs keyprobe and the real skyrend.
source "$(dirname "$0")/support/e2e.sh"
BUILD=${SKYREND_BUILD:?SKYREND_BUILD is not set}
PROBE=$BUILD/keyprobe
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
need_tools Xvfb openbox xdotool wmctrl
[ -x "$PROBE" ] || die "no keyprobe at $PROBE"
[ -x "$GAME" ] || die "no skyrend at $GAME"

# ---- X server and window manager --------------------------------------------
start_x11_session
echo "X server $DISPLAY with openbox"

# No sound device is needed to test the window.
export SDL_AUDIODRIVER=dummy

# ---- no display -------------------------------------------------------------
# One plain line says what is missing; keyprobe goes on without a window.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$PROBE" 1 >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
rc=$?
[ "$rc" -eq 0 ] || fail "keyprobe without a display exited $rc"
[ "$(grep -c 'no display' "$WORK/nodisplay.err")" -eq 1 ] && [ "$(wc -l <"$WORK/nodisplay.err")" -eq 1 ] ||
    fail "without a display keyprobe printed: $(cat "$WORK/nodisplay.err")"
# No key could ever reach the game, so it says so and ends with 1 at once.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$GAME" >"$WORK/nodisplay-game.out" 2>&1)
rc=$?
[ "$rc" -eq 1 ] || fail "skyrend without a display exited $rc, not 1"
grep -q 'still runs' "$WORK/nodisplay-game.out" && fail "skyrend without a display claims to run on"
[ "$(grep -c 'no display' "$WORK/nodisplay-game.out")" -eq 1 ] ||
    fail "skyrend without a display printed: $(cat "$WORK/nodisplay-game.out")"

# ---- keyprobe: keys ---------------------------------------------------------
TITLE=keyprobe-e2e
"$PROBE" 0 "$TITLE" >"$WORK/probe.log" 2>"$WORK/probe.err" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_for 15 grep -qx ready "$WORK/probe.log" || die "keyprobe did not start: $(cat "$WORK/probe.err")"
WID=$(window_of "$TITLE")
[ -n "$WID" ] || die "keyprobe's window did not appear"

# Full screen, and it took the keyboard focus by itself (keys arrive).
geometry=$(timeout 5 xdotool getwindowgeometry "$WID" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "1024x768" ] || fail "the window is $geometry, not the full 1024x768 screen"
wait_for 5 sh -c "[ \"\$(xdotool getwindowfocus)\" = '$WID' ]" || fail "the window did not take the keyboard focus"
wait_for 10 grep -qx focus "$WORK/probe.log" || fail "keyprobe never got a keyboard snapshot"

# The probe printed line $1 after its first $2 lines.
seen_since() { tail -n +"$(($2 + 1))" "$WORK/probe.log" | grep -qx "$1"; }

# Holds keysym $1, checks that exactly "down $2" appears among the down lines,
# lets go, and checks "up $2" and "released $2".
check_key() {
    local keysym=$1 code=$2 before news
    before=$(wc -l <"$WORK/probe.log")
    timeout 5 xdotool keydown "$keysym"
    wait_for 10 seen_since "down $code" "$before" ||
        fail "$keysym held: no \"down $code\""
    sleep 0.2  # held over several snapshots
    timeout 5 xdotool keyup "$keysym"
    wait_for 10 seen_since "released $code" "$before" ||
        fail "$keysym let go: no \"released $code\""
    news=$(tail -n +"$((before + 1))" "$WORK/probe.log")
    grep -qx "up $code" <<<"$news" || fail "$keysym let go: no \"up $code\""
    local others
    others=$(grep -E '^(down|released) ' <<<"$news" | grep -vE " $code\$")
    [ -z "$others" ] || fail "$keysym also showed: $(tr '\n' ' ' <<<"$others")"
}

# xdotool presses the left Control along with a keysym of a modifier it
# thinks it needs; the right Control is sent by its keycode (evdev 97 + 8).
CONTROL_R=105
check_key Control_L 0x1D
check_key $CONTROL_R 0x9D
check_key Left 0xCB
check_key Right 0xCD
check_key Up 0xC8
check_key Down 0xD0
check_key Prior 0xC9
check_key Next 0xD1
check_key Escape 0x01
check_key Return 0x1C
check_key space 0x39
check_key F12 0x58
check_key r 0x13
check_key KP_Enter 0x9C
check_key KP_Up 0x48
check_key KP_Left 0x4B
check_key KP_Right 0x4D
check_key KP_Down 0x50
check_key Home 0xC7
check_key End 0xCF
check_key Insert 0xD2
check_key Delete 0xD3
check_key F1 0x3B
check_key Shift_L 0x2A
check_key 62 0x36  # the right Shift, by keycode like the right Control

# Two keys at once: Left held while Control is tapped.
before=$(wc -l <"$WORK/probe.log")
timeout 5 xdotool keydown Left
sleep 0.2
timeout 5 xdotool keydown Control_L
sleep 0.2
timeout 5 xdotool keyup Control_L
sleep 0.2
timeout 5 xdotool keyup Left
wait_for 10 seen_since "released 0xCB" "$before" || fail "Left with Control: no release of Left"
seq=$(tail -n +"$((before + 1))" "$WORK/probe.log" | grep -E '^(down|up) ' | tr '\n' ,)
[ "$seq" = "down 0xCB,down 0x1D,up 0x1D,up 0xCB," ] || fail "Left with Control came as $seq"

# A tap that comes and goes while the program does not run (as on a loaded
# machine, between two snapshots): both events are pumped at once, and the
# press is still seen, then the key's release.
for keysym in space Left; do
    code=$([ "$keysym" = space ] && echo 0x39 || echo 0xCB)
    before=$(wc -l <"$WORK/probe.log")
    kill -STOP "$PROBE_PID"
    timeout 5 xdotool key "$keysym"
    sleep 0.3
    kill -CONT "$PROBE_PID"
    wait_for 10 seen_since "released $code" "$before" || fail "a tap of $keysym between snapshots: no release"
    seq=$(tail -n +"$((before + 1))" "$WORK/probe.log" | grep -E '^(down|up) ' | tr '\n' ,)
    [ "$seq" = "down $code,up $code," ] || fail "a tap of $keysym between snapshots came as '$seq'"
done

# ---- close requests and SIGTERM ---------------------------------------------
# $1 pid, $2 title: a close request leaves the program running; SIGTERM ends it.
check_close_and_term() {
    local pid=$1 title=$2 i
    timeout 5 wmctrl -c "$title" || fail "wmctrl could not send a close request to $title"
    sleep 1.5
    kill -0 "$pid" 2>/dev/null || fail "$title ended on a close request"
    [ -n "$(window_of "$title")" ] || fail "$title's window is gone after a close request"
    kill -TERM "$pid" 2>/dev/null
    if ! wait_for 5 gone "$pid"; then
        fail "$title did not end within 5 s of SIGTERM"
    else
        echo "$title: ignored the close request, ended on SIGTERM"
    fi
}

check_close_and_term "$PROBE_PID" "$TITLE"

# The keys still reach a program after a close request was refused.
"$PROBE" 0 "$TITLE" >"$WORK/probe.log" 2>"$WORK/probe.err" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_for 15 grep -qx ready "$WORK/probe.log" || die "keyprobe did not start again"
WID=$(window_of "$TITLE")
timeout 5 wmctrl -c "$TITLE"
sleep 1
timeout 5 xdotool windowactivate --sync "$WID" 2>/dev/null
wait_for 10 grep -qx focus "$WORK/probe.log" || fail "keyprobe never got a keyboard snapshot after the close request"
check_key $CONTROL_R 0x9D
check_close_and_term "$PROBE_PID" "$TITLE"

# A key ends a frame's pause at once: with frames a minute long, keys pressed
# and let go are still seen within seconds (the first pass, before the
# window had the focus, leaves the probe in its first long pause).
"$PROBE" 0 "$TITLE" 60000 >"$WORK/probe.log" 2>"$WORK/probe.err" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_for 15 grep -qx ready "$WORK/probe.log" || die "keyprobe with long frames did not start"
WID=$(window_of "$TITLE")
timeout 5 xdotool windowactivate --sync "$WID" 2>/dev/null
check_key Left 0xCB
check_key Return 0x1C
kill -TERM "$PROBE_PID" 2>/dev/null
wait "$PROBE_PID" 2>/dev/null

# The game itself, from its data folder.
cd "${SKYREND_DATA:-$WORK}/.." 2>/dev/null || cd "$WORK"
"$GAME" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
PIDS+=("$GAME_PID")
GAME_WID=$(window_of Skyrend)
if [ -n "$GAME_WID" ]; then
    geometry=$(timeout 5 xdotool getwindowgeometry "$GAME_WID" | sed -n 's/ *Geometry: //p')
    [ "$geometry" = "1024x768" ] || fail "skyrend's window is $geometry, not the full 1024x768 screen"
    wait_for 5 sh -c "[ \"\$(xdotool getwindowfocus)\" = '$GAME_WID' ]" || fail "skyrend's window did not take the keyboard focus"
    check_close_and_term "$GAME_PID" Skyrend
else
    fail "skyrend's window did not appear: $(head -c 2000 "$WORK/game.log")"
fi

on_failure() {
    echo "--- keyprobe output"; tail -n 40 "$WORK/probe.log"
}
finish "all window checks passed"
