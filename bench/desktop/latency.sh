#!/usr/bin/env bash
# Latency and dropouts of the real skyrend on the desktop's sound servers:
# PulseAudio, then PipeWire (the game on PipeWire's own driver), each private
# and on a null sink, the game under Xvfb, keys from XTest.
#
#   bench/desktop/latency.sh [BUILD [GAME]]    (make bench-desktop)
#
# BUILD holds monitor_clock (the recorder); GAME (default BUILD/skyrend) is
# the program measured, with its own data beside it. Every time is taken with
# CLOCK_MONOTONIC: keys once the X server has handled the release (the game
# acts on releases), sound by monitor_clock's stamps less the server's latency.
# The method is first checked against clicks whose start the server itself
# announces. Figures are medians over PRESSES presses (default 15); the game
# for the dropout count runs GAME_SECONDS (default 180) beside a control
# client playing a steady tone on the same server. About 12 minutes.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
GAME=${2:-$BUILD/skyrend}
GAME=$(cd "$(dirname "$GAME")" && pwd)/$(basename "$GAME")
DATA=$(dirname "$GAME")/data
CLOCK=$BUILD/bench/monitor_clock
PY="python3 $ROOT/bench/desktop/latency.py"
PRESSES=${PRESSES:-15}
STARTS=${STARTS:-9}
STARTUP_WAIT=${STARTUP_WAIT:-2.5}  # seconds each start is given to sound
GAME_SECONDS=${GAME_SECONDS:-180}
# KEEP=DIR keeps each server's recordings, stamps and logs there; PARTS (see
# measure) runs only some measures.
HERE=$ROOT/tests
# shellcheck source=../../tests/support/e2e.sh
source "$HERE/support/e2e.sh"
# shellcheck source=../../tests/desktop_stack.sh
source "$HERE/desktop_stack.sh"
need_tools Xvfb openbox xdotool wmctrl python3 pulseaudio pactl paplay sox speech-dispatcher \
    pipewire wireplumber pipewire-pulse pw-top dbus-daemon
for f in "$CLOCK" "$GAME"; do [ -x "$f" ] || die "no $f (build the targets monitor_clock and skyrend)"; done
[ -d "$DATA/sounds" ] || die "no game data in $DATA (build the targets sounds and data_files)"

RESULTS=$WORK/results
: >"$RESULTS"
note() { echo "$1|$2|$3" >>"$RESULTS"; echo "  $1 $2: $3"; }
median_of() { sed -n 's/^# .*: median \([-0-9.]*\) ms.*/\1/p' "$1"; }

# ---- The data trees: music silent (the menu's loop would hide every onset),
# a menu whose items serve the speech measures; one tree with the click, one
# with a silent click (for the speech onsets). -------------------------------
silent_wav() { sox -n -r 22050 -c 1 -b 16 "$1" trim 0 0.2 2>/dev/null; }
make_tree() {
    local tree=$WORK/$1 click=$2 f
    mkdir -p "$tree/Menu"
    cp -r "$DATA/sounds" "$tree/sounds"
    for f in "$tree"/sounds/music/*.wav; do silent_wav "$f"; done
    [ "$click" = silent ] && silent_wav "$tree/sounds/misc/m_click.wav"
    local long="Charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa quebec."
    local pause=", , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , , ."
    {
        echo "Bench."
        echo "Alpha."
        for ((f = 0; f < PRESSES + 1; f++)); do printf '%s\n%s\n%s\n%s\n%s\n' "$long" "," "$pause" "Bravo." "Sierra."; done
    } >"$tree/Menu/main.mnu"
}

# Starts GAME in tree $1 with the options after it; its start is stamped.
launch() {
    local tree=$1 name=$2
    shift 2
    (cd "$WORK/$tree" && exec $PY stamp-exec "$WORK/$name.t0" "$GAME" --windowed "$@" \
        >"$WORK/$name.out" 2>"$WORK/$name.err") &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
}
end_game() { kill -TERM "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; }
# Records monitor $2 (default game's) as $WORK/$1.raw/.idx.
rec_start() {
    "$CLOCK" record "${2:-game}.monitor" "$WORK/$1.raw" "$WORK/$1.idx" 2>>"$WORK/rec.log" &
    REC=$!
    PIDS+=("$REC")
    sleep 0.5
}
rec_end() { kill -TERM "$REC" 2>/dev/null; wait "$REC" 2>/dev/null; }
keys() {
    : >"$WORK/$1.keys"
    $PY keys "$WORK/$1.keys"
}

# ---- The measures, on the server running now ---------------------------------
validate() {
    rec_start val
    "$CLOCK" click game "$PRESSES" 300 >"$WORK/val.clicks" 2>>"$WORK/rec.log"
    rec_end
    $PY clicks "$WORK/val" "$WORK/val.clicks" >"$WORK/val.ms" 2>"$WORK/val.sum"
    cat "$WORK/val.sum"
    note "$1" "method: announced click to recorded click (median; quartiles)" \
        "$(sed -n 's/^# .*: median \([-0-9.]*\) ms, quartiles \([-0-9.]*\.\.[-0-9.]*\).*/\1 (\2)/p' "$WORK/val.sum")"
}

