#!/usr/bin/env bash
# The player's own keys in skyrend-sim: a seeded game played with every action
# bound to another key (--settings) gives the very trace of the same game on
# the game's own keys, pressed at the same times; the rebound script without
# the settings file does not. A bad settings line ends the run with code 2; a
# refused binding is one line on stderr.
source "$(dirname "$0")/support/e2e.sh"
need_sim

sim() { timeout 300 nice "$SIM" --data "$DATA" --seed 21 --frames --ships --until 60000 "$@"; }

# Every action once or more, on the game's own keys: the menu, the intro left,
# moving, a shot, radar, the three reports, music, the speech keys, pause,
# the jump to the last chapter (read on with Return, left with Escape held),
# another shot, leaving the game, the summary, and Exit from the main menu.
cat >"$WORK/default.keys" <<'KEYS'
100 tap Space
300 tap Space
1000 tap Down
1300 tap Up
1600 tap Return
3500 tap Escape
5000 down Left
5600 up Left
5700 down Right
6500 up Right
6600 down LControl
7600 up LControl
7700 tap R
8000 tap L
8300 tap H
8600 tap S
8900 down PageUp
9200 up PageUp
9300 down PageDown
9500 up PageDown
9700 tap F2
9900 tap F3
10100 tap F4
10300 tap F5
10500 tap F6
10700 tap F7
10900 tap F8
11200 tap P
12200 tap P
12500 tap F12
14000 tap Return
15000 down Escape
15100 up Escape
16500 down LControl
17500 up LControl
18000 tap Escape
19000 tap Return
20000 tap Return
22000 tap Down
22300 tap Down
22600 tap Down
22900 tap Down
23200 tap Return
KEYS

# action = new key, and the default key name = the new key's code.
cat >"$WORK/settings.conf" <<'CONF'
# every action on another key
key-fire = Space
key-left = A
key-right = D
key-radar = Q
key-landed = 1
key-health = 2
key-kills = 3
key-music-up = Equals
key-music-down = Minus
key-pause = Backspace
key-leave = Tab
key-speech-slower = F1
key-speech-faster = F9
key-say-again = F10
key-effects-down = F11
key-effects-up = Insert
key-speech-softer = Delete
key-speech-louder = Home
key-menu-up = W
key-menu-down = X
key-choose = E
key-jump-to-end = J
CONF
# The logos' Space is no action: it stays Space.
sed -E '3,$ {s/ LControl$/ 0x39/; s/ Left$/ 0x1E/; s/ Right$/ 0x20/; s/ R$/ 0x10/; s/ L$/ 0x02/;
  s/ H$/ 0x03/; s/ S$/ 0x04/; s/ PageUp$/ 0x0D/; s/ PageDown$/ 0x0C/; s/ P$/ 0x0E/;
  s/ Escape$/ 0x0F/; s/ F2$/ 0x3B/; s/ F3$/ 0x43/; s/ F4$/ 0x44/; s/ F5$/ 0x57/; s/ F6$/ 0xD2/;
  s/ F7$/ 0xD3/; s/ F8$/ 0xC7/; s/ Up$/ 0x11/; s/ Down$/ 0x2D/; s/ Return$/ 0x12/; s/ F12$/ 0x24/}' \
  "$WORK/default.keys" >"$WORK/rebound.keys"
[ "$(grep -c ' 0x' "$WORK/rebound.keys")" -eq 41 ] || die "the rebound script lost a key: $(cat "$WORK/rebound.keys")"

sim --keys "$WORK/default.keys" --trace "$WORK/default.trace" 2>"$WORK/default.err"
sim --keys "$WORK/rebound.keys" --settings "$WORK/settings.conf" --trace "$WORK/rebound.trace" 2>"$WORK/rebound.err"
sim --keys "$WORK/rebound.keys" --trace "$WORK/unbound.trace" 2>/dev/null

# The default run did what the script asks, so an equal trace is no accident.
for event in '"Paused"' 'ships landed' 'Your health' 'Ships killed' 'Speech rate' 'Effects volume' \
    'Speech volume' 'RadarOn.wav' 'exit 0'; do
  grep -q "$event" "$WORK/default.trace" || fail "the game on its own keys never shows $event"
done
[ "$(grep -c 'sound_play .* once' "$WORK/default.trace")" -gt 20 ] || fail "hardly a sound played"
same_trace "$WORK/default.trace" "$WORK/rebound.trace" || fail "rebound keys changed the game"
[ -s "$WORK/rebound.err" ] && fail "a good settings file was complained of: $(cat "$WORK/rebound.err")"
cmp -s "$WORK/default.trace" "$WORK/unbound.trace" && fail "the rebound keys act without the settings file"

# A refused binding: one line, the run goes on with the action's own key.
printf 'key-fire = Spcae\n' >"$WORK/typo.conf"
sim --keys "$WORK/default.keys" --settings "$WORK/typo.conf" --trace "$WORK/typo.trace" 2>"$WORK/typo.err"
[ "$(wc -l <"$WORK/typo.err")" -eq 1 ] && grep -q 'line 1: "Spcae" is no key name' "$WORK/typo.err" ||
  fail "a misspelt key name is not one line: $(cat "$WORK/typo.err")"
same_trace "$WORK/default.trace" "$WORK/typo.trace" || fail "a refused binding changed the game"

# A bad settings line and a missing file end the run with 2 before it starts.
printf 'speech-rate = fast\n' >"$WORK/bad.conf"
sim --settings "$WORK/bad.conf" >/dev/null 2>"$WORK/bad.err"
[ $? -eq 2 ] && grep -q 'bad.conf line 1' "$WORK/bad.err" || fail "a bad settings line: $(cat "$WORK/bad.err")"
sim --settings "$WORK/none.conf" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a missing settings file does not end the run with 2"
"$SIM" --help | grep -q -- '--settings FILE' || fail "--help does not tell of --settings"

finish "key bindings: every action rebound plays the same game"
