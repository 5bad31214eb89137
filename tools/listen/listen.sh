#!/usr/bin/env bash
# The listening report: renders seeded autoplay games with skyrend-sim (two
# normal games and one that jumps to the endless phase with F12), each with
# the mix and a stem per bus, asking for status reports as a player would,
# and prints the figures of each render and of the sound files.
#   tools/listen/listen.sh BUILD_DIR [OUT_DIR]
# LISTEN_MINUTES sets the virtual length of each render (default 10).
set -euo pipefail
build=${1:?usage: listen.sh BUILD_DIR [OUT_DIR]}
out=${2:-$build/listen}
minutes=${LISTEN_MINUTES:-10}
sim=$build/skyrend-sim
listen=$build/skyrend-listen
for exe in "$sim" "$listen"; do
  [ -x "$exe" ] || { echo "skyrend: $exe is missing (is libebur128-dev installed?)" >&2; exit 1; }
done
mkdir -p "$out"
render() {  # seed f12 name
  local start=$SECONDS
  SKYREND_AUTOPLAY_F12=$2 SKYREND_AUTOPLAY_REPORTS=1 nice "$sim" --data "$build/data" --seed "$1" \
    --autoplay --games 3 --until $((minutes * 60000)) --wav "$out/$3.wav" --stems "$out/$3" \
    --trace "$out/$3.trace" >/dev/null || [ $? -eq 3 ]  # 3: stopped at --until
  echo "($3: $minutes min of play rendered in $((SECONDS - start)) s)"
  "$listen" render "$out/$3" "$out/$3.trace"
}
render 1 0 seed1
render 2 0 seed2
render 3 1 seed3-endless
"$listen" files "$build/data"