# Start-up to the first logo sound: the program's start stamped, then the
# first sound it makes.
startups() {
    local server=$1 label=$2 i
    rec_start "st$label"
    : >"$WORK/st$label.t"
    for ((i = 0; i < STARTS; i++)); do
        launch plain "st$label$i" --speech=auto
        wait_for 10 test -s "$WORK/st$label$i.t0"
        sleep "$STARTUP_WAIT"
        end_game
        cat "$WORK/st$label$i.t0" >>"$WORK/st$label.t"
        sleep 0.5
    done
    rec_end
    $PY onset "$WORK/st$label" "$WORK/st$label.t" "$STARTUP_WAIT" >/dev/null 2>"$WORK/st$label.sum"
    note "$server" "start-up to logo ($label daemon)" "$(median_of "$WORK/st$label.sum")"
}

# Into the main menu: both logo sounds cut short, the title said.
to_menu() {
    focus_window Skyrend "$GAME_PID" || die "skyrend's window did not get the focus: $(head -c 300 "$WORK/$1.err")"
    sleep 1
    printf 'space 0.3\nspace 2.5\n' | $PY keys "$WORK/skip.keys"
}

clicks() {
    launch clicky click --speech=none
    to_menu click
    rec_start click
    local i
    for ((i = 0; i < PRESSES; i++)); do printf 'Down 0.5\nUp 0.5\n'; done | keys click
    rec_end
    end_game
    $PY onset "$WORK/click" "$WORK/click.keys" 0.5 >/dev/null 2>"$WORK/click.sum"
    note "$1" "key -> menu click" "$(median_of "$WORK/click.sum")"
}

# Each block of five menu items: a long sentence (spoken a while), ","
# (the key stops it and nothing is said: stop -> silence), a run of commas
# (the voice is busy with pauses), "Bravo." (a stop, then the next sentence:
# speech after a stop), "Sierra." (said from silence: key -> speech).
speech() {
    launch quiet speech --speech=built-in
    to_menu speech
    rec_start speech
    local i
    for ((i = 0; i < PRESSES; i++)); do printf 'Down 0.8\nDown 0.7\nDown 0.5\nDown 0.9\nDown 0.9\n'; done | keys speech
    rec_end
    end_game
    local kind n
    for kind in 2:stop 4:after 5:speak; do
        n=${kind%%:*}
        awk -v n="$n" 'NR % 5 == n % 5' "$WORK/speech.keys" >"$WORK/speech.${kind#*:}"
    done
    $PY silence "$WORK/speech" "$WORK/speech.stop" >"$WORK/speech.stop.ms" 2>"$WORK/speech.stop.sum"
    $PY onset "$WORK/speech" "$WORK/speech.after" 0.5 >/dev/null 2>"$WORK/speech.after.sum"
    $PY onset "$WORK/speech" "$WORK/speech.speak" 0.5 >/dev/null 2>"$WORK/speech.speak.sum"
    note "$1" "key -> speech (built-in voice)" "$(median_of "$WORK/speech.speak.sum")"
    note "$1" "speech after a stop" "$(median_of "$WORK/speech.after.sum")"
    note "$1" "stop -> silence" "$(median_of "$WORK/speech.stop.sum")"
}

# PulseAudio's own account of streams that ran dry (at its debug level).
pulse_underruns() { grep -c "Implicit underrun of '$1'" "$WORK/pulse.log"; }

