#!/usr/bin/env bash
# skyrend.exe and keyprobe.exe under Wine on a real X server (Xvfb, openbox)
# with a PulseAudio null sink: no display gives one line; the window is black
# and full screen; keys sent by xdotool are seen held and released with the
# right codes (right Control and the keypad apart); a close request is
# ignored; the game, unpacked from the zip and started from elsewhere, finds
# its data beside the .exe, is heard on the sink's monitor, and its menu's
# Exit ends it with 0. With no sound server: one line, and a playable game.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

WINBUILD=${SKYREND_WIN_BUILD:?SKYREND_WIN_BUILD is not set}
PROBE=$WINBUILD/keyprobe.exe
ZIP=${SKYREND_WIN_ZIP:?SKYREND_WIN_ZIP is not set}

need_tools Xvfb openbox xdotool wmctrl wine pulseaudio parec import python3
[ -f "$PROBE" ] || die "no keyprobe.exe at $PROBE"
[ -f "$ZIP" ] || die "no $ZIP (make windows packs it)"

# ---- the zip, unpacked ------------------------------------------------------
mkdir -p "$WORK/unpacked" "$WORK/elsewhere"
(cd "$WORK/unpacked" && cmake -E tar xf "$ZIP") || die "the zip does not unpack"
GAME=$WORK/unpacked/Skyrend/skyrend.exe
[ -f "$GAME" ] && [ -d "$WORK/unpacked/Skyrend/sounds" ] && [ -f "$WORK/unpacked/Skyrend/Menu/main.mnu" ] ||
    die "the zip lacks skyrend.exe, sounds/ or Menu/main.mnu beside it"
# The texts a player opens in Notepad: every line ends in CR LF.
for text in README.txt LICENSE.txt; do
    file=$WORK/unpacked/Skyrend/$text
    if [ ! -s "$file" ]; then
        fail "the zip has no $text"
    elif [ "$(grep -c $'\r$' "$file")" -ne "$(wc -l <"$file")" ] || grep -q $'\r.' "$file"; then
        fail "$text has lines without Windows line endings"
    fi
done
# The guide is the Windows player's, not the developers' Linux README.
file=$WORK/unpacked/Skyrend/README.txt
for needed in 'skyrend.exe' '%APPDATA%\skyrend\settings.conf' 'Run anyway' 'Alt+F4' 'NVDA+Shift+S' 'Fn' \
              'Control Panel, Speech Recognition, Text to Speech'; do
    grep -qF "$needed" "$file" || fail "README.txt does not tell: $needed"
done
linux='make play|XDG_CONFIG_HOME|apt-get|speech-dispatcher'
grep -qE "$linux" "$file" && fail "README.txt is a Linux text: $(grep -m1 -E "$linux" "$file")"
[ "$(wc -c <"$file")" -lt 8000 ] || fail "README.txt is no short guide: $(wc -c <"$file") bytes"

# A key held long enough for several of the game's snapshots.
press() {
    timeout 5 xdotool keydown "$1"
    sleep 0.15
    timeout 5 xdotool keyup "$1"
    sleep 0.35
}

# The window $1 covers the 1024x768 screen, has the focus and is black.
check_window() {
    local wid=$1 who=$2 geometry peak
    geometry=$(timeout 5 xdotool getwindowgeometry "$wid" | sed -n 's/ *Geometry: //p')
    [ "$geometry" = "1024x768" ] || fail "$who: the window is $geometry, not the full 1024x768 screen"
    wait_for 10 sh -c "[ \"\$(xdotool getwindowfocus)\" = '$wid' ]" || fail "$who: the window did not take the focus"
    peak=$(timeout 20 import -window "$wid" -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 | tr -s ' ' '\n' | sort -n | tail -n1)
    [ "$peak" = 0 ] || fail "$who: the window is not black (brightest channel value ${peak:-none})"
}

# $1 pid, $2 title: a close request leaves the program and its window there.
check_close_ignored() {
    timeout 5 wmctrl -c "$2" || fail "wmctrl could not send a close request to $2"
    sleep 2
    kill -0 "$1" 2>/dev/null || fail "$2 ended on a close request"
    [ -n "$(window_of "$2")" ] || fail "$2's window is gone after a close request"
}

start_x11_session
echo "X server $DISPLAY with openbox"

# ---- no display ---------------------------------------------------------------
env -u DISPLAY timeout 60 wine "$PROBE" 1 >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
[ "$(grep -c 'no display' "$WORK/nodisplay.err")" -eq 1 ] && [ "$(wc -l <"$WORK/nodisplay.err")" -eq 1 ] ||
    fail "without a display keyprobe.exe printed: $(head -c 600 "$WORK/nodisplay.err")"
# Wine's desktop process of this prefix started without a display: end it, so
# the next program starts one on the X server.
wineserver -k 2>/dev/null
wineserver -w

