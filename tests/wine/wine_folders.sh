#!/usr/bin/env bash
# The folders a Windows player puts the game in, under Wine: the zip unpacked
# into a folder named outside the ANSI code page (C:\Games\Игры\Skyrend on a
# Western Windows) plays with all its sounds, and the same folder without its
# Menu folder plays its sounds with the built-in menu, saying so once. Each
# run, started from a folder without data, writes the trace that the Linux
# skyrend-sim writes for the same data.
set -uo pipefail

# shellcheck source=../support/e2e.sh
source "$(dirname "$0")/../support/e2e.sh"

LINUX_SIM=${SKYREND_LINUX_SIM:?SKYREND_LINUX_SIM is not set}
ZIP=${SKYREND_WIN_ZIP:?SKYREND_WIN_ZIP is not set}
PREFIX=${WINEPREFIX:?WINEPREFIX is not set}
need_tools wine cmake
[ -x "$LINUX_SIM" ] || die "no Linux skyrend-sim at $LINUX_SIM"
[ -f "$ZIP" ] || die "no $ZIP (make windows packs it)"

# The prefix is this test's own (a fresh one for each ctest run); the folder
# goes again on exit all the same.
GAMES=$PREFIX/drive_c/Games
FOLDER=$GAMES/Игры
trap 'rm -rf "$FOLDER"; e2e_cleanup' EXIT
rm -rf "$FOLDER"
mkdir -p "$FOLDER" "$WORK/elsewhere"
(cd "$FOLDER" && cmake -E tar xf "$ZIP") || die "the zip does not unpack"
GAME=$FOLDER/Skyrend
# Wine's own code page stays Western (1252), whatever this machine's locale.
export LC_ALL=C.UTF-8

# Both logos cut short, then the main menu read through once.
printf '100 tap Space\n300 tap Space\n2000 tap Down\n3000 tap Down\n4000 tap Down\n' >"$WORK/keys"

# $1 the case; the Linux sim reads the same data through --data.
same_as_linux() {
    local name=$1
    (cd "$WORK/elsewhere" && timeout 300 wine "$GAME/skyrend-sim.exe" --seed 4 --until 8000 \
        --keys "$WORK/keys" --trace "$WORK/$name.win") >/dev/null 2>"$WORK/$name.win.err"
    timeout 300 "$LINUX_SIM" --data "$GAME" --seed 4 --until 8000 --keys "$WORK/keys" \
        --trace "$WORK/$name.linux" >/dev/null 2>"$WORK/$name.linux.err"
    grep -q ' sound_load [1-9][0-9]* ' "$WORK/$name.linux" || fail "$name: the Linux run loaded no sound"
    if grep -q 'no game data found' "$WORK/$name.win.err"; then
        fail "$name: the game's folder was not found: $(head -c 400 "$WORK/$name.win.err")"
    elif ! cmp -s "$WORK/$name.linux" "$WORK/$name.win"; then
        fail "$name: the trace differs from Linux's: $(diff "$WORK/$name.linux" "$WORK/$name.win" | head -n 6)"
    fi
    echo "ok so far: $name: $(grep -c ' sound_load [1-9]' "$WORK/$name.win") sounds loaded"
}

same_as_linux outside-the-code-page
[ -s "$WORK/outside-the-code-page.win.err" ] &&
    fail "with all its data the game printed: $(head -c 400 "$WORK/outside-the-code-page.win.err")"

rm -rf "$GAME/Menu"
same_as_linux no-menu-folder
lines=$(grep -c . "$WORK/no-menu-folder.win.err")
[ "$lines" -eq 1 ] && grep -q 'main.mnu is missing; using the built-in menu' "$WORK/no-menu-folder.win.err" ||
    fail "without the Menu folder, not one line on the built-in menu: $(head -c 400 "$WORK/no-menu-folder.win.err")"

finish "PASS: the game plays from C:\\Games\\Игры\\Skyrend, and without its Menu folder"
