#!/usr/bin/env bash
# The web build's page in headless Chromium on a private PulseAudio server
# (see page_test.mjs for what it checks).
HERE=$(cd "$(dirname "$0")/.." && pwd)
source "$HERE/support/e2e.sh"
source "$HERE/desktop_stack.sh"
source "$HERE/web/web_stack.sh"
start_web_stack
run_node page_test.mjs || fail "the page test (above)"
[ "$failures" -eq 0 ] && echo "PASS: the game in the browser" && exit 0
exit 1
