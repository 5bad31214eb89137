#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need,
# when any is missing. As root it runs apt-get; otherwise it prints the line.
set -euo pipefail
what=${1:-play}
play_pkgs="g++ cmake ninja-build ccache pkg-config make libsdl2-dev libespeak-ng-dev espeak-ng-data libspeechd-dev"
test_pkgs="$play_pkgs libgtest-dev clang libclang-rt-14-dev
  xvfb xauth xdotool openbox wmctrl x11-utils sox alsa-utils libopenal-dev procps python3 bc libebur128-dev
  libpulse-dev libxtst6
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber speech-dispatcher
  speech-dispatcher-espeak-ng dbus appstream desktop-file-utils man-db
  g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine64 wine imagemagick
  dpkg-dev file lintian
  emscripten chromium flac nodejs"
case "$what" in
  play) pkgs=$play_pkgs ;;
  test) pkgs=$test_pkgs ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac
missing=()
for p in $pkgs; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get update && apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Skyrend needs these Debian packages. Run as root:" >&2
  echo "  $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
