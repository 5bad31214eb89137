#!/usr/bin/env bash
# The layers hold: src/platform includes nothing of runtime/, settings/ or
# game/, src/runtime nothing of game/, and src/settings (the player's settings
# file) only the platform. Inside src/platform, the service headers include
# none of its folders, the hosts and the speech engines (which every platform
# shares) include no platform, and no platform includes another's files. An
# include that runs upward or across fails the check.
set -uo pipefail
SRC=${1:-$(cd "$(dirname "$0")/../src" && pwd)}
P=$SRC/platform
PLATFORMS='sdl|win32|web|headless'
includes() {  # includes <pattern of the included path> <where>...
  local what=$1
  shift
  grep -rnE "^\s*#\s*include\s*\"($what)/" "$@" 2>/dev/null
}
bad=$(
  includes 'runtime|game|settings' "$P"
  includes 'game' "$SRC/runtime"
  includes 'runtime|game' "$SRC/settings"
  includes 'platform/[a-z0-9_]+' "$P"/*.h
  includes "platform/($PLATFORMS)" "$P/host" "$P/speech"
  for own in sdl win32 web headless; do
    includes "platform/($PLATFORMS)" "$P/$own" | grep -v "\"platform/$own/"
  done
)
if [ -n "$bad" ]; then
  echo "FAIL: includes that run upward or across:"
  echo "$bad"
  exit 1
fi
echo "layers: no include runs upward or across in $SRC"
