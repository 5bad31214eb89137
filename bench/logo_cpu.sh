#!/usr/bin/env bash
# CPU time the real skyrend spends in its first 24 s (the two logos and the
# menu's opening) under Xvfb with SDL's dummy audio: start-up should cost
# next to nothing. Prints user+system seconds for each program given.
#   bench/logo_cpu.sh BUILD/skyrend [OTHER/skyrend ...]
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 SKYREND..." >&2; exit 2; }
# shellcheck source=../tests/support/e2e.sh
source "$(dirname "$0")/../tests/support/e2e.sh"
start_x11_session
export SDL_AUDIODRIVER=dummy
hz=$(getconf CLK_TCK)
for game in "$@"; do
    "$game" >/dev/null 2>&1 &
    pid=$!
    sleep 24
    read -r -a stat <"/proc/$pid/stat"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
    # utime and stime are fields 14 and 15 (the name holds no blank here)
    awk -v u="${stat[13]}" -v s="${stat[14]}" -v hz="$hz" -v g="$game" \
        'BEGIN { printf "%s: %.2f s CPU in the first 24 s\n", g, (u + s) / hz }'
done
