# The web tests' stack, sourced after tests/support/e2e.sh and
# tests/desktop_stack.sh: a private PulseAudio server with its null sinks, the
# site served on the loopback by a static server, and the node scripts run
# with the packages that npm ci installed. Expects SKYREND_WEB_SITE and
# SKYREND_NODE_MODULES.
SITE=${SKYREND_WEB_SITE:?SKYREND_WEB_SITE is not set}
NODE_MODULES=${SKYREND_NODE_MODULES:?SKYREND_NODE_MODULES is not set}
[ -f "$SITE/index.html" ] || die "no site in $SITE (make web builds it)"
[ -d "$NODE_MODULES/puppeteer-core" ] || die "no puppeteer-core in $NODE_MODULES (make web runs npm ci)"
need_tools chromium pulseaudio parec python3 node

# Any static server does; this one comes with Python. Port 0: the kernel picks
# a free one, which the server's first line names.
serve_site() {
    python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$SITE" >"$WORK/http.log" 2>&1 &
    PIDS+=($!)
    wait_for 10 grep -q 'port [0-9]' "$WORK/http.log" || die "the web server did not start: $(cat "$WORK/http.log")"
    local port
    port=$(grep -o 'port [0-9]*' "$WORK/http.log" | head -n1 | cut -d' ' -f2)
    export SKYREND_WEB_URL=http://127.0.0.1:$port/index.html
}

# Runs a node script of tests/web with the stack's environment; Chromium is
# ended with the rest if the script leaves it behind.
run_node() {
    local script=$1
    shift
    WORK=$WORK SKYREND_NODE_MODULES=$NODE_MODULES SKYREND_MONITOR=$HERE/tools/monitor.py \
        node "$HERE/web/$script" "$@"
    local rc=$?
    [ -f "$WORK/chromium.pid" ] && kill -TERM "$(cat "$WORK/chromium.pid")" 2>/dev/null
    return $rc
}

start_web_stack() {
    setup_private_session
    start_pulse
    serve_site
}
