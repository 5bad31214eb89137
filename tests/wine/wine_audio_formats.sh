#!/usr/bin/env bash
# skyrend.exe under Wine on PulseAudio null sinks in the formats a player's
# device may mix at (44.1 kHz, 16-bit, mono): on each the game opens its
# 48 kHz stereo float output (Windows converting where the device will not
# take it), reports the buffer it asked for (its 512 frames, 10.67 ms), the
# buffer and the mixing period in force, runs its audio thread under MMCSS,
# and is heard on the sink's monitor.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
need_tools Xvfb openbox wmctrl wine pulseaudio parec python3
start_x11_session

# $1 rate, $2 format, $3 channels: the logos must reach the sink.
# The loudest sample the sink's monitor has recorded so far.
monitor_peak() {
    python3 -c '
import sys, array
a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read()[: (1 << 26) // 2 * 2])
print(max((abs(x) for x in a), default=0))' "$WORK/monitor.raw"
}

play_on() {
    local rate=$1 format=$2 channels=$3 name="$1 Hz $2 ${3}ch" report peak
    start_null_sink "$rate" "$format" "$channels"
    parec -d skyrend_null.monitor --raw --format=s16le --rate="$rate" --channels="$channels" >"$WORK/monitor.raw" 2>/dev/null &
    local parec_pid=$!
    PIDS+=("$parec_pid")
    (cd "$DATA" && exec env SKYREND_AUDIO_REPORT=1 wine "$GAME" --windowed) >"$WORK/game.log" 2>&1 &
    local game=$!
    PIDS+=("$game")
    wait_for 90 grep -q '^skyrend: sound output' "$WORK/game.log" ||
        fail "$name: no sound output report: $(head -c 600 "$WORK/game.log")"
    # A loaded machine may take a while before the first sound after the
    # device opened: wait for sound, up to 40 s, not a fixed time.
    for _ in $(seq 40); do
        [ "$(monitor_peak)" -gt 1000 ] && break
        sleep 1
    done
    kill "$game" "$parec_pid" 2>/dev/null
    wait "$game" "$parec_pid" 2>/dev/null
    report=$(grep -m1 '^skyrend: sound output' "$WORK/game.log" | tr -d '\r')
    echo "$name: $report"
    [[ "$report" == *"48000 Hz stereo float"* && "$report" == *"10.67 asked"* &&
        "$report" == *"period in force"* && "$report" == *"MMCSS Pro Audio"* ]] ||
        fail "$name: the report lacks the format, the buffer asked, the period or MMCSS: $report"
    peak=$(monitor_peak)
    [ "$peak" -gt 1000 ] || fail "$name: the sink's monitor holds no game sound (peak $peak): $(head -c 600 "$WORK/game.log")"
    kill "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    wineserver -k 2>/dev/null
    wineserver -w
}

play_on 44100 s16le 2
play_on 48000 s16le 1
play_on 44100 float32le 1

finish "PASS: skyrend.exe under Wine plays on 44.1 kHz, 16-bit and mono sinks"
