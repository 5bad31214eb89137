#!/usr/bin/env bash
# The layers hold: src/platform includes nothing of runtime/, settings/ or
# game/, src/runtime nothing of game/, and src/settings (the player's settings
# file) only the platform. An include that runs upward fails the check.
set -uo pipefail
SRC=${1:-$(cd "$(dirname "$0")/../src" && pwd)}
bad=$(
  grep -rnE '^\s*#\s*include\s*"(runtime|game|settings)/' "$SRC/platform" 2>/dev/null
  grep -rnE '^\s*#\s*include\s*"game/' "$SRC/runtime" 2>/dev/null
  grep -rnE '^\s*#\s*include\s*"(runtime|game)/' "$SRC/settings" 2>/dev/null
)
if [ -n "$bad" ]; then
  echo "FAIL: includes that run upward:"
  echo "$bad"
  exit 1
fi
echo "layers: no include runs upward in $SRC"
