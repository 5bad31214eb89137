#!/usr/bin/env bash
# skyrend-sim.exe under Wine writes the same trace, byte for byte, as the
# Linux skyrend-sim for the same seed and key script: idle at the menu, a
# random player's keys, F12 in a game, the player's keys in the catalogue's
# and the content check's waits, and the built-in player over whole
# games with every frame and ship traced. Same game, same services, same
# floating-point results on both systems.
set -uo pipefail

LINUX_SIM=${SKYREND_LINUX_SIM:?SKYREND_LINUX_SIM is not set}
WIN_SIM=${SKYREND_WIN_SIM:?SKYREND_WIN_SIM is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -x "$LINUX_SIM" ] || { echo "FAIL: no Linux skyrend-sim at $LINUX_SIM"; exit 1; }
[ -f "$WIN_SIM" ] || { echo "FAIL: no skyrend-sim.exe at $WIN_SIM"; exit 1; }
[ -d "$DATA/sounds" ] || { echo "FAIL: no generated sounds in $DATA"; exit 1; }

# Both logos cut short, a game started and its intro read through.
into_a_game() {
    printf '100 tap Space\n300 tap Space\n1000 tap Return\n'
    seq 2000 100 7000 | awk '{ print $1 " tap Return 40" }'
}

# Then a random player: every 40-400 ms one of the game's keys but Escape and
# F12, held 20-300 ms, from a fixed seed, so the script is the same each run.
random_keys() {
    into_a_game
    awk -v seed="$1" 'BEGIN {
        srand(seed); split("Return Space Left Right Up Down LControl RControl PageUp PageDown R S H L", k, " ")
        t = 8000
        for (i = 0; i < 400; i++) {
            t += 40 + int(rand() * 360)
            printf "%d tap %s %d\n", t, k[1 + int(rand() * 14)], 20 + int(rand() * 280)
        }
    }'
}

# Then a little flying and firing, F12, and more of both.
{
    into_a_game
    cat <<'KEYS'
9000 down Left
9600 up Left
10000 tap LControl 400
12000 tap F12
13000 down RControl
15000 up RControl
16000 down Right
17000 up Right
19000 tap LControl 300
KEYS
} >"$WORK/f12.keys"
# The long waits with the player's keys: F3 and pause during a catalogue
# sound, Escape out of it, F3 and F2 during the content check, then Exit.
cat >"$WORK/waits.keys" <<'KEYS'
100 tap Space
300 tap Space
1000 tap 0x2E
3000 tap Return
3400 tap F3
3500 tap P
4500 tap P
5000 tap Escape
8000 tap Down
8200 tap Down
8400 tap Return
10000 tap F3
10500 tap F2
20000 tap Down
20200 tap Down
20400 tap Down
20600 tap Down
20800 tap Return
KEYS
random_keys 11 >"$WORK/random11.keys"
random_keys 12 >"$WORK/random12.keys"

# name, then the options both programs get (file arguments named @FILE: the
# Windows program is given the same file by its Wine path).
CASES=(
    "idle|--seed 1 --until 60000"
    "idle-offline|--seed 2 --offline --until 30000 --frames"
    "random11|--seed 11 --keys @random11.keys --until 180000 --frames"
    "random12|--seed 12 --keys @random12.keys --until 180000 --frames --ships"
    "f12|--seed 5 --keys @f12.keys --until 60000 --frames --ships"
    "waits|--seed 5 --keys @waits.keys --until 60000"
    "autoplay|--seed 7 --autoplay --games 2 --until 3600000 --frames --ships"
    "autoplay-f12|--seed 9 --autoplay --games 2 --until 3600000 --frames"
)

run_case() {
    local name=$1 opts=$2 word args_linux=() args_win=()
    # The built-in player jumps to the endless phase with F12 when asked.
    if [ "$name" = autoplay-f12 ]; then export SKYREND_AUTOPLAY_F12=1; else unset SKYREND_AUTOPLAY_F12; fi
    for word in $opts; do
        case $word in
            @*) args_linux+=("$WORK/${word#@}"); args_win+=("$WORK/${word#@}") ;;
            *) args_linux+=("$word"); args_win+=("$word") ;;
        esac
    done
    timeout 600 "$LINUX_SIM" --data "$DATA" "${args_linux[@]}" --trace "$WORK/$name.linux" \
        >/dev/null 2>"$WORK/$name.linux.err"
    local rcl=$?
    timeout 600 wine "$WIN_SIM" --data "$DATA" "${args_win[@]}" --trace "$WORK/$name.win" \
        >/dev/null 2>"$WORK/$name.win.err"
    local rcw=$?
    [ "$rcl" = "$rcw" ] || fail "$name: exit $rcl on Linux, $rcw under Wine ($(head -c 300 "$WORK/$name.win.err"))"
    [ -s "$WORK/$name.linux" ] || { fail "$name: the Linux trace is empty"; return; }
    if cmp -s "$WORK/$name.linux" "$WORK/$name.win"; then
        echo "ok: $name: $(wc -l <"$WORK/$name.linux") identical lines, exit $rcl"
    else
        fail "$name: the traces differ"
        diff "$WORK/$name.linux" "$WORK/$name.win" | head -n 10
    fi
}

for c in "${CASES[@]}"; do
    run_case "${c%%|*}" "${c#*|}"
done

# The Windows trace must hold what a game does, not only agree: the random
# player and F12 played games, autoplay ended its games with 0, and the
# player's keys acted in the waits.
grep -q "^[0-9]* frame " "$WORK/random11.win" || fail "random11: no game frame was traced"
grep -q "^[0-9]* frame " "$WORK/f12.win" || fail "f12: no game frame was traced"
tail -n1 "$WORK/autoplay.win" | grep -q " exit 0$" || fail "autoplay: did not end with exit 0"
for said in '"Paused"' '"Speech rate 225"'; do
    grep -q " speech_speak $said$" "$WORK/waits.win" || fail "waits: $said was not said in a wait"
done

# --wav needs no espeak-ng on Windows: the mixed output of 5 s, speech left out.
timeout 300 wine "$WIN_SIM" --data "$DATA" --seed 3 --until 5000 --wav "$WORK/out.wav" >/dev/null 2>"$WORK/wav.err"
rc=$?
size=$(stat -c %s "$WORK/out.wav" 2>/dev/null || echo 0)
[ "$rc" = 3 ] && [ "$size" = $((44 + 5000 * 48 * 4)) ] ||
    fail "--wav under Wine: exit $rc, $size bytes ($(head -c 300 "$WORK/wav.err"))"

[ "$failures" -eq 0 ] && echo "PASS: skyrend-sim.exe under Wine writes Linux's traces" && exit 0
echo "$failures failure(s)"
exit 1
