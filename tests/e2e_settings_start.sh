#!/usr/bin/env bash
# The real program's start with a settings file that is not what one should
# be, or with no folder for it, and its output options writing to a full
# disk: each gives one plain stderr line and an answer at once, never a hang.
# No display is given, so the program stops just after its settings.
source "$(dirname "$0")/support/e2e.sh"
GAME=${SKYREND_BIN:?SKYREND_BIN is not set}
need_tools timeout mkfifo truncate /usr/bin/time

export XDG_CONFIG_HOME=$WORK/config
CONF=$XDG_CONFIG_HOME/skyrend/settings.conf
mkdir -p "${CONF%/*}"

# Runs the program as far as its settings; prints its exit code (124: it hung)
# and leaves its stderr in $WORK/err and its peak memory (KiB) in $WORK/rss.
start() {
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" SDL_AUDIODRIVER=dummy /usr/bin/time -f %M -o "$WORK/rss" \
        timeout 10 "$GAME" --speech=none >/dev/null 2>"$WORK/err"
    echo $?
}
said() { grep -c "$1" "$WORK/err"; }

# ---- a FIFO, and a file of 100 MB on one line --------------------------------
mkfifo "$CONF"
[ "$(start)" != 124 ] || fail "a FIFO as settings.conf held start-up"
[ "$(said 'settings.conf (not a regular file); using the default settings')" = 1 ] ||
    fail "a FIFO was not refused on one line: $(head -c 300 "$WORK/err")"
[ -p "$CONF.bad" ] || fail "the FIFO was not put aside"
rm -f "$CONF" "$CONF.bad"

truncate -s 100M "$CONF"
[ "$(start)" != 124 ] || fail "a file of 100 MB held start-up"
[ "$(said 'settings.conf (larger than 64 KiB)')" = 1 ] || fail "100 MB were not refused: $(head -c 300 "$WORK/err")"
longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$WORK/err")
[ "$longest" -lt 300 ] || fail "a stderr line of $longest bytes"
echo "settings.conf of 100 MB: refused; the run's peak memory $(tail -n1 "$WORK/rss") KiB"
rm -f "$CONF.bad"

# ---- no folder for the file ----------------------------------------------------
start -u HOME -u XDG_CONFIG_HOME -u APPDATA >/dev/null
[ "$(said 'neither HOME nor XDG_CONFIG_HOME is set, so settings changed in play are not kept')" = 1 ] ||
    fail "a run with no home did not say its settings are not kept: $(cat "$WORK/err")"

# ---- output to a full disk ------------------------------------------------------
for option in --help --version --list-voices; do
    timeout 20 "$GAME" "$option" >/dev/full 2>"$WORK/err"
    code=$?
    [ "$code" -ne 0 ] && [ "$code" -ne 124 ] || fail "$option to a full disk exited with $code"
    [ "$(wc -l <"$WORK/err")" = 1 ] && [ "$(said 'cannot write the output')" = 1 ] ||
        fail "$option to a full disk said: $(cat "$WORK/err")"
    "$GAME" "$option" >/dev/null 2>&1 || fail "$option to a good file failed"
done

finish "PASS: e2e_settings_start"
