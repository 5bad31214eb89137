#!/usr/bin/env bash
# The listening report: renders seeded autoplay games with skyrend-sim (two
# normal games and one that jumps to the endless phase with F12), each with
# the mix and a stem per bus, asking for status reports as a player would,
# and prints the figures of each render and of the sound files. Each game is
# rendered a second time from a data tree whose music files are silent (the
# same game to the sample: the simulation does not hear its sound), so the
# music can be weighed against the effects.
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

# The data tree again (hard links), with every music file replaced by one of
# the same header and length whose samples are all zero: silence in 16-bit
# and in float alike.
# The tree is copied from its real folder: a data folder that is a symbolic
# link would be copied as the link, and the build's own music files removed.
quiet=$out/data-quiet
data=$(realpath "$build/data")
rm -rf "$quiet"
cp -al "$data" "$quiet" 2>/dev/null || cp -a "$data" "$quiet"
for f in "$quiet"/sounds/music/*.wav; do
  if [ "$(dd if="$f" bs=1 skip=36 count=4 2>/dev/null)" != data ]; then
    echo "skyrend: $f has no plain 44-byte header; the music is not weighed" >&2; quiet=; break
  fi
  size=$(stat -c %s "$f")
  rm "$f"  # a hard link: the build's own file stays
  { head -c 44 "$data/sounds/music/$(basename "$f")"; head -c $((size - 44)) /dev/zero; } > "$f"
done

sim_run() {  # seed f12 data prefix
  SKYREND_AUTOPLAY_F12=$2 SKYREND_AUTOPLAY_REPORTS=1 nice "$sim" --data "$3" --seed "$1" \
    --autoplay --games 3 --until $((minutes * 60000)) --wav "$4.wav" --stems "$4" \
    --trace "$4.trace" >/dev/null || [ $? -eq 3 ]  # 3: stopped at --until
}
render() {  # seed f12 name
  local start=$SECONDS
  sim_run "$1" "$2" "$build/data" "$out/$3"
  echo "($3: $minutes min of play rendered in $((SECONDS - start)) s)"
  "$listen" render "$out/$3" "$out/$3.trace"
  "$listen" hits "$build/data" "$out/$3.trace"
  "$listen" cues "$build/data" "$out/$3" "$out/$3.trace"
  [ -n "$quiet" ] || return 0
  sim_run "$1" "$2" "$quiet" "$out/$3-quiet"
  if cmp -s "$out/$3.trace" "$out/$3-quiet.trace"; then
    "$listen" music "$out/$3" "$out/$3-quiet" "$out/$3.trace"
  else
    echo "skyrend: $3 played another game without music; the music is not weighed" >&2
  fi
  rm -f "$out/$3-quiet.wav" "$out/$3-quiet-speech.wav" "$out/$3-quiet-game.wav"
}
render 3 0 seed3
render 5 0 seed5
render 7 1 seed7-endless
"$listen" files "$build/data"
"$listen" resampler
