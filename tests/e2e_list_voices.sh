#!/usr/bin/env bash
# `skyrend --list-voices` with and without a real speech-dispatcher daemon
# (its espeak-ng module, on a private PulseAudio null sink): the built-in
# engine's voices come first and unchanged; a running daemon's voices follow
# under a line of their own, in the same form; no daemon (never run, or
# stopped by its pid) adds nothing and no line on stderr; one that never
# answers costs five seconds and one line. Everything started is stopped by
# its pid.
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=support/e2e.sh
source "$HERE/support/e2e.sh"
need_tools pulseaudio pactl pacat speech-dispatcher timeout
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || die "speech-dispatcher's espeak-ng module is not installed"
[ -x "$GAME" ] || die "no skyrend at $GAME"
# shellcheck source=desktop_stack.sh
source "$HERE/desktop_stack.sh"
setup_private_session
HEADER="speech-dispatcher (speech = speech-dispatcher, voice = one of these):"

# Lists into $WORK/$1.out and $1.err; prints the exit code.
list() {
    timeout 60 "$GAME" --list-voices >"$WORK/$1.out" 2>"$WORK/$1.err"
    echo $?
}

# ---- no daemon ---------------------------------------------------------------
[ "$(list none)" = 0 ] || fail "--list-voices without a daemon exited non-zero: $(cat "$WORK/none.err")"
[ -s "$WORK/none.out" ] || fail "--list-voices without a daemon listed nothing"
[ ! -s "$WORK/none.err" ] || fail "--list-voices without a daemon said: $(cat "$WORK/none.err")"
grep -qF "$HEADER" "$WORK/none.out" && fail "a daemon's part was listed with no daemon running"
builtin=$(wc -l <"$WORK/none.out")

# ---- a daemon ----------------------------------------------------------------
start_pulse
start_speechd
start=$(date +%s.%N)
code=$(list daemon)
took=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $start }")
[ "$code" = 0 ] || fail "--list-voices with a daemon exited non-zero: $(cat "$WORK/daemon.err")"
[ ! -s "$WORK/daemon.err" ] || fail "--list-voices with a daemon said: $(cat "$WORK/daemon.err")"
# The built-in part is as before, then a blank line and the daemon's part.
head -n "$builtin" "$WORK/daemon.out" | cmp -s - "$WORK/none.out" ||
    fail "the built-in voices changed when a daemon runs"
[ "$(sed -n "$((builtin + 1))p" "$WORK/daemon.out")" = "" ] &&
    [ "$(sed -n "$((builtin + 2))p" "$WORK/daemon.out")" = "$HEADER" ] ||
    fail "no daemon part after the built-in voices: $(sed -n "$((builtin + 1)),$((builtin + 3))p" "$WORK/daemon.out")"
tail -n +"$((builtin + 3))" "$WORK/daemon.out" >"$WORK/daemon.voices"
count=$(wc -l <"$WORK/daemon.voices")
[ "$count" -gt 0 ] || fail "the daemon's part lists no voice"
# Every line is "language  name[  variant]", as the built-in ones are.
bad=$(grep -cvE '^[^ ]+  [^ ].*$' "$WORK/daemon.voices")
[ "$bad" = 0 ] || fail "$bad daemon lines are not 'language  name': $(grep -vE '^[^ ]+  [^ ].*$' "$WORK/daemon.voices" | head -3)"
echo "the daemon listed $count voices after $builtin built-in ones, in $took s"

# Full disk: still one line and a failure, the daemon's part included.
timeout 60 "$GAME" --list-voices >/dev/full 2>"$WORK/full.err"
code=$?
[ "$code" -ne 0 ] && [ "$code" -ne 124 ] && [ "$(wc -l <"$WORK/full.err")" = 1 ] ||
    fail "--list-voices to a full disk with a daemon exited $code and said: $(cat "$WORK/full.err")"

# ---- the daemon stopped ------------------------------------------------------
kill -TERM "$SPEECHD_PID"
wait "$SPEECHD_PID" 2>/dev/null
wait_for 10 gone "$SPEECHD_PID" || fail "speech-dispatcher did not stop"
[ "$(list gone)" = 0 ] && cmp -s "$WORK/gone.out" "$WORK/none.out" && [ ! -s "$WORK/gone.err" ] ||
    fail "with the daemon stopped the list is not the built-in one alone: $(head -c 300 "$WORK/gone.err")"

# ---- a daemon that never answers ---------------------------------------------
# A socket that takes the connection and says nothing: the list still ends,
# built-in voices first, with one line saying the daemon did not answer.
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)
c, _ = s.accept(); time.sleep(120)' "$RUN/mute.sock" &
PIDS+=($!)
wait_for 10 test -S "$RUN/mute.sock" || die "the mute socket did not open"
start=$(date +%s)
code=$(SPEECHD_ADDRESS=unix_socket:$RUN/mute.sock list mute)
took=$(($(date +%s) - start))
[ "$code" = 0 ] && cmp -s "$WORK/mute.out" "$WORK/none.out" ||
    fail "with a mute daemon --list-voices exited $code or listed otherwise"
[ "$(wc -l <"$WORK/mute.err")" = 1 ] && grep -q "did not answer within 5 seconds" "$WORK/mute.err" ||
    fail "a mute daemon was told as: $(cat "$WORK/mute.err")"
echo "a mute daemon: the list ended after $took s"

finish "PASS: e2e_list_voices"
