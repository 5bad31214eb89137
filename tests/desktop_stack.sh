# The real desktop sound stack for the end-to-end scripts: sourced, not run,
# after tests/support/e2e.sh. Expects HERE (the tests folder) and GAME.

# Everything private: as root PulseAudio would otherwise reach for D-Bus,
# and a client finds a server only through these.
setup_private_session() {
    RUN=$WORK/run
    mkdir -p "$RUN/pulse" "$WORK/home" "$WORK/speechd/modules"
    export XDG_RUNTIME_DIR=$RUN PULSE_RUNTIME_PATH=$RUN/pulse HOME=$WORK/home
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
    export PULSE_SERVER=unix:$RUN/native SPEECHD_ADDRESS=unix_socket:$RUN/speechd.sock
    unset SDL_AUDIODRIVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR
    cat >"$WORK/own.pa" <<PA
load-module module-null-sink sink_name=game rate=48000
load-module module-null-sink sink_name=speech rate=48000
load-module module-native-protocol-unix auth-anonymous=1 socket=$RUN/native
set-default-sink game
PA
}

PULSE_PID=
# Arguments are passed on to the server (e.g. a log level).
start_pulse() {
    pulseaudio --system=no --exit-idle-time=-1 -n -F "$WORK/own.pa" --daemonize=no "$@" >>"$WORK/pulse.log" 2>&1 &
    PULSE_PID=$!
    disown "$PULSE_PID"  # its killing is meant: no job notice
    PIDS+=("$PULSE_PID")
    wait_for 10 pactl info || die "PulseAudio did not start: $(tail -3 "$WORK/pulse.log")"
    # A null sink renders in large blocks unless a client asks for low
    # latency: a silent control client keeps it (and its monitor) steady.
    local sink
    for sink in game speech; do
        pacat -p --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 -d "$sink" </dev/zero \
            2>>"$WORK/pacat.log" &
        PIDS+=($!)
    done
}

SPEECHD_PID=
start_speechd() {
    cat >"$WORK/speechd/speechd.conf" <<CONF
CommunicationMethod "unix_socket"
SocketPath "$RUN/speechd.sock"
LogLevel 2
LogDir "$WORK"
AudioOutputMethod "pulse"
AudioPulseDevice "speech"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
CONF
    cp /etc/speech-dispatcher/modules/espeak-ng.conf "$WORK/speechd/modules/" 2>/dev/null ||
        : >"$WORK/speechd/modules/espeak-ng.conf"
    speech-dispatcher -s -t 0 -C "$WORK/speechd" >"$WORK/speechd.log" 2>&1 &
    SPEECHD_PID=$!
    PIDS+=("$SPEECHD_PID")
    # Its module lists every espeak-ng voice before the socket opens.
    wait_for 20 test -S "$RUN/speechd.sock" || die "speech-dispatcher did not start: $(tail -3 "$WORK/speechd.log")"
}

# Starts recording monitor $1 into $WORK/$1.raw; its start time goes to
# $WORK/$1.start. record_end stops it.
record_start() {
    # The previous recording's file would pass for this one's first bytes
    # (parec's redirection truncates it only later, in the background job).
    # A freshly started server's null sink renders its first two seconds in
    # one block, so its monitor may send nothing for that long.
    rm -f "$WORK/$1.raw"
    parec -d "$1.monitor" --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 \
        >"$WORK/$1.raw" 2>>"$WORK/rec.log" &
    RECORDER=$!
    # The first bytes' arrival, less what they already hold, is the start.
    local i size now
    for ((i = 0; i < 1000; i++)); do
        [ -s "$WORK/$1.raw" ] && break
        sleep 0.005
    done
    now=$(date +%s.%N)
    size=$(stat -c %s "$WORK/$1.raw")
    echo "$now - $size / 192000" | bc -l >"$WORK/$1.start"
}
record_end() { kill -TERM "$RECORDER" 2>/dev/null; wait "$RECORDER" 2>/dev/null; }

# "first-onset loud-ms" in monitor $1's recording between times $2 and $3.
loud_between() {
    python3 "$HERE/tools/monitor.py" loud "$WORK/$1.raw" "$(cat "$WORK/$1.start")" "$2" "$3"
}

# Records monitor $1 for $2 seconds (the game goes on meanwhile); fails when
# it stayed silent.
heard() {
    record_start "$1"
    local from
    from=$(date +%s.%N)
    sleep "$2"
    record_end
    loud_between "$1" "$from" "$(date +%s.%N)" >/dev/null
}

start_game() {
    (cd "$WORK" && exec "$GAME" >"$WORK/$1.out" 2>"$WORK/$1.err") &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
    focus_window Skyrend "$GAME_PID" || die "skyrend's window did not appear or get the focus: $(head -c 500 "$WORK/$1.err")"
}

tap() {
    timeout 5 xdotool keydown "$1"
    sleep 0.12
    timeout 5 xdotool keyup "$1"
}


# A PipeWire session in a runtime folder of its own, with a null sink "game"
# as the default and a silent control client on it; PulseAudio clients reach
# it through pipewire-pulse.
start_pipewire() {
    local PW=$WORK/pw
    mkdir -p "$PW"
    export XDG_RUNTIME_DIR=$PW DBUS_SESSION_BUS_ADDRESS=unix:path=$PW/bus PULSE_SERVER=unix:$PW/pulse/native
    unset PULSE_RUNTIME_PATH
    # wireplumber, which routes streams and keeps the default sink, needs a bus.
    dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >"$WORK/dbus.log" 2>&1 &
    PIDS+=($!)
    wait_for 5 test -S "$PW/bus" || die "dbus-daemon did not start: $(tail -3 "$WORK/dbus.log")"
    pipewire >"$WORK/pipewire.log" 2>&1 &
    PIDS+=($!)
    wait_for 5 test -S "$PW/pipewire-0" || die "pipewire did not start: $(tail -3 "$WORK/pipewire.log")"
    wireplumber >"$WORK/wireplumber.log" 2>&1 &
    PIDS+=($!)
    pipewire-pulse >"$WORK/pipewire-pulse.log" 2>&1 &
    PIDS+=($!)
    wait_for 10 pactl info || die "pipewire-pulse did not start: $(tail -3 "$WORK/pipewire-pulse.log")"
    pactl load-module module-null-sink sink_name=game rate=48000 >/dev/null || die "no null sink under PipeWire"
    wait_for 5 pactl set-default-sink game || die "wireplumber keeps no default sink: $(tail -3 "$WORK/wireplumber.log")"
    pacat -p --raw --format=s16le --rate=48000 --channels=2 --latency-msec=10 -d game </dev/zero 2>>"$WORK/pacat.log" &
    PIDS+=($!)
}
