#!/usr/bin/env bash
# A player's journey through skyrend-sim, checked against its trace: Space
# skips both logos, the menu speaks its title and each item moved to, Return
# starts a game whose first frame reads the intro, Escape (held) leaves the
# intro and (let go in play) ends the game, Return reads the summary through,
# and the fifth item quits with 0.
source "$(dirname "$0")/support/e2e.sh"
need_sim Menu/main.mnu

cat >"$WORK/journey.keys" <<'KEYS'
# both logos cut short
100 tap Space
300 tap Space
# the menu: down to item 2, back up to item 1, start a game
1000 tap Down
1300 tap Up
1600 tap Return
# the intro is being read: Escape held leaves it; let go in play, it ends the game
3500 down Escape
4500 up Escape
# the summary: two chunks, then the reader closes
5500 tap Return
6500 tap Return
# back in the menu: the fifth item quits
8000 tap Down
8300 tap Down
8600 tap Down
8900 tap Down
9200 tap Return
KEYS

timeout 300 "$SIM" --data "$DATA" --seed 7 --keys "$WORK/journey.keys" --trace "$WORK/trace" \
    --frames --until 60000 >"$WORK/out" 2>"$WORK/err"
rc=$?
[ "$rc" -eq 0 ] || fail "the journey exited $rc, not 0: $(head -c 500 "$WORK/err")"
T=$WORK/trace
[ "$(tail -n1 "$T" | cut -d' ' -f2-)" = "exit 0" ] || fail "the trace ends with \"$(tail -n1 "$T")\""

# The menu file's lines, as the menu speaks them.
line() { sed -n "${1}p" "$DATA/Menu/main.mnu" | tr -d '\r'; }
spoken() { grep -E '^[0-9]+ speech_speak ' "$T" | sed -E 's/^[0-9]+ speech_speak "(.*)"$/\1/'; }

# The menu: title on opening, then "item 2" on Down and "item 1" on Up.
menu_speech=$(spoken | head -n 3)
expected=$(printf '%s\n%s\n%s' "$(line 1)" "$(line 3)" "$(line 2)")
[ "$menu_speech" = "$expected" ] || fail "the menu said [$menu_speech], not [$expected]"

# startGame loads its sounds in its order, right after the menu's choice.
select_at=$(grep -m1 -E '^[0-9]+ sound_load [0-9]+ Sounds/misc/M_Select.wav$' "$T" | awk '{print $3}')
game_loads=$(awk -v h="$select_at" '$2 == "sound_play" && $3 == h { on = 1; next }
    on && $2 == "sound_load" { print $4; if (++n == 9) exit }' "$T")
expected_loads="Sounds/music/game1.wav
sounds/amb/ambience.wav
sounds/laser/laserpowerup.wav
sounds/laser/laser1.wav
sounds/laser/laser2.wav
sounds/laser/laser3.wav
sounds/laser/laser4.wav
sounds/laser/laser5.wav
sounds/misc/radar.wav"
[ "$game_loads" = "$expected_loads" ] || fail "startGame loaded, in order: $(tr '\n' ' ' <<<"$game_loads")"

# The intro is read inside the first frame: its music loads and its first
# chunk is spoken before the first frame line.
intro_at=$(grep -m1 -E '^[0-9]+ sound_load [0-9]+ sounds/music/s5.wav$' "$T" | cut -d' ' -f1)
frame1_at=$(grep -m1 -E '^[0-9]+ frame 1 ' "$T" | cut -d' ' -f1)
game_at=$(grep -m1 -E '^[0-9]+ sound_load [0-9]+ Sounds/music/game1.wav$' "$T" | cut -d' ' -f1)
if [ -z "$intro_at" ] || [ -z "$frame1_at" ] || [ -z "$game_at" ]; then
    fail "no intro music ($intro_at), first frame ($frame1_at) or game music ($game_at)"
else
    # The first frame's keyboard snapshot is its only millisecond before the intro.
    [ "$intro_at" -eq $((game_at + 1)) ] || fail "the intro began at $intro_at, the game at $game_at"
    [ "$intro_at" -le "$frame1_at" ] || fail "the first frame ended ($frame1_at) before the intro ($intro_at)"
    first_words=$(awk -v t="$intro_at" '$1 >= t && $2 == "speech_speak" { print $1; exit }' "$T")
    [ "$first_words" = "$intro_at" ] || fail "the intro's first chunk was spoken at $first_words, not $intro_at"
    [ "$(grep -cE '^[0-9]+ frame ' <(awk -v t="$intro_at" '$1 < t' "$T"))" -eq 0 ] ||
        fail "frames ran before the intro"
fi

# The summary: the kill of the intro's clearing and of Escape's, in two chunks.
summary=$(spoken | grep -A1 -m1 '^You died, killing ')
expected_summary='You died, killing 2 Ships.
 0 ships landed, and you had 10 health left.'
[ "$summary" = "$expected_summary" ] || fail "the summary was [$summary]"
grep -qE '^[0-9]+ sound_load [0-9]+ sounds/music/s1.wav$' "$T" || fail "the summary had no music s1"

# Back in the menu: the title again, then item 5 on the fourth Down.
after=$(spoken | sed -n '/^ 0 ships landed/,$p' | tail -n +2)
expected_after=$(printf '%s\n%s\n%s\n%s\n%s' "$(line 1)" "$(line 3)" "$(line 4)" "$(line 5)" "$(line 6)")
[ "$after" = "$expected_after" ] || fail "the second menu said [$after]"
menus=$(grep -cE '^[0-9]+ sound_load [0-9]+ Sounds/misc/M_Open.wav$' "$T")
[ "$menus" -eq 2 ] || fail "the menu opened $menus times, not 2"

on_failure() {
    echo "--- trace (speech and loads)"; grep -E 'speech_speak|sound_load' "$T" | head -n 60
}
finish "the journey through skyrend-sim checks out"