# Dropouts, by the same method on both servers: gaps cut into the sound of
# the game's sink, whose only other client is silent; the control client
# plays a steady tone on the other sink at the game's latency, recorded and
# counted alike. The
# count's own check: the game stopped for 0.3 s must show as a gap.
dropouts() {
    local server=$1
    sox -n -r 48000 -c 2 -b 16 "$WORK/tone.wav" synth "$((GAME_SECONDS + 30))" sine 440 vol 0.05 2>/dev/null
    launch plain game --speech=built-in
    to_menu game
    # The control asks for the game's own latency (11 ms): a server that
    # cannot keep such a client fed shows it here too. It is a client of the
    # game's own kind there: PulseAudio's, or PipeWire's native one.
    if [ "$server" = PipeWire ]; then
        pw-play --target speech --latency=11ms "$WORK/tone.wav" 2>>"$WORK/rec.log" &
    else
        paplay -d speech --latency-msec=11 "$WORK/tone.wav" 2>>"$WORK/rec.log" &
    fi
    local ctl=$!
    PIDS+=("$ctl")
    rec_start ctl speech
    local ctlrec=$REC
    rec_start game
    local p0 p1
    [ "$server" = PulseAudio ] && p0=$(pulse_underruns "Audio Stream")
    printf 'Return %s\n' "$GAME_SECONDS" | keys game
    local t1 t0
    t0=$(cut -d' ' -f1 "$WORK/game.keys")
    t1=$($PY now)
    [ "$server" = PulseAudio ] && p1=$(pulse_underruns "Audio Stream")
    kill -STOP "$GAME_PID"; sleep 0.3; kill -CONT "$GAME_PID"; sleep 1
    local t2
    t2=$($PY now)
    rec_end
    kill -TERM "$ctlrec" 2>/dev/null; wait "$ctlrec" 2>/dev/null
    end_game
    kill -TERM "$ctl" 2>/dev/null
    note "$server" "dropouts in ${GAME_SECONDS} s game (gaps)" "$($PY gaps "$WORK/game" "$t0" "$t1")"
    note "$server" "dropouts, control tone (gaps)" "$($PY gaps "$WORK/ctl" "$t0" "$t1")"
    note "$server" "the game's own dropouts (none of the control's within 50 ms)" \
        "$($PY lone "$WORK/game" "$WORK/ctl" "$t0" "$t1" 2>/dev/null)"
    note "$server" "count check: game stopped 0.3 s (gaps)" "$($PY gaps "$WORK/game" "$t1" "$t2")"
    [ "$server" = PulseAudio ] && note "$server" "game underruns in server log" "$((p1 - p0))"
    # The game's own account: it grows its buffer after underruns and says so.
    note "$server" "the game's buffer growth steps" "$(grep -c "ran dry" "$WORK/game.err")"
    note "$server" "the game's buffer at the end" \
        "$(grep -o "buffer is now [0-9]* frames" "$WORK/game.err" | tail -1 | grep -o "[0-9]*" || echo "as opened")"
}

# PARTS picks the measures (default all of them, in this order).
PARTS=${PARTS:-validate startups clicks speech dropouts}
part() { [[ " $PARTS " == *" $1 "* ]]; }

measure() {
    local server=$1
    echo "== $server"
    part validate && validate "$server"
    if part startups; then
        startups "$server" without
        start_speechd
        startups "$server" with
        kill -TERM "$SPEECHD_PID" $(pgrep -P "$SPEECHD_PID") 2>/dev/null
        { wait "$SPEECHD_PID"; } 2>/dev/null
    fi
    part clicks && clicks "$server"
    part speech && speech "$server"
    part dropouts && dropouts "$server"
    if [ -n "${KEEP:-}" ]; then
        mkdir -p "$KEEP/$server"
        cp "$WORK"/*.{raw,idx,keys,t,t0,err,sum,ms,stop,after,speak,clicks} "$KEEP/$server"/ 2>/dev/null
    fi
}

setup_private_session
make_tree clicky normal
make_tree quiet silent
mkdir -p "$WORK/plain"
start_x11_session
# SERVERS picks the servers (default both).
SERVERS=${SERVERS:-PulseAudio PipeWire}
if [[ " $SERVERS " == *" PulseAudio "* ]]; then
    start_pulse --log-level=debug
    measure PulseAudio
    kill -TERM "$PULSE_PID"
    wait_for 5 gone "$PULSE_PID"
fi
if [[ " $SERVERS " == *" PipeWire "* ]]; then
    start_pipewire
    pactl load-module module-null-sink sink_name=speech rate=48000 >/dev/null
    measure PipeWire
fi

echo
echo "skyrend: $GAME"
$PY table "$RESULTS"
exit 0
