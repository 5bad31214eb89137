#!/usr/bin/env bash
# skyrend.exe under Wine speaks through a stand-in NVDA (tests/win32/
# nvda_standin.cpp, the server side of the game's own interface definition,
# listening at NVDA's endpoint name under Wine, NvdaCtlr.1.Default): the game
# finds it at start; a scripted menu and game reach it in order, every text
# shown in braille first and spoken synchronously, every stop as a cancel,
# the same calls as skyrend-sim's trace for the same keys (numbers aside: the
# real game's ships are not seeded); the rate keys say once that the reader
# keeps its own rate; NVDA killed mid-game leaves the game running and it
# says so; an NVDA that comes back (an old one, without SSML) is spoken to
# again; and a game started before NVDA turns to it once it runs. With no
# sound device, the reader's first text says so.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/reader_script.sh"

WINBUILD=${SKYREND_WIN_BUILD:?SKYREND_WIN_BUILD is not set}
GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
LINUX_SIM=${SKYREND_LINUX_SIM:?SKYREND_LINUX_SIM is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
STANDIN=$WINBUILD/nvda_standin.exe
ENDPOINT=NvdaCtlr.1.Default
need_tools Xvfb openbox xdotool wmctrl wine
[ -f "$STANDIN" ] || die "no nvda_standin.exe at $STANDIN"
[ -x "$LINUX_SIM" ] || die "no Linux skyrend-sim at $LINUX_SIM"

# No sound device at all: the speech under test is the reader's, not ours.
export PULSE_SERVER=unix:$WORK/no-such-server WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winealsa.drv=d"
# The default settings (the rate keys change them).
wine_default_settings
start_x11_session

# Starts a stand-in NVDA logging to $1 (extra arguments: its own).
start_nvda() {
    local log=$1
    shift
    wine "$STANDIN" "$ENDPOINT" 2 "$@" > >(sed -u 's/\r$//' >"$log") 2>"$log.err" &
    NVDA_PID=$!
    PIDS+=("$NVDA_PID")
    wait_for 60 grep -qx ready "$log" || die "the stand-in NVDA did not start: $(head -c 600 "$log.err")"
}

# The reader's side of the log as the trace's calls: braille and speak pairs
# become one speak, cancel a stop; numbers become N.
as_calls() {
    awk '/^braille /{ b = substr($0, 9); next }
         /^ssml /{ t = $0; sub(/^ssml [^ ]+ [^ ]+ [^ ]+ <speak>/, "", t); sub(/<\/speak>$/, "", t)
                   if (t != b) print "unbrailled " t; print "speak " t; next }
         /^speak /{ t = substr($0, 7); if (t != b) print "unbrailled " t; print "speak " t; next }
         /^cancel$/{ print "stop" }' "$1" | sed 's/[0-9][0-9]*/N/g'
}

# True once the log $2 holds at least $1 of the trace's calls.
calls_at_least() { [ "$(as_calls "$2" | grep -c .)" -ge "$1" ]; }

# ---- the scripted menu and game ----------------------------------------------
reader_script

start_nvda "$WORK/nvda1.log"
start_game "$WORK/game.log"
# The logos, each cut by Space, until the menu's title reaches the reader.
for ((i = 0; i < 10; i++)); do
    press space
    sleep 1
    grep -q '^ssml.*main menu' "$WORK/nvda1.log" && break
done
settled "$WORK/nvda1.log"
for k in "${KEYS[@]}"; do
    press "$k"
    settled "$WORK/nvda1.log"
done
# A loaded machine can hold the game's frames past the 1.5 s of stillness:
# the calls are waited for, then the log's quiet.
wait_for 60 calls_at_least "$(grep -c . "$WORK/expected")" "$WORK/nvda1.log"
settled "$WORK/nvda1.log"
as_calls "$WORK/nvda1.log" >"$WORK/got"
diff "$WORK/expected" "$WORK/got" >"$WORK/menu.diff" || fail "the reader's calls differ from the trace's: $(head -c 1500 "$WORK/menu.diff")"
grep '^ssml' "$WORK/nvda1.log" | grep -qv '^ssml -1 0 0 <speak>' &&
    fail "a text went without symbol level -1, normal priority and synchronously: $(grep '^ssml' "$WORK/nvda1.log" | head -3)"

# ---- the rate keys ------------------------------------------------------------
before=$(wc -l <"$WORK/nvda1.log")
rate_said() { tail -n +"$((before + 1))" "$WORK/nvda1.log" | sed -n 's/^ssml -1 0 0 <speak>\(.*\)<\/speak>$/\1/p'; }
rate_said_at_least() { [ "$(rate_said | grep -c .)" -ge "$1" ]; }
press F2
wait_for 30 rate_said_at_least 1
press F2
wait_for 30 rate_said_at_least 2
settled "$WORK/nvda1.log"
rate_said >"$WORK/rate"
[ "$(sed -n 1p "$WORK/rate")" = "Your screen reader keeps its own rate. The game's own speech rate 150" ] &&
    [ "$(sed -n 2p "$WORK/rate")" = "Speech rate 125" ] || fail "F2 twice with a reader said: $(cat "$WORK/rate")"

# ---- NVDA goes away mid-game, and comes back -----------------------------------
kill "$NVDA_PID"
wait "$NVDA_PID" 2>/dev/null
press Down
sleep 1
press Down
wait_for 30 grep -q 'NVDA went away' "$WORK/game.log" || fail "NVDA's end was not told: $(head -c 600 "$WORK/game.log")"
gone "$GAME_PID" && die "skyrend.exe ended with NVDA: $(head -c 600 "$WORK/game.log")"
# An NVDA before 2024.1 (no speakSsml) comes back: speakText then.
start_nvda "$WORK/nvda2.log" old
told_twice() { [ "$(grep -c 'NVDA runs; speaking through it' "$WORK/game.log")" -ge 2 ]; }
wait_for 30 told_twice
press Down
wait_for 30 grep -q '^speak ' "$WORK/nvda2.log"
settled "$WORK/nvda2.log"
grep -q '^speak Check for downloadable content$\|^speak Help$\|^speak Exit$' "$WORK/nvda2.log" &&
    grep -q '^braille ' "$WORK/nvda2.log" ||
    fail "the returning NVDA was not spoken to: $(head -c 600 "$WORK/nvda2.log")"
[ "$(grep -c 'NVDA runs; speaking through it' "$WORK/game.log")" -eq 2 ] ||
    fail "the game did not say it speaks through NVDA at start and on its return: $(head -c 800 "$WORK/game.log")"
kill "$GAME_PID" "$NVDA_PID" 2>/dev/null
wait "$GAME_PID" "$NVDA_PID" 2>/dev/null

# ---- NVDA starts after the game ----------------------------------------------------
start_game "$WORK/late.log"
wait_for 30 grep -q 'speech is unavailable until a screen reader runs' "$WORK/late.log" ||
    fail "with no reader and no SAPI voice, the game did not say so: $(head -c 600 "$WORK/late.log")"
start_nvda "$WORK/nvda3.log"
wait_for 30 grep -q 'NVDA runs; speaking through it' "$WORK/late.log"
for ((i = 0; i < 30; i++)); do
    press space
    sleep 1
    grep -q '^ssml' "$WORK/nvda3.log" && break
done
grep -q '^ssml -1 0 0 <speak>' "$WORK/nvda3.log" || fail "a late NVDA was not spoken to: $(head -c 600 "$WORK/nvda3.log")"

on_failure() { echo "--- game"; tail -n 20 "$WORK/game.log"; echo "--- NVDA"; tail -n 30 "$WORK/nvda1.log"; }
finish "PASS: skyrend.exe under Wine speaks through NVDA, falls back and comes back"
