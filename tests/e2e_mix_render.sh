#!/usr/bin/env bash
# A seeded render of ten minutes (the intro, read at a listener's pace, then
# endless-phase play after F12; a game lost early is followed by another, so
# the render reaches ten minutes whatever the intro's length), with the built-in player
# asking for status reports: the mix never clips (no sample at |x| >= 0.999),
# and with the game ducked the status reports stand at least 10 dB over the
# game (K-weighted, 400 ms windows) in at least 95 % of the windows where
# they really sound, as skyrend-listen measures them from the bus stems.
source "$(dirname "$0")/support/e2e.sh"
need_sim
need_tools bc
LISTEN=${SKYREND_BUILD:?SKYREND_BUILD is not set}/skyrend-listen
[ -x "$LISTEN" ] || die "no skyrend-listen at $LISTEN (is libebur128-dev installed?)"

SKYREND_AUTOPLAY_F12=1 SKYREND_AUTOPLAY_REPORTS=1 timeout 600 "$SIM" --data "$DATA" --seed 3 --autoplay --games 3 \
    --until 600000 --wav "$WORK/r.wav" --stems "$WORK/r" --trace "$WORK/r.trace" >/dev/null 2>"$WORK/err"
rc=$?
[ $rc -eq 3 ] || die "skyrend-sim ended with $rc, not 3 at --until: $(cat "$WORK/err")"
"$LISTEN" render "$WORK/r" "$WORK/r.trace" | tee "$WORK/report"

clipped=$(sed -n 's/.*clipped samples.*: \([0-9]*\) per minute/\1/p' "$WORK/report")
[ "$clipped" = 0 ] || fail "$clipped clipped samples per minute"
read -r seconds median share < <(sed -n 's/.*status reports *\([0-9]*\) s *median *\([-+0-9.]*\) dB.*>= 10 dB: *\([0-9.]*\) %.*/\1 \2 \3/p' "$WORK/report")
median=${median#+}  # bc takes no plus sign
if [ -z "${seconds:-}" ] || [ "$seconds" -lt 2 ]; then
    fail "no status report was heard"
elif [ "$(echo "$median < 10" | bc)" -eq 1 ]; then
    fail "status reports only $median dB over the game"
elif [ "$(echo "$share < 95" | bc)" -eq 1 ]; then
    fail "status reports 10 dB over the game in only $share % of their windows"
fi
finish "PASS: no clipping; status reports $median dB over the game, 10 dB over in $share % of their windows"
