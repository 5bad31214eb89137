#!/usr/bin/env bash
# A seeded render of six minutes (the intro, read at a listener's pace, then
# two minutes of endless-phase play after F12), with the built-in player
# asking for status reports: the mix never clips (no sample
# at |x| >= 0.999), and with the game ducked the status reports stand at
# least 10 dB over the game (median over their 400 ms windows, K-weighted),
# as skyrend-listen measures them from the bus stems.
set -uo pipefail

SIM=${SKYREND_SIM:?SKYREND_SIM is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
LISTEN=${SKYREND_BUILD:?SKYREND_BUILD is not set}/skyrend-listen
[ -x "$SIM" ] || { echo "FAIL: no skyrend-sim at $SIM"; exit 1; }
[ -x "$LISTEN" ] || { echo "FAIL: no skyrend-listen at $LISTEN (libebur128-dev missing?)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

SKYREND_AUTOPLAY_F12=1 SKYREND_AUTOPLAY_REPORTS=1 "$SIM" --data "$DATA" --seed 3 --autoplay \
    --until 360000 --wav "$WORK/r.wav" --stems "$WORK/r" --trace "$WORK/r.trace" >/dev/null 2>"$WORK/err"
rc=$?
[ $rc -eq 3 ] || { echo "FAIL: skyrend-sim ended with $rc, not 3 at --until"; cat "$WORK/err"; exit 1; }
"$LISTEN" render "$WORK/r" "$WORK/r.trace" | tee "$WORK/report"

failures=0
clipped=$(sed -n 's/.*clipped samples.*: \([0-9]*\) per minute/\1/p' "$WORK/report")
[ "$clipped" = 0 ] || { echo "FAIL: $clipped clipped samples per minute"; failures=$((failures + 1)); }
status=$(sed -n 's/.*status reports *\([0-9]*\) s *median *\([-+0-9.]*\) dB.*/\1 \2/p' "$WORK/report")
read -r seconds median <<<"$status"
median=${median#+}  # bc takes no plus sign
if [ -z "$seconds" ] || [ "$seconds" -lt 2 ]; then
    echo "FAIL: no status report was heard (\"$status\")"; failures=$((failures + 1))
elif [ "$(echo "$median < 10" | bc)" -eq 1 ]; then
    echo "FAIL: status reports only $median dB over the game"; failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "PASS: no clipping; status reports $median dB over the game"
exit $failures
