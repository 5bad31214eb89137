#!/usr/bin/env bash
# The real desktop sound and speech stack: a private PulseAudio server with
# two null sinks (the game's and the speech daemon's), a real
# speech-dispatcher with its espeak-ng module on its own sink, and the real
# skyrend under Xvfb. Each sink's monitor is recorded (tests/tools/monitor.py)
# and checked for sound. Checks: a server started after the game is picked
# up; sound arrives; the daemon's voice is the one used while it runs;
# killing the daemon leaves the game running and speaking with its built-in
# voice; a daemon started again is used again within a few seconds;
# killing and restarting the sound server brings the sound back within a few
# seconds of the server's answer. Then the same under a PipeWire session
# (pipewire, wireplumber, pipewire-pulse, on a private D-Bus) in its own
# runtime folder: the game is heard, through PipeWire's own driver rather
# than its PulseAudio layer. Everything started is stopped by its pid. About
# 30 s (60 s on a heavily loaded machine).
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/e2e.sh
source "$HERE/support/e2e.sh"
pass() { echo "ok: $*"; }
need_tools Xvfb openbox xdotool wmctrl python3 pulseaudio pactl parec pacat speech-dispatcher \
    pipewire wireplumber pipewire-pulse pw-dump dbus-daemon
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || die "speech-dispatcher's espeak-ng module is not installed"
[ -x "$GAME" ] || die "no skyrend at $GAME"

# shellcheck source=desktop_stack.sh
source "$HERE/desktop_stack.sh"
setup_private_session

start_x11_session

# ---- A server started after the game is picked up ----------------------------
start_game late
sleep 0.5
start_pulse --log-level=info
if wait_for 3 grep -q "the sound output is there now" "$WORK/late.err"; then
    pass "a sound server started after the game is picked up"
else
    fail "the game did not find the sound server started after it: $(head -c 500 "$WORK/late.err")"
fi
heard game 1 >/dev/null && pass "its sound arrives" || fail "no sound from the game on the server started after it"
# Its stream is as long as its buffer (512 frames: 11 ms, rounded up) and
# refilled in halves, never left to run empty before a refill (SDL's own
# request, one callback long, would read 10.67 ms).
if grep -q "Requested tlength=11.00 ms, minreq=2.75 ms" "$WORK/pulse.log"; then
    pass "the game's stream is kept full in halves of its buffer"
else
    fail "the game's stream asked otherwise: $(grep 'Requested tlength' "$WORK/pulse.log" | tr '\n' ' ')"
fi
kill -TERM "$GAME_PID"
wait "$GAME_PID" 2>/dev/null

# ---- The daemon's voice, and the game without it -----------------------------
start_speechd
start_game main
heard game 1 >/dev/null && pass "the logo is heard" || fail "no sound at start"
tap space
tap space
# A slow first answer (a loaded machine) gets one more item spoken.
if heard speech 4 >/dev/null || { tap Down && heard speech 4 >/dev/null; }; then
    pass "the menu speaks through the speech-dispatcher daemon"
else
    fail "nothing on the daemon's sink: $(cat "$WORK/main.err"; grep -i "error\|warn" "$WORK"/speech-dispatcher.log | tail -5)"
fi
grep -q "built-in voice" "$WORK/main.err" && fail "the daemon was not used: $(cat "$WORK/main.err")"

# Its module (a child of it) goes too.
kill -KILL "$SPEECHD_PID" $(pgrep -P "$SPEECHD_PID") 2>/dev/null
{ wait "$SPEECHD_PID"; } 2>/dev/null
sleep 0.3
tap Down
sleep 0.3
tap Down
if wait_for 3 grep -q "speech-dispatcher went away; speaking with the built-in voice" "$WORK/main.err"; then
    pass "the daemon's end is told on stderr"
else
    fail "no word of the daemon's end: $(cat "$WORK/main.err")"
fi
kill -0 "$GAME_PID" 2>/dev/null && pass "the game outlives the daemon" || fail "the game died with the daemon"
tap Up
heard game 1 >/dev/null && pass "the game goes on speaking and sounding" || fail "silence after the daemon's end"

# The daemon started again: asked every two seconds, used from the next text
# (at the stop a key makes). A loaded machine may take seconds more to
# connect, so a key a second for up to 15 s.
start_speechd
back=
for _ in $(seq 15); do
    tap Down
    wait_for 1 grep -q "speech-dispatcher is back; speaking through it" "$WORK/main.err" && { back=1; break; }
done
# The item spoken after a key, on the daemon's sink.
spoken_by_daemon() {
    record_start speech
    local from
    from=$(date +%s.%N)
    tap Down
    sleep 2
    record_end
    loud_between speech "$from" "$(date +%s.%N)" >/dev/null
}
if [ -n "$back" ] && { spoken_by_daemon || spoken_by_daemon; }; then
    pass "a daemon started again is used again"
else
    fail "the daemon started again is not used: $(cat "$WORK/main.err")"
fi
# Gone before the sound server is killed below (it would abort with it).
kill -TERM "$SPEECHD_PID" $(pgrep -P "$SPEECHD_PID") 2>/dev/null
{ wait "$SPEECHD_PID"; } 2>/dev/null

# ---- The sound server killed and restarted -----------------------------------
kill -KILL "$PULSE_PID"
wait_for 3 eval '! kill -0 "$PULSE_PID"' 
sleep 0.5
tap Down
start_pulse
# Counted from the server's first answer: its own start is slow on a loaded
# machine. The game tries once a second, so five seconds tell a retry that
# backs off or waits for a key from one that is merely slow to open.
ready=$(date +%s.%N)
if wait_for 10 grep -q "the sound output is back" "$WORK/main.err"; then
    took=$(echo "$(date +%s.%N) - $ready" | bc)
    if (( $(echo "$took < 5.0" | bc) )); then pass "the sound output is back ${took}s after the server"; else fail "the sound output came back only after ${took}s"; fi
else
    fail "the sound output did not come back: $(cat "$WORK/main.err")"
fi
tap Down
heard game 1 >/dev/null && pass "sound after the server's restart" || fail "silence after the server's restart"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during the checks"
kill -TERM "$GAME_PID" "$PULSE_PID"
wait "$GAME_PID" 2>/dev/null

# ---- PipeWire, through its own driver -----------------------------------------
start_pipewire
start_game pw
heard game 1.5 >/dev/null && pass "the game is heard under PipeWire" || fail "no sound under PipeWire: $(cat "$WORK/pw.err")"
api=$(pw-dump 2>/dev/null | python3 -c '
import json, sys
# pw-dump may print more than one JSON document (updates that came in while
# it dumped): read them all.
text, at, objects = sys.stdin.read(), 0, []
decoder = json.JSONDecoder()
while at < len(text):
    while at < len(text) and text[at].isspace(): at += 1
    if at == len(text): break
    doc, at = decoder.raw_decode(text, at)
    objects += doc if isinstance(doc, list) else [doc]
for o in objects:
    p = (o.get("info") or {}).get("props") or {}
    if o.get("type", "").endswith(":Client") and p.get("application.name") == "Skyrend":
        print(p.get("client.api", "native"))')
case "$api" in
*native*) pass "the game uses PipeWire's own driver" ;;
*) fail "the game reaches PipeWire through \"${api:-nothing}\", not its own driver" ;;
esac

finish "the desktop sound and speech stack: every check passed"
