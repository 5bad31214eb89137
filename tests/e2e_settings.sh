#!/usr/bin/env bash
# The player's settings in real runs: a paused game in skyrend-sim is the
# unpaused game shifted in time and silent meanwhile; speech at the top rate
# takes at most 45 % of the time it takes at the default rate (measured in
# --wav renders); and a setting changed with a key in the real program under
# Xvfb is there at its next start (private XDG_CONFIG_HOME).
source "$(dirname "$0")/support/e2e.sh"
need_sim
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
need_tools python3 Xvfb openbox xdotool wmctrl

sim() { timeout 300 nice "$SIM" --data "$DATA" "$@" 2>>"$WORK/sim.err"; }

# The loudness of the left channel of 16-bit WAV $1 from $2 to $3 seconds:
# "SPAN PEAK", SPAN the seconds from the first to the last sample above 300.
loudness() {
    python3 - "$@" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1]); rate = w.getframerate()
begin, end = int(float(sys.argv[2]) * rate), int(float(sys.argv[3]) * rate)
w.setpos(begin)
data = w.readframes(end - begin)
left = struct.unpack('<%dh' % (len(data) // 2), data)[0::2]
loud = [i for i, v in enumerate(left) if abs(v) > 300]
span = (loud[-1] - loud[0]) / rate if loud else 0.0
print('%.3f %d' % (span, max(abs(v) for v in left)))
PY
}

# ---- pause ------------------------------------------------------------------
# Logos skipped, a game started, its intro left; P pauses at 8 s and the Pause
# key resumes ten seconds later.
cat >"$WORK/play.keys" <<'KEYS'
100 tap Space
300 tap Space
1600 tap Return
3500 tap Escape
KEYS
{ cat "$WORK/play.keys"; echo "8000 tap P"; echo "18000 tap Pause"; } >"$WORK/paused.keys"
sim --seed 5 --keys "$WORK/play.keys" --frames --ships --trace "$WORK/plain.trace" --until 30000
sim --seed 5 --keys "$WORK/paused.keys" --frames --ships --trace "$WORK/paused.trace" \
    --wav "$WORK/paused.wav" --until 30000
paused_at=$(awk '$2 == "speech_speak" && $3 == "\"Paused\"" { print $1; exit }' "$WORK/paused.trace")
[ -n "$paused_at" ] || fail "P in a game did not say \"Paused\""
# Between "Paused" and the resume only the words themselves are traced.
during=$(awk -v a="${paused_at:-0}" '$1 > a && $1 < 18000' "$WORK/paused.trace")
[ -z "$during" ] || fail "while paused the game went on: $(head -3 <<<"$during")"
resumed=$(awk '$2 == "frame" && $1 > 18000 { print $1; exit }' "$WORK/paused.trace")
[ -n "$resumed" ] && [ "$resumed" -lt 18100 ] || fail "the game did not resume at once (first frame at ${resumed:-none})"
# Frame for frame the same game, shifted by the pause.
grep -E '^[0-9]+ (frame|ship) ' "$WORK/plain.trace" | cut -d' ' -f2- >"$WORK/plain.frames"
grep -E '^[0-9]+ (frame|ship) ' "$WORK/paused.trace" | cut -d' ' -f2- >"$WORK/paused.frames"
lines=$(wc -l <"$WORK/paused.frames")
plain_frames=$(grep -c '^frame' "$WORK/plain.frames")
paused_frames=$(grep -c '^frame' "$WORK/paused.frames")
[ "$((plain_frames - paused_frames))" -ge 550 ] ||
    fail "the paused run counted $paused_frames frames against $plain_frames: the pause did not hold ten seconds"
head -n "$lines" "$WORK/plain.frames" >"$WORK/plain.head"
same_trace "$WORK/plain.head" "$WORK/paused.frames" ||
    fail "after the pause the game differs from the unpaused one"
# The game's sounds are held: after the word "Paused" the output is silent.
read -r _ peak < <(loudness "$WORK/paused.wav" 9.5 17.9)
[ "${peak:-99999}" -le 300 ] || fail "the game's sounds went on while paused (peak $peak)"
read -r _ peak < <(loudness "$WORK/paused.wav" 19 25)
[ "${peak:-0}" -gt 300 ] || fail "the game's sounds did not come back after the pause"

# ---- speech rate ------------------------------------------------------------
# Effects down to 0 (F5), so only speech is heard; the help's second chunk is
# read, and F4 says it again at 30 s: at the default rate, and after eleven
# presses of F3 (the top rate).
{
    echo "100 tap Space"; echo "300 tap Space"
    for i in $(seq 0 9); do echo "$((1000 + i * 300)) tap F5"; done
    echo "9000 tap Down"; echo "9300 tap Down"; echo "9600 tap Down"; echo "10000 tap Return"
    echo "14000 tap Return"; echo "30000 tap F4"
} >"$WORK/slow.keys"
{ cat "$WORK/slow.keys"; for i in $(seq 0 10); do echo "$((4000 + i * 300)) tap F3"; done; } >"$WORK/fast.keys"
sim --seed 1 --keys "$WORK/slow.keys" --trace "$WORK/slow.trace" --wav "$WORK/slow.wav" --until 45000
sim --seed 1 --keys "$WORK/fast.keys" --trace "$WORK/fast.trace" --wav "$WORK/fast.wav" --until 45000
grep -q 'speech_speak "Speech rate 450"' "$WORK/fast.trace" || fail "F3 never reached \"Speech rate 450\""
[ "$(grep -c 'The keystrokes mostly used' "$WORK/slow.trace")" -eq 2 ] || fail "F4 did not repeat the last text"
read -r slow _ < <(loudness "$WORK/slow.wav" 30 45)
read -r fast _ < <(loudness "$WORK/fast.wav" 30 45)
ratio=$(python3 -c "print('%.3f' % ($fast / $slow))" 2>/dev/null)
echo "speech rate: the sentence takes ${slow}s at 175 wpm and ${fast}s at 450 wpm (ratio $ratio)"
python3 -c "import sys; sys.exit(0 if 0.5 < $slow and $fast <= 0.45 * $slow else 1)" ||
    fail "at the top rate the sentence takes ${fast}s against ${slow}s at the default rate"

# ---- a setting lasts ----------------------------------------------------------
start_x11_session
export SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$WORK/config
CONF=$XDG_CONFIG_HOME/skyrend/settings.conf

# A key held long enough for the game's 16 ms polls to see it.
tap() { timeout 5 xdotool keydown "$1"; sleep 0.15; timeout 5 xdotool keyup "$1"; sleep 0.3; }

# Starts the real program, gives its window the keys and skips both logos.
start_game() {
    "$GAME" --speech=none >"$WORK/game.out" 2>&1 &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
    local wid="" i
    for ((i = 0; i < 300; i++)); do
        wid=$(timeout 5 wmctrl -l 2>/dev/null | awk '$NF == "Skyrend" { print $1; exit }')
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || die "skyrend's window did not appear: $(cat "$WORK/game.out")"
    for ((i = 0; i < 60; i++)); do
        [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null)" = "$((wid))" ] && break
        timeout 5 xdotool windowactivate "$((wid))" 2>/dev/null
        sleep 0.5
    done
    # Space ends a logo and does nothing in the menu, so a spare one is harmless
    # on a slow machine.
    for i in 1 2 3 4; do sleep 1; tap space; done
    sleep 2
}
stop_game() { kill -TERM "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; }

start_game
[ ! -e "$CONF" ] || fail "the settings file was written before anything changed"
tap F3; tap F3; tap F5
wait_for 10 grep -qx 'effects-volume = 90' "$CONF" || fail "F3 F3 F5 did not reach the settings file"
stop_game
grep -qx 'speech-rate = 225' "$CONF" || fail "speech rate after F3 F3: $(grep rate "$CONF")"
grep -qx 'speech = auto' "$CONF" || fail "the command line's --speech was saved: $(grep '^speech =' "$CONF")"
start_game
tap F3
wait_for 10 grep -qx 'speech-rate = 250' "$CONF" || fail "the next start did not begin at 225: $(grep rate "$CONF")"
stop_game
grep -qx 'effects-volume = 90' "$CONF" || fail "the effects volume did not last"
ls "$XDG_CONFIG_HOME/skyrend" | grep -qv '^settings.conf$' && fail "stray files: $(ls "$XDG_CONFIG_HOME/skyrend")"

on_failure() { [ -s "$WORK/sim.err" ] && echo "skyrend-sim said: $(head -5 "$WORK/sim.err")"; }
finish "PASS: e2e_settings"
