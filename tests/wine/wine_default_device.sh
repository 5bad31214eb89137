#!/usr/bin/env bash
# skyrend.exe under Wine follows the default output device: playing on one
# PulseAudio null sink ("speakers"), it moves to another ("headphones") as
# soon as Wine names that one the default (as winecfg does, in the registry;
# Wine tells the game through IMMNotificationClient), says it moved within
# 200 ms, and is heard on the new sink from then on. A server that stalls is
# given up, told as a stall, and found again.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
need_tools Xvfb openbox wmctrl wine pulseaudio pactl parec python3
start_x11_session
start_null_sink
pactl load-module module-null-sink sink_name=skyrend_phones sink_properties=device.description=Headphones \
    >/dev/null || die "no second sink"

peak_of() {
    python3 -c '
import sys, array
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read()[: (1 << 26) // 2 * 2])
print(max((abs(x) for x in a), default=0))' "$1"
}

DRIVERS='HKCU\Software\Wine\Drivers\winepulse.drv'
wine reg delete "$DRIVERS" /v DefaultOutput /f >/dev/null 2>&1
(cd "$DATA" && exec env SKYREND_AUDIO_REPORT=1 wine "$GAME" --windowed) >"$WORK/game.log" 2>&1 &
GAME_PID=$!
PIDS+=("$GAME_PID")
wait_for 90 grep -q '^skyrend: sound output' "$WORK/game.log" || die "no sound output: $(head -c 600 "$WORK/game.log")"

# The headphones' device id, from the devices Wine has listed by now.
render='HKLM\Software\Microsoft\Windows\CurrentVersion\MMDevices\Audio\Render'
guid=$(wine reg query "$render" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY/ { key = $0 } /Headphones/ { sub(/\\Properties$/, "", key); n = split(key, p, "\\"); print p[n]; exit }')
[ -n "$guid" ] || die "Wine lists no Headphones device: $(wine reg query "$render" /s 2>&1 | head -c 800)"

parec -d skyrend_phones.monitor --raw --format=s16le --rate=48000 --channels=2 >"$WORK/phones.raw" 2>/dev/null &
PIDS+=($!)
sleep 1
[ "$(peak_of "$WORK/phones.raw")" -lt 100 ] || fail "the headphones heard the game before the move"
wine reg add "$DRIVERS" /v DefaultOutput /d "{0.0.0.00000000}.$guid" /f >/dev/null 2>&1
wait_for 20 grep -q 'moved to the new default device' "$WORK/game.log" ||
    fail "the game did not follow the new default device: $(head -c 800 "$WORK/game.log")"
moved=$(sed -n 's/.*moved to the new default device in \([0-9]*\) ms.*/\1/p' "$WORK/game.log" | head -n1)
echo "moved in ${moved:-?} ms"
[ -n "$moved" ] && [ "$moved" -le 200 ] || fail "the move took ${moved:-?} ms, over 200"
sleep 3
peak=$(peak_of "$WORK/phones.raw")
echo "the headphones' monitor: peak $peak"
[ "$peak" -gt 1000 ] || fail "the headphones did not hear the game after the move (peak $peak)"
gone "$GAME_PID" && fail "the game ended in the move: $(head -c 600 "$WORK/game.log")"

# A sound server that stalls for 3 s (stopped, as a machine overloaded for
# that long would hold it): the game gives the device up after 2 s without
# a word from it, says so and why, and is heard again once the server goes on.
kill -STOP "$PULSE_PID"
sleep 3
kill -CONT "$PULSE_PID"
wait_for 20 grep -q 'the sound output is back' "$WORK/game.log" ||
    fail "the game did not come back after the server stalled: $(tail -c 600 "$WORK/game.log")"
grep -q 'went away (no word from it for 2000 ms)' "$WORK/game.log" ||
    fail "the stall was not told as one: $(grep 'went away' "$WORK/game.log")"
parec -d skyrend_phones.monitor --raw --format=s16le --rate=48000 --channels=2 >"$WORK/after.raw" 2>/dev/null &
PIDS+=($!)
sleep 2
peak=$(peak_of "$WORK/after.raw")
echo "after the stall, the headphones' monitor: peak $peak"
[ "$peak" -gt 1000 ] || fail "the game was not heard after the stall (peak $peak)"
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null
wine reg delete "$DRIVERS" /v DefaultOutput /f >/dev/null 2>&1

on_failure() { echo "--- game"; tail -n 20 "$WORK/game.log"; }
finish "PASS: skyrend.exe under Wine follows the default output device"
