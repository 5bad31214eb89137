#!/usr/bin/env bash
# skyrend-sim built to WebAssembly and run under node writes the recorded
# traces of the Linux sim, byte for byte: the same game, services and
# floating-point results on the browser's machine.
set -uo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
WASM_SIM=${SKYREND_WASM_SIM:?SKYREND_WASM_SIM is not set}
[ -f "$WASM_SIM" ] || { echo "FAIL: no skyrend-sim.js at $WASM_SIM"; exit 1; }
# Node 20 would fetch with its own code, which this emscripten's output trips over.
SIM="node --no-experimental-fetch $WASM_SIM" exec bash "$HERE/golden/traces.sh" check
