#!/usr/bin/env bash
# skyrend-sim's outside contract: exit codes (0 at the game's own end, 2 for a
# malformed option or key script naming the fault, 3 when --until comes
# first), the shape of every trace line, the WAV it writes, and the same run
# twice giving the same trace.
source "$(dirname "$0")/support/e2e.sh"
need_sim

# Runs the simulator with a time limit in real time; prints nothing, sets RC.
sim() {
    timeout 300 "$SIM" "$@" >"$WORK/out" 2>"$WORK/err"
    RC=$?
}

# Every line of the trace $1 has the shape of one of the events, with
# non-decreasing times; prints the lines that do not.
check_shape() {
    local n='-?[0-9]+' f='-?([0-9]+\.?[0-9]*|\.[0-9]+)(e[-+][0-9]+)?|-?inf|-?nan'
    local text='"([^"\\[:cntrl:]]|\\["\\nrt]|\\u00[0-9a-fA-F]{2})*"'
    local events=(
        "sound_load $n .*" "sound_play $n (once|loop)" "sound_stop $n" "sound_free $n"
        "sound_volume $n $n" "sound_pan $n $n" "sound_frequency $n $n"
        "speech_speak $text" "speech_stop"
        "frame [0-9]+ x=($f) power=($f) health=($f) killed=$n landed=$n stage=$n ships=$n maxtype=$n volume=$n"
        "ship [0-9]+ type=$n x=($f) y=($f) active=$n cloaked=$n"
        "exit $n"
    )
    local alternatives
    alternatives=$(printf '|(%s)' "${events[@]}")
    LC_ALL=C grep -vE "^[0-9]+ (${alternatives:1})\$" "$1"
    awk '{ if ($1 + 0 < last) print "time goes back: " $0; last = $1 + 0 }' "$1"
}

# A run that ends as the game ends it: Space cuts both logos short, then the
# main menu's last item (four Downs, Return) quits. The Escape in the menu
# does nothing there.
cat >"$WORK/quit.keys" <<'KEYS'
# logo 1 and logo 2
200 tap Space
600 tap Space
1500 tap Escape
# the main menu: item 5 quits
4000 tap Down
4300 tap Down
4600 tap Down
4900 tap down
5200 tap Return
KEYS
sim --data "$DATA" --seed 1 --keys "$WORK/quit.keys" --trace "$WORK/quit.trace" --until 120000
[ "$RC" -eq 0 ] || fail "quitting through the game exited $RC, not 0: $(head -c 500 "$WORK/err")"
last=$(tail -n1 "$WORK/quit.trace")
[[ "$last" =~ ^[0-9]+\ exit\ 0$ ]] || fail "the quit trace ends with \"$last\", not \"T exit 0\""
bad=$(check_shape "$WORK/quit.trace")
[ -z "$bad" ] || fail "trace lines out of shape: $(head -n 5 <<<"$bad")"

# --until: exit 3 with "T exit 3" at that very millisecond; the WAV holds the
# whole run; frame and ship lines (when a game runs) keep their shape.
cat >"$WORK/game.keys" <<'KEYS'
200 tap Space
600 tap Space
4000 tap Return
9000 down Left
9500 up Left
10000 down LControl
10600 up LControl
11000 tap 0x13
KEYS
sim --data "$DATA" --seed 5 --keys "$WORK/game.keys" --trace "$WORK/until.trace" --frames --ships \
    --wav "$WORK/until.wav" --until 15000
[ "$RC" -eq 3 ] || fail "--until 15000 exited $RC, not 3: $(head -c 500 "$WORK/err")"
last=$(tail -n1 "$WORK/until.trace")
[ "$last" = "15000 exit 3" ] || fail "the --until trace ends with \"$last\", not \"15000 exit 3\""
bad=$(check_shape "$WORK/until.trace")
[ -z "$bad" ] || fail "trace lines out of shape: $(head -n 5 <<<"$bad")"
if command -v soxi >/dev/null; then
    info="$(soxi -r "$WORK/until.wav") $(soxi -c "$WORK/until.wav") $(soxi -b "$WORK/until.wav") $(soxi -s "$WORK/until.wav")"
    [ "$info" = "48000 2 16 720000" ] || fail "the WAV is rate/channels/bits/frames $info, not 48000 2 16 720000"
else
    fail "soxi (sox) is not installed"
fi

# The same seed and keys give the same run.
sim --data "$DATA" --seed 5 --keys "$WORK/game.keys" --trace "$WORK/again.trace" --frames --ships --until 15000
same_trace "$WORK/until.trace" "$WORK/again.trace" || fail "two runs with the same seed and keys traced differently"

# A limit of 0 ends before anything runs.
sim --data "$DATA" --trace "$WORK/zero.trace" --until 0
[ "$RC" -eq 3 ] && [ "$(cat "$WORK/zero.trace")" = "0 exit 3" ] || fail "--until 0: exit $RC, trace $(cat "$WORK/zero.trace")"

# --offline is accepted and the run goes on.
sim --data "$DATA" --offline --until 3000
[ "$RC" -eq 3 ] || fail "--offline --until 3000 exited $RC"

# Malformed options and key scripts: exit 2, saying what is wrong.
printf '100 tap Space\n200 press Return\n' >"$WORK/bad1.keys"
printf '# fine\n\n100 down Nokey\n' >"$WORK/bad2.keys"
printf '100 tap Space 50 60\n' >"$WORK/bad3.keys"
check_refused() {
    local want=$1
    shift
    sim "$@"
    if [ "$RC" -ne 2 ]; then
        fail "skyrend-sim $* exited $RC, not 2"
    elif ! grep -qF -- "$want" "$WORK/err"; then
        fail "skyrend-sim $*: the message does not name \"$want\": $(cat "$WORK/err")"
    fi
}
check_refused "line 2" --keys "$WORK/bad1.keys" --until 1000
check_refused "line 3" --keys "$WORK/bad2.keys" --until 1000
check_refused "line 1" --keys "$WORK/bad3.keys" --until 1000
check_refused "--bogus" --bogus
check_refused "--until" --until
check_refused "--until" --until soon
check_refused "--seed" --seed -4
check_refused "--games" --games 0
check_refused "missing.keys" --keys "$WORK/missing.keys"
check_refused "stray" stray

finish "all skyrend-sim checks passed"
