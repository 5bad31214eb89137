#!/usr/bin/env bash
# What skyrend.exe tells a Windows player, who may have no console: a run
# with no sound device and no voice leaves its reasons in %LOCALAPPDATA%\
# skyrend\skyrend.log as well as on the stderr it was given, and only the
# last five runs' logs are kept; --help and --version write to the stdout
# they were given; --help speaks of Windows, and --list-voices with no SAPI
# voice says so. (The message box with no console, and SAPI's voices listed,
# need a real Windows: Wine gives a closed stdout a handle, and its SAPI
# lists no voice tokens.)
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

GAME=${SKYREND_WIN_BIN:?SKYREND_WIN_BIN is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
need_tools Xvfb openbox xdotool wmctrl wine winepath
# No sound device at all, as a Windows without one.
export PULSE_SERVER=unix:$WORK/no-such-server WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winealsa.drv=d"
start_x11_session

# ---- --help and --version into a pipe ------------------------------------------
help=$(timeout 60 wine "$GAME" --help | tr -d '\r')
for needed in '%APPDATA%\skyrend\settings.conf' '%LOCALAPPDATA%\skyrend' 'SAPI' 'NVDA or JAWS' \
              'Control Panel, Speech Recognition,' '--list-voices     list the SAPI voices'; do
    grep -qF -- "$needed" <<<"$help" || fail "--help does not tell: $needed"
done
grep -qE 'XDG_CONFIG_HOME|speech-dispatcher|built-in|~/\.config' <<<"$help" &&
    fail "--help on Windows speaks of Linux: $(grep -m1 -E 'XDG|speech-dispatcher|built-in|config' <<<"$help")"
version=$(timeout 60 wine "$GAME" --version | tr -d '\r')
[[ "$version" =~ ^skyrend\ [0-9]+\.[0-9]+ ]] || fail "--version into a pipe wrote: $version"

# ---- --list-voices with no SAPI voice (Wine 8 lists none) ----------------------------
out=$(timeout 60 wine "$GAME" --list-voices 2>"$WORK/voices.err" | tr -d '\r')
[ -z "$out" ] && grep -q 'could not start' "$WORK/voices.err" ||
    fail "--list-voices with no SAPI voice: \"$out\" / $(head -c 300 "$WORK/voices.err")"

# ---- the log of the last runs ---------------------------------------------------------
local_data=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
LOGS=$(winepath -u "$local_data\\skyrend" 2>/dev/null)
[ -n "$LOGS" ] || die "no Unix path for $local_data"
rm -rf "$LOGS"
# Each run: the game starts, its reasons reach the log, and it is ended.
run_game() {
    (cd "$DATA" && exec wine "$GAME" --windowed) >"$WORK/game$1.out" 2>"$WORK/game$1.err" &
    local pid=$!
    PIDS+=("$pid")
    # This run's own log: its stderr has the line once the log was started.
    wait_for 90 grep -q 'no sound output can be opened yet' "$WORK/game$1.err" &&
        wait_for 10 grep -q 'no sound output can be opened yet' "$LOGS/skyrend.log" &&
        wait_for 20 grep -q 'speech is unavailable' "$LOGS/skyrend.log" ||
        fail "run $1: the log lacks the reasons: $(head -c 600 "$LOGS/skyrend.log" 2>/dev/null)"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
for run in 1 2 3 4 5 6; do run_game "$run"; done
grep -q 'no sound output can be opened yet' "$WORK/game6.err" ||
    fail "the log took the lines from stderr: $(head -c 300 "$WORK/game6.err")"
kept=$(cd "$LOGS" && ls | sort | tr '\n' ' ')
[ "$kept" = "skyrend.1.log skyrend.2.log skyrend.3.log skyrend.4.log skyrend.log " ] ||
    fail "the logs kept after six runs: $kept"
[ "$(grep -c '^skyrend: run started' "$LOGS/skyrend.log")" -eq 1 ] || fail "skyrend.log is not one run's"
[ "$(grep -c $'\r$' "$LOGS/skyrend.log")" -eq "$(wc -l <"$LOGS/skyrend.log")" ] ||
    fail "skyrend.log has lines without Windows line endings"

finish "PASS: skyrend.exe under Wine: its log of the last runs, its help and version, no voices"
