#!/usr/bin/env bash
# skyrend.exe under Wine keeps answering its window's messages through the
# seconds of "Check for downloadable content": window_answers.exe asks the
# window (SendMessageTimeout of WM_NULL, 1.5 s at most, as Windows asks before
# it calls a window "Not Responding") every 50 ms from before Return until
# after the check's answer, and every call must be answered. A stand-in NVDA
# tells when the wait begins and ends; there is no sound device, so the
# reader is the only voice.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

WINBUILD=${SKYREND_WIN_BUILD:?SKYREND_WIN_BUILD is not set}
GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
STANDIN=$WINBUILD/nvda_standin.exe
ASKER=$WINBUILD/window_answers.exe
need_tools Xvfb openbox xdotool wmctrl wine
[ -f "$STANDIN" ] && [ -f "$ASKER" ] || die "no nvda_standin.exe or window_answers.exe in $WINBUILD"

export PULSE_SERVER=unix:$WORK/no-such-server WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winealsa.drv=d"
wine_default_settings
start_x11_session

wine "$STANDIN" NvdaCtlr.1.Default 2 > >(sed -u 's/\r$//' >"$WORK/nvda.log") 2>"$WORK/nvda.err" &
PIDS+=($!)
wait_for 60 grep -qx ready "$WORK/nvda.log" || die "the stand-in NVDA did not start: $(head -c 600 "$WORK/nvda.err")"

(cd "$DATA" && exec wine "$GAME" --windowed) >"$WORK/game.log" 2>&1 &
GAME_PID=$!
PIDS+=("$GAME_PID")
focus_window Skyrend "$GAME_PID" || die "skyrend.exe's window did not take the focus: $(head -c 600 "$WORK/game.log")"

press() {
    timeout 5 xdotool keydown "$1"
    sleep 0.15
    timeout 5 xdotool keyup "$1"
    sleep 0.5
}
heard() { grep -q "^ssml.*$1" "$WORK/nvda.log"; }

# The logos, each cut by Space, until the main menu is read; then its third
# item.
for ((i = 0; i < 10; i++)); do
    press space
    sleep 1
    heard "main menu" && break
done
press Down
press Down
wait_for 10 heard 'Check for downloadable content' || die "the menu did not reach its third item: $(tail -n 5 "$WORK/nvda.log")"

wine "$ASKER" Skyrend 20 > >(sed -u 's/\r$//' >"$WORK/asker.log") 2>"$WORK/asker.err" &
ASKER_PID=$!
PIDS+=("$ASKER_PID")
wait_for 60 grep -qx watching "$WORK/asker.log" || die "window_answers.exe did not find the window: $(head -c 600 "$WORK/asker.err")"
press Return
wait_for 10 heard 'Checking for downloadable content' || fail "the check did not begin: $(tail -n 5 "$WORK/nvda.log")"
wait_for 20 heard 'No downloadable content' || fail "the check did not end: $(tail -n 5 "$WORK/nvda.log")"
gone "$ASKER_PID" && fail "window_answers.exe stopped asking before the check ended"
wait "$ASKER_PID"
rc=$?
echo "window_answers.exe: $(tail -n 1 "$WORK/asker.log")"
[ "$rc" -eq 0 ] || fail "the window did not answer during the check: $(head -c 600 "$WORK/asker.log")"

on_failure() { echo "--- game"; tail -n 20 "$WORK/game.log"; echo "--- NVDA"; tail -n 20 "$WORK/nvda.log"; }
finish "PASS: skyrend.exe's window answers through the content check's wait"
