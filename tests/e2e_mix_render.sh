#!/usr/bin/env bash
# A seeded render of ten minutes (the intro, read at a listener's pace, then
# endless-phase play after F12; a game lost early is followed by another, so
# the render reaches ten minutes whatever the intro's length), with the built-in player
# asking for status reports: the mix never clips (no sample at |x| >= 0.999),
# and with the game ducked the status reports stand at least 10 dB over the
# game (K-weighted, 400 ms windows) in at least 95 % of the windows where
# they really sound, as skyrend-listen measures them from the bus stems; the
# voice, lifted, keeps its true peak under -1 dBTP before the limiter.
# And what a player needs in play, from the same render replayed layer by
# layer (skyrend-listen cues): an engine at volume 50 or more is not masked
# by the music (no more than 5 % of its 100 ms blocks), a kill's explosion
# stands 6 dB over its shot in its own octave (95 % of kills at volume 25
# or more), and the first 100 ms of a status report are ducked no more than
# 3 dB deeper than the rest of it (median over the reports).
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

"$LISTEN" cues "$DATA" "$WORK/r" "$WORK/r.trace" | tee "$WORK/cues"
read -r blocks masked < <(sed -n 's/.*near ships (volume >= 50), *\([0-9]*\) blocks: by the music *\([0-9.]*\) %.*/\1 \2/p' "$WORK/cues")
read -r kills over < <(sed -n 's/.*over their shot, endless: *\([0-9]*\) kills, .*>= +6 dB in *\([0-9.]*\) %.*/\1 \2/p' "$WORK/cues")
onset=$(sed -n 's/.*first 100 ms against the rest median *\([-+0-9.]*\) dB.*/\1/p' "$WORK/cues")
onset=${onset#+}
speechTop=$(sed -n 's/.*speech bus top *\([-+0-9.]*\) dBTP.*/\1/p' "$WORK/cues")
speechTop=${speechTop#+}
if [ -z "$speechTop" ] || [ "$(echo "$speechTop > -1" | bc)" -eq 1 ]; then
    fail "the speech bus peaks at ${speechTop:-no figure} dBTP before the limiter"
fi
if [ -z "${blocks:-}" ] || [ "$blocks" -lt 100 ]; then
    fail "too few blocks of near engines to weigh (${blocks:-none})"
elif [ "$(echo "$masked > 5" | bc)" -eq 1 ]; then
    fail "near engines masked by the music in $masked % of their blocks"
fi
if [ -z "${kills:-}" ] || [ "$kills" -lt 20 ]; then
    fail "too few kills to weigh (${kills:-none})"
elif [ "$(echo "$over < 95" | bc)" -eq 1 ]; then
    fail "a kill stands 6 dB over its shot in only $over % of kills"
fi
if [ -z "$onset" ]; then
    fail "no status report's duck was weighed"
elif [ "$(echo "$onset < -3" | bc)" -eq 1 ]; then
    fail "the first 100 ms of a report are ducked $onset dB against the rest"
fi
finish "PASS: no clipping; speech peaks at $speechTop dBTP; status reports $median dB over the game, 10 dB over in $share % of their windows; \
near engines masked by the music in $masked %; kills over their shot in $over %; report onsets $onset dB"
