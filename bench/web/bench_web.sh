#!/usr/bin/env bash
# make bench-web: the web build's figures (see bench.mjs) on a private
# PulseAudio server, for the page's default queue and AHEAD's other lengths.
#   bench/web/bench_web.sh [WEB_BUILD]
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HERE=$ROOT/tests
BUILD=${1:-build-web}
export SKYREND_WEB_SITE=$ROOT/$BUILD/site SKYREND_NODE_MODULES=$ROOT/tools/web/node_modules
source "$HERE/support/e2e.sh"
source "$HERE/desktop_stack.sh"
source "$HERE/web/web_stack.sh"
start_web_stack
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
need_tools sox paplay
WORK=$WORK SKYREND_NODE_MODULES=$NODE_MODULES SKYREND_MONITOR=$HERE/tools/monitor.py \
    MONITOR_CLOCK=${MONITOR_CLOCK:-$ROOT/build/bench/monitor_clock} LATENCY_PY=$ROOT/bench/desktop/latency.py \
    node "$ROOT/bench/web/bench.mjs" ${AHEAD:-0}
