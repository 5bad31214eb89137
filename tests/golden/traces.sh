#!/usr/bin/env bash
# The recorded game: seeded skyrend-sim runs (idle, random play, F12, the
# built-in player, the journey) whose traces must not change unless the game's
# behaviour is meant to. Their SHA-256 sums stand in traces.sha256 (the traces
# themselves run to tens of megabytes), and the sums of each 10000-line block
# in traces.blocks, so a check that fails can say where the first change is.
#   traces.sh check            compare with the recorded sums (make check)
#   traces.sh record           write the sums anew, after a deliberate change
#   traces.sh write DIR        keep the traces in DIR (to compare two builds)
# SIM (default $SKYREND_SIM) may be a command with words, e.g. "wine x.exe".
# With GOOD_DIR set (the tests set it inside the build folder), a check that
# passes keeps its traces there, and one that fails prints the first lines
# that differ from them.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
SIM=${SIM:-${SKYREND_SIM:?SKYREND_SIM is not set}}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
mode=${1:-check}

# name | environment | options
SCENARIOS=(
  "idle||--seed 11 --frames --ships --until 60000"
  "random_play||--seed 12 --keys $HERE/random_play.keys --frames --ships --until 400000"
  "f12||--seed 13 --keys $HERE/f12.keys --frames --ships --until 120000"
  "journey||--seed 7 --keys $HERE/journey.keys --frames --until 60000"
  "autoplay_1||--seed 1 --autoplay --frames --ships"
  "autoplay_2||--seed 2 --autoplay --frames --ships"
  "autoplay_3||--seed 3 --autoplay --frames --ships"
  "autoplay_f12|SKYREND_AUTOPLAY_F12=1|--seed 4 --autoplay --frames --ships"
)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[ "$mode" = write ] && { out=${2:?write needs a folder}; mkdir -p "$out"; trap - EXIT; }

BLOCK=10000
# The runs are independent: as many at once as there are cores (JOBS).
run() {
  local name env opts
  IFS='|' read -r name env opts <<<"$1"
  # shellcheck disable=SC2086
  env $env $SIM --data "$DATA" $opts --trace "$out/$name.trace" >/dev/null 2>"$out/$name.err"
}
for s in "${SCENARIOS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-$(nproc)}" ]; do wait -n; done
  run "$s" &
done
wait
sums=""
blocks=""
for s in "${SCENARIOS[@]}"; do
  name=${s%%|*}
  sums+="$(sha256sum <"$out/$name.trace" | cut -d' ' -f1)  $name"$'\n'
  blocks+="$name $(split -l $BLOCK --filter='sha256sum | cut -c1-16' "$out/$name.trace" | tr '\n' ' ')"$'\n'
done

# The first block of each changed trace that differs from the recorded one,
# and the lines the trace now has there; the first differing lines themselves
# when a passing check left its traces in GOOD_DIR.
explain() {
  local name block first
  while read -r name; do
    if [ -n "${GOOD_DIR:-}" ] && [ -f "$GOOD_DIR/$name.trace" ]; then
      echo "--- $name: the first differences from the last traces that passed"
      diff "$GOOD_DIR/$name.trace" "$out/$name.trace" | head -n 20
      continue
    fi
    block=$(diff <(grep "^$name " "$HERE/traces.blocks" | tr ' ' '\n') \
                 <(printf '%s' "$blocks" | grep "^$name " | tr ' ' '\n') |
            sed -n 's/^[0-9,]*\([cad]\)\([0-9]*\).*/\1 \2/p' | head -n 1)
    # The new side's first line of the change; after a deletion, the line after.
    [ "${block%% *}" = d ] && block=$(( ${block##* } + 1 )) || block=${block##* }
    [ -n "$block" ] && [ "$block" -ge 2 ] || { echo "--- $name: no recorded blocks to compare"; continue; }
    first=$(( (block - 2) * BLOCK + 1 ))
    echo "--- $name: the first change is in lines $first to $((first + BLOCK - 1)), which now begin:"
    sed -n "${first},$((first + 9))p" "$out/$name.trace"
  done < <(diff <(cat "$HERE/traces.sha256") <(printf '%s' "$sums") | sed -n 's/^> [0-9a-f]*  //p')
}

keep_good() {
  [ -n "${GOOD_DIR:-}" ] || return 0
  mkdir -p "$GOOD_DIR" && cp "$out"/*.trace "$GOOD_DIR"/
}

case "$mode" in
  record)
    printf '%s' "$sums" >"$HERE/traces.sha256"
    printf '%s' "$blocks" >"$HERE/traces.blocks"
    keep_good
    echo "recorded $HERE/traces.sha256 and traces.blocks" ;;
  write) printf '%s' "$sums" >"$out/traces.sha256"; echo "traces in $out" ;;
  check)
    if ! diff <(cat "$HERE/traces.sha256") <(printf '%s' "$sums"); then
      explain
      echo "FAIL: the traces above differ from the recorded ones. If the game's behaviour"
      echo "changed on purpose, run tests/golden/traces.sh record and commit traces.sha256"
      echo "and traces.blocks."
      exit 1
    fi
    keep_good
    echo "traces: $(printf '%s' "$sums" | wc -l) recorded runs unchanged" ;;
  *) echo "usage: $0 check|record|write DIR" >&2; exit 2 ;;
esac
