#!/usr/bin/env bash
# skyrend.exe under Wine speaks through a stand-in JAWS (tests/win32/
# jaws_standin.cpp): its automation object, registered in this prefix as
# FreedomSci.JawsApi (an in-process server), and its JFWUI2 window. The game
# finds it; a scripted menu and game reach it in order, every text shown in
# braille first (RunFunction) and queued with SayString, every stop as a
# StopSpeech, the same calls as skyrend-sim's trace for the same keys; JAWS
# ended mid-game leaves the game running and it says so; and a game started
# before JAWS, on no voice at all (Wine's SAPI renders nothing), turns to it
# once it runs.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"
source "$(dirname "$0")/reader_script.sh"

WINBUILD=${SKYREND_WIN_BUILD:?SKYREND_WIN_BUILD is not set}
GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
LINUX_SIM=${SKYREND_LINUX_SIM:?SKYREND_LINUX_SIM is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
need_tools Xvfb openbox xdotool wmctrl wine winepath
for part in jaws_standin.dll jaws_window.exe; do [ -f "$WINBUILD/$part" ] || die "no $part in $WINBUILD"; done
[ -x "$LINUX_SIM" ] || die "no Linux skyrend-sim at $LINUX_SIM"

# No sound device: the speech under test is the reader's.
export PULSE_SERVER=unix:$WORK/no-such-server WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winealsa.drv=d"
wine_default_settings
export JAWS_STANDIN_LOG
start_x11_session

# ---- the automation object, registered as JAWS's -------------------------------
CLSID='{6F3C2B1A-5E4D-4C3B-9A2F-1E0D9C8B7A61}'
unregister() {
    wine reg delete 'HKLM\Software\Classes\FreedomSci.JawsApi' /f >/dev/null 2>&1
    wine reg delete "HKLM\\Software\\Classes\\CLSID\\$CLSID" /f >/dev/null 2>&1
}
unregister
wine reg add 'HKLM\Software\Classes\FreedomSci.JawsApi\CLSID' /ve /d "$CLSID" /f >/dev/null 2>&1 &&
    wine reg add "HKLM\\Software\\Classes\\CLSID\\$CLSID\\InprocServer32" /ve \
        /d "$(winepath -w "$WINBUILD/jaws_standin.dll")" /f >/dev/null 2>&1 &&
    wine reg add "HKLM\\Software\\Classes\\CLSID\\$CLSID\\InprocServer32" /v ThreadingModel /d Both /f \
        >/dev/null 2>&1 || die "the stand-in's registry entries could not be written"

start_jaws() {
    wine "$WINBUILD/jaws_window.exe" > >(sed -u 's/\r$//' >"$WORK/window.out") 2>"$WORK/window.err" &
    JAWS_PID=$!
    PIDS+=("$JAWS_PID")
    wait_for 120 grep -qx ready "$WORK/window.out" || die "the stand-in JAWS window did not start: $(head -c 400 "$WORK/window.err")"
}

# The stand-in's log as the trace's calls: braille and say pairs become one
# speak, StopSpeech a stop; numbers become N.
as_calls() {
    awk '/^run BrailleMessage\("/ { b = $0; sub(/^run BrailleMessage\("/, "", b); sub(/"\)$/, "", b); next }
         /^say / { f = $2; t = $0; sub(/^say [01] /, "", t)
                   if (t != b) print "unbrailled " t; if (f != "0") print "flushed " t; print "speak " t; next }
         /^stop$/ { print "stop" }' "$1" | sed 's/[0-9][0-9]*/N/g'
}

# ---- the scripted menu and game ----------------------------------------------
reader_script

JAWS_STANDIN_LOG=$(winepath -w "$WORK/jaws1.log")
start_jaws
start_game "$WORK/game.log"
for ((i = 0; i < 10; i++)); do
    press space
    sleep 1
    grep -q '^say.*main menu' "$WORK/jaws1.log" 2>/dev/null && break
done
settled "$WORK/jaws1.log"
for k in "${KEYS[@]}"; do
    press "$k"
    settled "$WORK/jaws1.log"
done
grep -q '^created$' "$WORK/jaws1.log" 2>/dev/null ||
    fail "the game did not create JAWS's automation object: $(head -c 600 "$WORK/game.log")"
as_calls "$WORK/jaws1.log" >"$WORK/got"
diff "$WORK/expected" "$WORK/got" >"$WORK/menu.diff" || fail "JAWS's calls differ from the trace's: $(head -c 1500 "$WORK/menu.diff")"
grep -q '^bad call' "$WORK/jaws1.log" && fail "a call JAWS does not take: $(grep -m1 '^bad call' "$WORK/jaws1.log")"
grep -q 'JAWS runs; speaking through it' "$WORK/game.log" || fail "the game did not say it speaks through JAWS"

# ---- JAWS goes away mid-game ------------------------------------------------------
kill "$JAWS_PID"
wait "$JAWS_PID" 2>/dev/null
press Down
sleep 1.5
press Down
wait_for 10 grep -q 'JAWS went away' "$WORK/game.log" || fail "JAWS's end was not told: $(head -c 600 "$WORK/game.log")"
gone "$GAME_PID" && die "skyrend.exe ended with JAWS: $(head -c 600 "$WORK/game.log")"
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null

# ---- JAWS starts after the game ----------------------------------------------------
JAWS_STANDIN_LOG=$(winepath -w "$WORK/jaws2.log")
start_game "$WORK/late.log"
wait_for 30 grep -q 'speech is unavailable until a screen reader runs' "$WORK/late.log" ||
    fail "with no reader and no SAPI voice, the game did not say so: $(head -c 600 "$WORK/late.log")"
start_jaws
sleep 2
for ((i = 0; i < 10; i++)); do
    press space
    sleep 1
    grep -q '^say' "$WORK/jaws2.log" 2>/dev/null && break
done
grep -q '^say 0 ' "$WORK/jaws2.log" 2>/dev/null || fail "a late JAWS was not spoken to: $(head -c 600 "$WORK/late.log")"
kill "$GAME_PID" "$JAWS_PID" 2>/dev/null
wait "$GAME_PID" "$JAWS_PID" 2>/dev/null
unregister

on_failure() { echo "--- game"; tail -n 20 "$WORK/game.log"; echo "--- JAWS"; tail -n 30 "$WORK/jaws1.log"; }
finish "PASS: skyrend.exe under Wine speaks through JAWS's automation object, and on without it"
