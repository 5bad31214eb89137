#!/usr/bin/env bash
# The recorded game: seeded skyrend-sim runs (idle, random play, F12, the
# built-in player, the journey) whose traces must not change unless the game's
# behaviour is meant to. Their SHA-256 sums stand in traces.sha256 (the traces
# themselves run to tens of megabytes).
#   traces.sh check            compare with traces.sha256 (what make check runs)
#   traces.sh record           write traces.sha256 anew, after a deliberate change
#   traces.sh write DIR        keep the traces in DIR (to compare two builds)
# SIM (default $SKYREND_SIM) may be a command with words, e.g. "wine x.exe".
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

sums=""
for s in "${SCENARIOS[@]}"; do
  IFS='|' read -r name env opts <<<"$s"
  # shellcheck disable=SC2086
  env $env $SIM --data "$DATA" $opts --trace "$out/$name.trace" >/dev/null 2>"$out/$name.err"
  sums+="$(sha256sum <"$out/$name.trace" | cut -d' ' -f1)  $name"$'\n'
done

case "$mode" in
  record) printf '%s' "$sums" >"$HERE/traces.sha256"; echo "recorded $HERE/traces.sha256" ;;
  write) printf '%s' "$sums" >"$out/traces.sha256"; echo "traces in $out" ;;
  check)
    if ! diff <(cat "$HERE/traces.sha256") <(printf '%s' "$sums"); then
      echo "FAIL: the traces above differ from the recorded ones. If the game's behaviour"
      echo "changed on purpose, run tests/golden/traces.sh record and commit traces.sha256."
      exit 1
    fi
    echo "traces: $(printf '%s' "$sums" | wc -l) recorded runs unchanged" ;;
  *) echo "usage: $0 check|record|write DIR" >&2; exit 2 ;;
esac