# ---- keyprobe.exe: keys -----------------------------------------------------
TITLE=keyprobe-e2e
# A Windows program ends its lines with CR LF: the log keeps them plain.
wine "$PROBE" 0 "$TITLE" > >(sed -u 's/\r$//' >"$WORK/probe.log") 2>"$WORK/probe.err" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_for 60 grep -qx ready "$WORK/probe.log" || die "keyprobe.exe did not start: $(head -c 600 "$WORK/probe.err")"
WID=$(window_of "$TITLE") || die "keyprobe.exe's window did not appear"
check_window "$WID" keyprobe.exe
wait_for 10 grep -qx focus "$WORK/probe.log" || fail "keyprobe.exe never got a keyboard snapshot"

seen_since() { tail -n +"$(($2 + 1))" "$WORK/probe.log" | grep -qx "$1"; }

# Holds key $1 (keysym or keycode), expects exactly "down $2", lets go and
# expects "up $2" and "released $2".
check_key() {
    local keysym=$1 code=$2 before news others
    before=$(wc -l <"$WORK/probe.log")
    timeout 5 xdotool keydown "$keysym"
    wait_for 10 seen_since "down $code" "$before" || fail "$keysym held: no \"down $code\""
    sleep 0.2
    timeout 5 xdotool keyup "$keysym"
    wait_for 10 seen_since "released $code" "$before" || fail "$keysym let go: no \"released $code\""
    news=$(tail -n +"$((before + 1))" "$WORK/probe.log")
    grep -qx "up $code" <<<"$news" || fail "$keysym let go: no \"up $code\""
    others=$(grep -E '^(down|released) ' <<<"$news" | grep -vE " $code\$")
    [ -z "$others" ] || fail "$keysym also showed: $(tr '\n' ' ' <<<"$others")"
}

# xdotool presses the left Control with a right Control keysym: keycodes.
CONTROL_R=105
KEYS=(Control_L 0x1D $CONTROL_R 0x9D Left 0xCB Right 0xCD Up 0xC8 Down 0xD0 Prior 0xC9 Next 0xD1
      Escape 0x01 Return 0x1C space 0x39 F12 0x58 r 0x13 KP_Enter 0x9C KP_Up 0x48 KP_Left 0x4B
      KP_Right 0x4D KP_Down 0x50 Home 0xC7 End 0xCF Insert 0xD2 Delete 0xD3 F1 0x3B Shift_L 0x2A 62 0x36)
