#!/usr/bin/env bash
# The listening report's file figures on a data tree that holds one music
# track and nothing else: it measures what is there and ends well, without
# reading past the end of the empty set of ship loops.
source "$(dirname "$0")/support/e2e.sh"
LISTEN=${SKYREND_BUILD:?SKYREND_BUILD is not set}/skyrend-listen
[ -x "$LISTEN" ] || die "no skyrend-listen at $LISTEN (is libebur128-dev installed?)"
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}

mkdir -p "$WORK/tree/sounds/music"
cp "$DATA/sounds/music/s4.wav" "$WORK/tree/sounds/music/"
"$LISTEN" files "$WORK/tree" >"$WORK/report" 2>"$WORK/err"
rc=$?
[ $rc -eq 0 ] || fail "skyrend-listen files ended with $rc: $(tail -1 "$WORK/err")"
grep -q "music s4 .*LUFS" "$WORK/report" || fail "no figures for the one track: $(cat "$WORK/report")"
grep -q "harmony of their own" "$WORK/report" || fail "no form figures for the one track"
grep -q "music menu" "$WORK/report" && fail "figures for a track the tree does not hold"
finish "PASS: a tree of one track is measured, and the report ends well"
