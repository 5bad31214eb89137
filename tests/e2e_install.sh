#!/usr/bin/env bash
# `cmake --install` (into a staging folder, as a packager does) puts the
# program, its whole data tree, its desktop entry and icon, its AppStream
# metadata and its manual page in the usual places.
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

# The package's files, each where the desktop's tools look for it, as
# committed (tests/e2e_packaging.sh validates them).
SRC=${SKYREND_SOURCE:-}
id=io.github.skyrend.Skyrend
for pair in "packaging/$id.svg:share/icons/hicolor/scalable/apps/$id.svg" \
    "packaging/$id.metainfo.xml:share/metainfo/$id.metainfo.xml" "packaging/skyrend.6:share/man/man6/skyrend.6"; do
    from=${pair%%:*} to=${pair#*:}
    if [ ! -f "$root/$to" ]; then
        fail "no $to"
    elif [ -n "$SRC" ] && ! cmp -s "$SRC/$from" "$root/$to"; then
        fail "the installed $to differs from $from"
    fi
done

# The installed program, started from / (no game data there), finds the data
# of its own install: its first logo is heard.
need_tools Xvfb python3
peak=$(peak_played_from_root "$root/bin/skyrend")
audible "$peak" ||
    fail "the installed program started from / played nothing (peak $peak): $(head -c 500 "$WORK/played.err")"

on_failure() {
    echo "--- installed files"; (cd "$WORK/stage" && find . -maxdepth 5 | head -n 40)
}
finish "cmake --install puts everything in place under $prefix"
