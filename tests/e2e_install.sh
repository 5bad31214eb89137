#!/usr/bin/env bash
# `cmake --install` (into a staging folder, as a packager does) puts the
# program, its whole data tree and its desktop entry in the usual places.
set -uo pipefail

BUILD=${SKYREND_BUILD:?SKYREND_BUILD is not set}
DATA=${SKYREND_DATA:?SKYREND_DATA is not set}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
[ -n "$prefix" ] || { echo "FAIL: no install prefix in $BUILD/CMakeCache.txt"; exit 1; }
DESTDIR="$WORK/stage" timeout 300 cmake --install "$BUILD" >"$WORK/install.log" 2>&1 ||
    { echo "FAIL: cmake --install failed: $(tail -n 20 "$WORK/install.log")"; exit 1; }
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

if [ "$failures" -ne 0 ]; then
    echo "--- installed files"; (cd "$WORK/stage" && find . -maxdepth 5 | head -n 40)
    echo "$failures check(s) failed"
    exit 1
fi
echo "cmake --install puts everything in place under $prefix"