for ((i = 0; i < ${#KEYS[@]}; i += 2)); do check_key "${KEYS[i]}" "${KEYS[i + 1]}"; done

# Auto-repeat: a key held for a second is one down and one up.
before=$(wc -l <"$WORK/probe.log")
timeout 5 xdotool keydown Left
sleep 1
timeout 5 xdotool keyup Left
wait_for 10 seen_since "released 0xCB" "$before" || fail "Left held a second: no release"
[ "$(tail -n +"$((before + 1))" "$WORK/probe.log" | grep -c '^down 0xCB$')" -eq 1 ] ||
    fail "Left held a second came down more than once"

check_close_ignored "$PROBE_PID" "$TITLE"
xdotool windowactivate --sync "$WID" 2>/dev/null
check_key $CONTROL_R 0x9D
kill "$PROBE_PID" 2>/dev/null
wait "$PROBE_PID" 2>/dev/null

# A key ends a frame's pause at once: with frames a minute long, keys pressed
# and let go are still seen within seconds.
wine "$PROBE" 0 "$TITLE" 60000 > >(sed -u 's/\r$//' >"$WORK/probe.log") 2>"$WORK/probe.err" &
PROBE_PID=$!
PIDS+=("$PROBE_PID")
wait_for 60 grep -qx ready "$WORK/probe.log" || die "keyprobe.exe with long frames did not start"
WID=$(window_of "$TITLE") || die "keyprobe.exe's window with long frames did not appear"
xdotool windowactivate --sync "$WID" 2>/dev/null
# Wine gives the window the keyboard a moment after X does, and a key sent
# before that is lost (at a load of 10, both events of a held Left were): F1
# is tapped until the probe sees one, and the keys checked come after.
for ((tries = 0; tries < 10; tries++)); do
    before=$(wc -l <"$WORK/probe.log")
    timeout 5 xdotool key F1
    wait_for 2 seen_since "released 0x3B" "$before" && break
done
[ "$tries" -lt 10 ] || fail "keyprobe.exe with long frames saw none of ten F1 taps"
check_key Left 0xCB
check_key Return 0x1C
kill "$PROBE_PID" 2>/dev/null
wait "$PROBE_PID" 2>/dev/null

# ---- skyrend.exe with sound -------------------------------------------------
start_null_sink
echo "PulseAudio $(pactl info | sed -n 's/Server Version: //p') on a null sink"
parec -d skyrend_null.monitor --raw --format=s16le --rate=48000 --channels=2 >"$WORK/monitor.raw" 2>/dev/null &
PAREC_PID=$!
PIDS+=("$PAREC_PID")

# $1 pid of the running game: a second start (a double Enter) ends at once
# with 0 and leaves the running game and its one window. (Whether the game
# then takes the focus back is the window manager's call: Wine 8 does not ask
# it to move the focus on SetForegroundWindow.)
check_second_start() {
    local first=$1 second rc windows
    (cd "$WORK/elsewhere" && exec wine "$GAME") >"$WORK/second.log" 2>&1 &
    second=$!
    PIDS+=("$second")
    if ! wait_for 30 gone "$second"; then
        fail "a second skyrend.exe still runs beside the first after 30 s"
        kill "$second" 2>/dev/null
        return
    fi
    wait "$second"
    rc=$?
    [ "$rc" -eq 0 ] || fail "the second skyrend.exe ended with $rc, not 0: $(head -c 300 "$WORK/second.log")"
    windows=$(timeout 5 wmctrl -l | awk '$NF == "Skyrend"' | grep -c .)
    [ "$windows" -eq 1 ] || fail "$windows Skyrend windows after a second start"
    kill -0 "$first" 2>/dev/null || fail "the running game ended on a second start"
}

# Plays from a folder without data: the data must be found beside the .exe.
# Space cuts both logos short; Down stops at the menu's last item, Exit. A
# loaded machine may start the game late, so the keys are sent again until it
# ends (Down and Return never leave the menu's last item for another one).
play_to_exit() {
    local log=$1 rc wid
    (cd "$WORK/elsewhere" && exec env SKYREND_AUDIO_REPORT=1 wine "$GAME") >"$log" 2>&1 &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
    wid=$(window_of Skyrend) || { fail "skyrend.exe's window did not appear: $(head -c 600 "$log")"; return; }
    if [ "${2:-}" = checks ]; then
        check_window "$wid" skyrend.exe
        sleep 3
        check_close_ignored "$GAME_PID" Skyrend
        check_second_start "$GAME_PID"
    fi
    xdotool windowactivate --sync "$wid" 2>/dev/null
    local attempt
    for ((attempt = 0; attempt < 4; attempt++)); do
        sleep 1
        press space; sleep 1; press space; sleep 3
        for k in Down Down Down Down Down Down Return; do press "$k"; done
        for ((rc = 0; rc < 150; rc++)); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$GAME_PID" 2>/dev/null || break
    done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        fail "skyrend.exe did not end after the menu's Exit, chosen 4 times: $(head -c 600 "$log")"
        kill "$GAME_PID"
        return
    fi
    wait "$GAME_PID"
    rc=$?
    [ "$rc" -eq 0 ] || fail "skyrend.exe ended with $rc after the menu's Exit, not 0: $(head -c 600 "$log")"
}

play_to_exit "$WORK/game.log" checks
kill "$PAREC_PID" 2>/dev/null
grep '^skyrend: sound output' "$WORK/game.log" || fail "no sound output report: $(head -c 600 "$WORK/game.log")"
grep -q 'speech is unavailable' "$WORK/game.log" || fail "SAPI's failure under Wine was not reported"
peak=$(python3 -c '
import sys, array
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read()[: (1 << 26) // 2 * 2])
print(max((abs(x) for x in a), default=0), len(a) // 2)' "$WORK/monitor.raw")
echo "the sink's monitor: peak ${peak% *} over ${peak#* } frames"
[ "${peak% *}" -gt 1000 ] || fail "the sink's monitor holds no game sound (peak ${peak% *})"
others=$(grep -v '^skyrend: sound output\|speech is unavailable' "$WORK/game.log" | grep .)
# At a load of 10 on two cores Wine's sound output was once lost mid-game and
# found again a second later: the game's own recovery, told and not a fault.
if grep -q '^skyrend: the sound output is back' <<<"$others"; then
    echo "the game lost its sound output and found it again: $(grep 'went away' <<<"$others")"
    others=$(grep -v '^skyrend: the sound output went away (\|^skyrend: the sound output is back' <<<"$others")
fi
[ -z "$others" ] || fail "skyrend.exe printed more than its reports: $(head -c 600 <<<"$others")"

# ---- skyrend.exe with no sound server -----------------------------------------
kill "$PULSE_PID"
wait "$PULSE_PID" 2>/dev/null
# Wine's ALSA driver is left out too: the machine then has no sound device
# at all, as a Windows without one.
export PULSE_SERVER=unix:$WORK/no-such-server WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv=d"
play_to_exit "$WORK/silent.log"
ours=$(grep '^skyrend:' "$WORK/silent.log" | grep -v 'speech is unavailable')
[ "$(grep -c . <<<"$ours")" -eq 1 ] && grep -q '^skyrend: no sound output can be opened yet' <<<"$ours" ||
    fail "with no sound server: $(head -c 600 "$WORK/silent.log")"

on_failure() { echo "--- keyprobe output"; tail -n 20 "$WORK/probe.log"; }
finish "PASS: skyrend.exe under Wine: window, keys, close, sound, exit"
