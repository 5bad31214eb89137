#!/usr/bin/env bash
# Key -> sound on the real desktop stack, as a player hears it: the real
# skyrend under Xvfb on a private PulseAudio (with a real speech-dispatcher
# on its own sink) and then on a private PipeWire session, keys from
# xdotool, the sinks' monitors recorded with wall-clock times. Prints the
# median and worst, from key release, of the menu's answer to Down (its click
# and the item's name: key -> click), of the daemon's speech of the item
# (key -> speech, PulseAudio only), and the buffer growth steps the game
# reported (each one follows underruns). Times come from the recording's
# byte offsets from parec's start, so parec's own start-up delay (a few ms)
# shifts them all alike. Run by `make bench`; needs SKYREND_BIN or a build/.
HERE=$(cd "$(dirname "$0")/../tests" && pwd)
GAME=${SKYREND_BIN:-$HERE/../build/skyrend}
TAPS=${TAPS:-12}
source "$HERE/support/e2e.sh"
need_tools Xvfb openbox xdotool wmctrl pulseaudio parec pacat speech-dispatcher pipewire wireplumber
[ -x "$GAME" ] || die "no skyrend at $GAME"
source "$HERE/desktop_stack.sh"

# Taps Down $TAPS times while monitors $@ are recorded; writes the release
# times to $WORK/keys.
tap_and_record() {
    local recs=() m i
    for m in "$@"; do
        record_start "$m"
        recs+=("$RECORDER")
    done
    sleep 0.5
    : >"$WORK/keys"
    for ((i = 0; i < TAPS; i++)); do
        timeout 5 xdotool keydown Down
        sleep 0.08
        timeout 5 xdotool keyup Down
        date +%s.%N >>"$WORK/keys"
        sleep 1.2
    done
    kill -TERM "${recs[@]}" 2>/dev/null
    wait "${recs[@]}" 2>/dev/null
}

# "median worst" of the onsets in monitor $1 after each key.
onsets() {
    local t
    while read -r t; do
        loud_between "$1" "$t" "$(echo "$t + 1.0" | bc)" | cut -d' ' -f1
    done <"$WORK/keys" | sort -n | awk '{ v[NR] = $1 * 1000 } END {
        if (NR == 0) { print "none"; exit }
        printf "median %6.1f ms  worst %6.1f ms  (%d keys)", v[int((NR + 1) / 2)], v[NR], NR }'
}

run_game() {
    start_game "$1"
    sleep 1
    timeout 5 xdotool key space
    sleep 0.3
    timeout 5 xdotool key space
    sleep 2.5  # the menu's title is said
}

setup_private_session
start_x11_session
start_pulse
start_speechd
run_game pulse
tap_and_record game speech
echo "PulseAudio 16 (SDL's pulseaudio driver), speech-dispatcher with espeak-ng on its own sink"
echo "  key -> menu answer (click, name)   $(onsets game)"
echo "  key -> daemon speech onset          $(onsets speech)"
echo "  buffer growth steps                 $(grep -c "buffer is now" "$WORK/pulse.err")"
kill -TERM "$GAME_PID" "$PULSE_PID" "$SPEECHD_PID"
sleep 0.5

start_pipewire
export SPEECHD_ADDRESS=unix_socket:$WORK/none  # the built-in voice
run_game pipewire
tap_and_record game
echo "PipeWire 0.3 (SDL's own pipewire driver), built-in voice"
echo "  key -> menu answer (click, name)   $(onsets game)"
echo "  buffer growth steps                 $(grep -c "buffer is now" "$WORK/pipewire.err")"
