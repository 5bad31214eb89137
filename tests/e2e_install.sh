#!/usr/bin/env bash
# `cmake --install` (into a staging folder, as a packager does) puts the
# program, its whole data tree and its desktop entry in the usual places.
source "$(dirname "$0")/support/e2e.sh"
BUILD=${SKYREND_BUILD:?SKYREND_BUILD is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$prefix" ] || die "no install prefix in $BUILD/CMakeCache.txt"
DESTDIR="$WORK/stage" timeout 300 cmake --install "$BUILD" >"$WORK/install.log" 2>&1 ||
    die "cmake --install failed: $(tail -n 20 "$WORK/install.log")"
root=$WORK/stage$prefix

[ -x "$root/bin/skyrend" ] || fail "no executable bin/skyrend"
[ -f "$root/share/skyrend/Menu/main.mnu" ] || fail "no share/skyrend/Menu/main.mnu"
cmp -s "$DATA/Menu/main.mnu" "$root/share/skyrend/Menu/main.mnu" || fail "the installed menu file differs"
built=$(cd "$DATA" && find sounds -type f -name '*.wav' | sort)
installed=$(cd "$root/share/skyrend" 2>/dev/null && find sounds -type f -name '*.wav' | sort)
[ -n "$built" ] && [ "$built" = "$installed" ] ||
    fail "the installed sounds differ from the built ones ($(wc -l <<<"$installed") of $(wc -l <<<"$built"))"

desktop=$root/share/applications/skyrend.desktop
if [ -f "$desktop" ]; then
    for want in '[Desktop Entry]' 'Type=Application' 'Name=Skyrend' 'Exec=skyrend' 'Terminal=false' \
        'Categories=Game;ArcadeGame;'; do
        grep -qxF "$want" "$desktop" || fail "the desktop entry lacks the line $want"
    done
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"
    fi
else
    fail "no share/applications/skyrend.desktop"
fi

# The installed program, started from / (no game data there), finds the data
# of its own install: its first logo is heard. Under Xvfb, with the audio
# written by SDL's disk driver; SIGTERM ends it after a few seconds.
if command -v Xvfb >/dev/null && command -v python3 >/dev/null; then
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
    PIDS+=($!)
    wait_for 10 test -s "$WORK/display"
    (cd / && DISPLAY=:$(head -n1 "$WORK/display") SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$WORK/installed.raw" \
        SPEECHD_ADDRESS=unix_socket:$WORK/no-speech-dispatcher \
        exec timeout -s TERM 4 "$root/bin/skyrend" >/dev/null 2>"$WORK/installed.err")
    peak=$(python3 -c '
import array, sys
a = array.array("f")
data = open(sys.argv[1], "rb").read()
a.frombytes(data[: len(data) // 4 * 4])
print(max((abs(x) for x in a), default=0.0))' "$WORK/installed.raw" 2>/dev/null || echo 0)
    python3 -c "import sys; sys.exit(0 if float('$peak') > 0.01 else 1)" ||
        fail "the installed program started from / played nothing (peak $peak): $(head -c 500 "$WORK/installed.err")"
else
    fail "Xvfb or python3 is missing"
fi

on_failure() {
    echo "--- installed files"; (cd "$WORK/stage" && find . -maxdepth 5 | head -n 40)
}
finish "cmake --install puts everything in place under $prefix"
